#include "framework/gui/TextField.h"

#include <QLineEdit>
#include <QPalette>
#include <limits>

#include "framework/gui/Window.h"
#include "framework/media/QtColor.h"

namespace fw {

namespace {

constexpr int kDesignWidth = 100;
constexpr int kDesignHeight = 22;

}  // namespace

TextField::TextField(Window& owner, std::string name)
    : TextControl(owner, std::move(name), new QLineEdit(owner.Widget()), kDesignWidth,
                  kDesignHeight),
      mLineEdit(static_cast<QLineEdit*>(Widget())) {
  LimitText(0);
  applyColors();
  applyFont();
  // The field goes before this control does (RectControl deletes it), so the connection
  // never outlives `this`.
  QObject::connect(mLineEdit, &QLineEdit::textChanged, mLineEdit, [this] { textChanged(); });
}

TextField::~TextField() { mLineEdit->disconnect(); }

std::string TextField::Text() const { return mLineEdit->text().toStdString(); }

void TextField::Text(const std::string& text) {
  mLineEdit->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

void TextField::SetFocus() { mLineEdit->setFocus(Qt::OtherFocusReason); }

bool TextField::Border() const { return mLineEdit->hasFrame(); }
void TextField::Border(bool on) { mLineEdit->setFrame(on); }
bool TextField::ReadOnly() const { return mLineEdit->isReadOnly(); }
void TextField::ReadOnly(bool on) { mLineEdit->setReadOnly(on); }

void TextField::LimitText(int32_t characters) {
  mLimitText = characters > 0 ? characters : 0;
  // Qt's own default cuts at 32767 characters; no limit means none.
  mLineEdit->setMaxLength(mLimitText > 0 ? mLimitText : std::numeric_limits<int>::max());
}

void TextField::applyColors() {
  QPalette palette = mLineEdit->palette();
  palette.setColor(QPalette::Text, qtColor(TextColor()));
  palette.setColor(QPalette::Base, qtColor(BackColor()));
  mLineEdit->setPalette(palette);
}

// The signal comes from inside Qt's key handling, outside the window's own events; the
// handler runs as any other, and not on a window that was closed.
void TextField::textChanged() {
  if (!TextChange || !TrueWindow().live()) return;
  Window::HandlerScope handling;
  TextChange(*this);
}

}  // namespace fw
