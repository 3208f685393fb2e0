#include "framework/gui/Label.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>

#include "framework/gui/Window.h"

namespace fw {

namespace {

constexpr int kDesignWidth = 100;
constexpr int kDesignHeight = 20;
constexpr const char* kSystemFont = "System";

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
    const Color back = window.BackColor();
    painter.fillRect(rect(), window.HasBackColor()
                                 ? QColor(back.Red, back.Green, back.Blue)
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
    : Control(owner, std::move(name)), mWidget(new LabelWidget(*this, owner.Widget())) {
  mWidget->hide();
  mWidget->setGeometry(0, 0, kDesignWidth, kDesignHeight);
  mWidget->setTextFormat(Qt::PlainText);
  mWidget->setTextInteractionFlags(Qt::NoTextInteraction);
  mWidget->setAlignment(qtAlignment(mAlignment));
  mWidget->setAttribute(Qt::WA_OpaquePaintEvent, !mTransparent);
  TextColor(mTextColor);
  applyFont();
}

Label::~Label() { delete mWidget; }

int32_t Label::Left() const { return mWidget->x(); }
void Label::Left(int32_t x) { mWidget->move(x, mWidget->y()); }
int32_t Label::Top() const { return mWidget->y(); }
void Label::Top(int32_t y) { mWidget->move(mWidget->x(), y); }
int32_t Label::Width() const { return mWidget->width(); }
void Label::Width(int32_t width) { mWidget->resize(width, mWidget->height()); }
int32_t Label::Height() const { return mWidget->height(); }
void Label::Height(int32_t height) { mWidget->resize(mWidget->width(), height); }

bool Label::Visible() const { return !mWidget->isHidden(); }
void Label::Visible(bool visible) { mWidget->setVisible(visible); }

void Label::Text(const std::string& text) {
  mText = text;
  mWidget->setText(shownText(text));
}

void Label::TextFont(const std::string& family) {
  mTextFont = family;
  applyFont();
}

void Label::TextSize(int32_t pixels) {
  mTextSize = pixels;
  applyFont();
}

void Label::TextColor(Color color) {
  mTextColor = color;
  QPalette palette = mWidget->palette();
  palette.setColor(QPalette::WindowText, QColor(color.Red, color.Green, color.Blue));
  mWidget->setPalette(palette);
}

void Label::Alignment(int32_t alignment) {
  mAlignment = alignment;
  mWidget->setAlignment(qtAlignment(alignment));
}

bool Label::Multiline() const { return mWidget->wordWrap(); }
void Label::Multiline(bool on) { mWidget->setWordWrap(on); }

bool Label::Selectable() const {
  return mWidget->textInteractionFlags().testFlag(Qt::TextSelectableByMouse);
}

void Label::Selectable(bool on) {
  mWidget->setTextInteractionFlags(on ? Qt::TextSelectableByMouse : Qt::NoTextInteraction);
}

void Label::Transparent(bool on) {
  mTransparent = on;
  mWidget->setAttribute(Qt::WA_OpaquePaintEvent, !on);
  mWidget->update();
}

QWidget* Label::Widget() const { return mWidget; }

void Label::applyFont() {
  QFont font = QApplication::font();
  if (!mTextFont.empty() && mTextFont != kSystemFont)
    font.setFamily(QString::fromStdString(mTextFont));
  if (mTextSize > 0) font.setPixelSize(mTextSize);
  mWidget->setFont(font);
}

}  // namespace fw
