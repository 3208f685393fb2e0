/*
 * Implements a placed control over a Qt widget it owns. The position accessors translate between
 * window coordinates and the widget's parent-relative coordinates through parentOrigin. The size
 * setters call the Resized hook. followWindow applies the lock flags when the window's size
 * changes. Visibility, enabled state, focus and tool tip pass straight to the widget.
 */
#include "framework/gui/RectControl.h"

#include <QPoint>
#include <QWidget>

namespace fw {

RectControl::RectControl(Window& owner, std::string name, QWidget* widget, int32_t width,
                         int32_t height)
    : Control(owner, std::move(name)), mWidget(widget) {
  mWidget->hide();
  mWidget->setGeometry(0, 0, width, height);
}

// A control may go while its window stays, and its widget calls back into it: the widget
// must not outlive it.
RectControl::~RectControl() { delete mWidget; }

QPoint RectControl::parentOrigin() const {
  QWidget* parent = mWidget->parentWidget();
  QWidget* surface = mWidget->window();
  // A widget with no parent, or placed directly on the surface, needs no offset; for example, a
  // parent at (10, 20) on the surface makes a widget at x 5 answer Left 15.
  if (parent == nullptr || parent == surface) return QPoint();
  return parent->mapTo(surface, QPoint());
}

int32_t RectControl::Left() const { return mWidget->x() + parentOrigin().x(); }
// Subtracting the same origin means Left(Left()) leaves the widget where it is.
void RectControl::Left(int32_t x) { mWidget->move(x - parentOrigin().x(), mWidget->y()); }
int32_t RectControl::Top() const { return mWidget->y() + parentOrigin().y(); }
void RectControl::Top(int32_t y) { mWidget->move(mWidget->x(), y - parentOrigin().y()); }

void RectControl::followWindow(int32_t dx, int32_t dy) {
  // Width 100, locked left and right, dx 40: width 140; locked right only, Left 50 becomes 90;
  // locked left only, nothing moves.
  if (mLockRight && mLockLeft)
    Width(Width() + dx);
  else if (mLockRight)
    Left(Left() + dx);
  if (mLockBottom && mLockTop)
    Height(Height() + dy);
  else if (mLockBottom)
    Top(Top() + dy);
}
int32_t RectControl::Width() const { return mWidget->width(); }

// Resized comes after the resize, so the subclass sees the new size.
void RectControl::Width(int32_t width) {
  mWidget->resize(width, mWidget->height());
  Resized();
}

int32_t RectControl::Height() const { return mWidget->height(); }

void RectControl::Height(int32_t height) {
  mWidget->resize(mWidget->width(), height);
  Resized();
}

bool RectControl::Visible() const { return !mWidget->isHidden(); }
void RectControl::Visible(bool visible) { mWidget->setVisible(visible); }
bool RectControl::Enabled() const { return mWidget->isEnabled(); }
void RectControl::Enabled(bool enabled) { mWidget->setEnabled(enabled); }
// Any policy but NoFocus counts as accepting, though the setter only uses StrongFocus or NoFocus.
bool RectControl::AcceptFocus() const { return mWidget->focusPolicy() != Qt::NoFocus; }

void RectControl::AcceptFocus(bool on) {
  mWidget->setFocusPolicy(on ? Qt::StrongFocus : Qt::NoFocus);
}

std::string RectControl::HelpTag() const { return mWidget->toolTip().toStdString(); }

void RectControl::HelpTag(const std::string& text) {
  mWidget->setToolTip(QString::fromStdString(text));
}

}  // namespace fw
