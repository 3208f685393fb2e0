#include "framework/gui/BevelButton.h"

#include <QAbstractButton>
#include <QPainter>

#include "framework/gui/Window.h"
#include "framework/media/QtColor.h"

namespace fw {

namespace {

constexpr int kDesignWidth = 100;
constexpr int kDesignHeight = 20;

// `part` of the way from one colour to the other, in eighths.
QColor towards(const QColor& from, const QColor& to, int part) {
  auto mix = [part](int a, int b) { return a + (b - a) * part / 8; };
  return QColor(mix(from.red(), to.red()), mix(from.green(), to.green()),
                mix(from.blue(), to.blue()));
}

// Paints itself from the button's settings, so no style adds a bevel or a focus frame.
class BevelButtonWidget : public QAbstractButton {
public:
  BevelButtonWidget(BevelButton& button, QWidget* parent)
      : QAbstractButton(parent), mButton(button) {}

protected:
  void paintEvent(QPaintEvent* /*event*/) override {
    QColor fill = mButton.HasBackColor() ? qtColor(mButton.BackColor())
                                         : palette().color(QPalette::Button);
    QColor ink = qtColor(mButton.TextColor());
    // Pressed, the fill leans a little towards the caption; disabled, the caption fades.
    if (isDown()) fill = towards(fill, ink, 2);
    if (!isEnabled()) ink = towards(ink, fill, 4);
    QPainter painter(this);
    painter.fillRect(rect(), fill);
    painter.setPen(ink);
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, text());
  }

private:
  BevelButton& mButton;
};

}  // namespace

BevelButton::BevelButton(Window& owner, std::string name)
    : TextControl(owner, std::move(name), new BevelButtonWidget(*this, owner.Widget()),
                  kDesignWidth, kDesignHeight),
      mButtonWidget(static_cast<QAbstractButton*>(Widget())) {
  AcceptFocus(false);
  // The widget is the connection's context: the connection goes with it.
  QObject::connect(mButtonWidget, &QAbstractButton::clicked, mButtonWidget, [this] {
    // A copy, so a handler may replace Action while it runs.
    Window::HandlerScope handling;
    if (auto action = Action) action(*this);
  });
}

BevelButton::~BevelButton() = default;

void BevelButton::Caption(const std::string& text) {
  mCaption = text;
  mButtonWidget->setText(QString::fromStdString(text));
}

void BevelButton::applyColors() { mButtonWidget->update(); }

}  // namespace fw
