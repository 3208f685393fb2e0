#include "framework/gui/BevelButton.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPainter>

#include "framework/gui/Window.h"

namespace fw {

namespace {

constexpr int kDesignWidth = 100;
constexpr int kDesignHeight = 20;
constexpr const char* kSystemFont = "System";

QColor qtColor(Color color) { return QColor(color.Red, color.Green, color.Blue); }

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
    : Control(owner, std::move(name)), mWidget(new BevelButtonWidget(*this, owner.Widget())) {
  mWidget->hide();
  mWidget->setGeometry(0, 0, kDesignWidth, kDesignHeight);
  mWidget->setFocusPolicy(Qt::NoFocus);
  // The widget is the connection's context: the connection goes with it.
  QObject::connect(mWidget, &QAbstractButton::clicked, mWidget, [this] {
    // A copy, so a handler may replace Action while it runs.
    if (auto action = Action) action(*this);
  });
}

BevelButton::~BevelButton() { delete mWidget; }

int32_t BevelButton::Left() const { return mWidget->x(); }
void BevelButton::Left(int32_t x) { mWidget->move(x, mWidget->y()); }
int32_t BevelButton::Top() const { return mWidget->y(); }
void BevelButton::Top(int32_t y) { mWidget->move(mWidget->x(), y); }
int32_t BevelButton::Width() const { return mWidget->width(); }
void BevelButton::Width(int32_t width) { mWidget->resize(width, mWidget->height()); }
int32_t BevelButton::Height() const { return mWidget->height(); }
void BevelButton::Height(int32_t height) { mWidget->resize(mWidget->width(), height); }

bool BevelButton::Visible() const { return !mWidget->isHidden(); }
void BevelButton::Visible(bool visible) { mWidget->setVisible(visible); }
bool BevelButton::Enabled() const { return mWidget->isEnabled(); }
void BevelButton::Enabled(bool enabled) { mWidget->setEnabled(enabled); }
bool BevelButton::AcceptFocus() const { return mWidget->focusPolicy() != Qt::NoFocus; }

void BevelButton::AcceptFocus(bool on) {
  mWidget->setFocusPolicy(on ? Qt::StrongFocus : Qt::NoFocus);
}

void BevelButton::Caption(const std::string& text) {
  mCaption = text;
  mWidget->setText(QString::fromStdString(text));
}

void BevelButton::TextFont(const std::string& family) {
  mTextFont = family;
  QFont font = QApplication::font();
  if (!family.empty() && family != kSystemFont) font.setFamily(QString::fromStdString(family));
  mWidget->setFont(font);
}

void BevelButton::TextColor(Color color) {
  mTextColor = color;
  mWidget->update();
}

void BevelButton::BackColor(Color color) {
  mBackColor = color;
  mWidget->update();
}

void BevelButton::HasBackColor(bool on) {
  mHasBackColor = on;
  mWidget->update();
}

QWidget* BevelButton::Widget() const { return mWidget; }

}  // namespace fw
