#include "framework/gui/Label.h"

#include <QLabel>
#include <QPainter>

#include "framework/gui/Window.h"
#include "framework/media/QtColor.h"

namespace fw {

namespace {

constexpr int kDesignWidth = 100;
constexpr int kDesignHeight = 20;

// Paints the window's background under the text unless the label is transparent, so an
// opaque label looks like a piece of the window and not like a white box on it.
class LabelWidget : public QLabel {
public:
  LabelWidget(Label& label, QWidget* parent) : QLabel(parent), mLabel(label) {}

protected:
  void paintEvent(QPaintEvent* event) override {
    if (!mLabel.Transparent()) paintWindowBackground();
    QLabel::paintEvent(event);
  }

private:
  void paintWindowBackground() {
    const Window& window = mLabel.TrueWindow();
    QPainter painter(this);
    painter.fillRect(rect(), window.HasBackColor()
                                 ? qtColor(window.BackColor())
                                 : window.Widget()->palette().color(QPalette::Window));
    if (auto backdrop = window.Backdrop()) painter.drawImage(-x(), -y(), backdrop->Image());
  }

  Label& mLabel;
};

// Qt breaks lines at a line feed only.
QString shownText(const std::string& text) {
  QString shown = QString::fromStdString(text);
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return shown;
}

Qt::Alignment qtAlignment(int32_t alignment) {
  switch (alignment) {
    case Label::kAlignCenter:
      return Qt::AlignHCenter | Qt::AlignTop;
    case Label::kAlignRight:
      return Qt::AlignRight | Qt::AlignTop;
    default:
      return Qt::AlignLeft | Qt::AlignTop;
  }
}

}  // namespace

Label::Label(Window& owner, std::string name)
    : TextControl(owner, std::move(name), new LabelWidget(*this, owner.Widget()), kDesignWidth,
                  kDesignHeight),
      mLabelWidget(static_cast<QLabel*>(Widget())) {
  mLabelWidget->setTextFormat(Qt::PlainText);
  mLabelWidget->setTextInteractionFlags(Qt::NoTextInteraction);
  mLabelWidget->setAlignment(qtAlignment(mAlignment));
  mLabelWidget->setAttribute(Qt::WA_OpaquePaintEvent, !mTransparent);
  applyColors();
  applyFont();
}

Label::~Label() = default;

void Label::Text(const std::string& text) {
  mText = text;
  mLabelWidget->setText(shownText(text));
}

// The label paints the window's background under its text, not a back colour of its own.
void Label::applyColors() {
  QPalette palette = mLabelWidget->palette();
  palette.setColor(QPalette::WindowText, qtColor(TextColor()));
  mLabelWidget->setPalette(palette);
}

void Label::Alignment(int32_t alignment) {
  mAlignment = alignment;
  mLabelWidget->setAlignment(qtAlignment(alignment));
}

bool Label::Multiline() const { return mLabelWidget->wordWrap(); }
void Label::Multiline(bool on) { mLabelWidget->setWordWrap(on); }

bool Label::Selectable() const {
  return mLabelWidget->textInteractionFlags().testFlag(Qt::TextSelectableByMouse);
}

void Label::Selectable(bool on) {
  mLabelWidget->setTextInteractionFlags(on ? Qt::TextSelectableByMouse : Qt::NoTextInteraction);
}

void Label::Transparent(bool on) {
  mTransparent = on;
  mLabelWidget->setAttribute(Qt::WA_OpaquePaintEvent, !on);
  mLabelWidget->update();
}

}  // namespace fw
