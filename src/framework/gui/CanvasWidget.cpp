#include "framework/gui/CanvasWidget.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>

#include "framework/gui/Canvas.h"
#include "framework/gui/Pixel.h"
#include "framework/gui/Window.h"

namespace fw {

// Handlers run only while the canvas and its window are there and the window is not closed.
bool CanvasWidget::live() const { return mCanvas != nullptr && mCanvas->TrueWindow().live(); }

CanvasWidget::CanvasWidget(Canvas& owner, QWidget* parent) : QWidget(parent), mCanvas(&owner) {
  // MouseMove comes without a button held.
  setMouseTracking(true);
  // A press on a control never reaches the window's MouseDown, whether the control takes
  // it or not, and also not while the control is disabled.
  setAttribute(Qt::WA_NoMousePropagation);
  setFocusPolicy(Qt::NoFocus);
}

bool CanvasWidget::showing() const { return live() && !mCanvas->mHiddenWhilePressed; }

void CanvasWidget::notePointer(QPointF position) {
  if (live()) mCanvas->TrueWindow().notePointer(*this, position);
}

// A canvas that does not erase keeps what it showed before, but before its first paint
// it showed nothing of its own: that one paint lets the window's surface show through,
// where an opaque widget would leave undefined pixels.
bool CanvasWidget::event(QEvent* event) {
  Window::HandlerScope handling;
  return QWidget::event(event);
}

void CanvasWidget::paintEvent(QPaintEvent* /*event*/) {
  if (mCanvas == nullptr || mCanvas->mHiddenWhilePressed) return;
  {
    QPainter painter(this);
    mCanvas->paintContent(painter);
  }
  if (!mCanvas->EraseBackground()) setAttribute(Qt::WA_OpaquePaintEvent, true);
}

void CanvasWidget::showEvent(QShowEvent* /*event*/) { showSurfaceOnce(); }

void CanvasWidget::resizeEvent(QResizeEvent* /*event*/) {
  if (mCanvas == nullptr) return;
  mCanvas->fitLayer();
  showSurfaceOnce();
}

void CanvasWidget::showSurfaceOnce() { setAttribute(Qt::WA_OpaquePaintEvent, false); }

void CanvasWidget::mousePressEvent(QMouseEvent* event) {
  event->accept();
  notePointer(event->position());
  if (!live() || event->button() != Qt::LeftButton) return;
  Window& window = mCanvas->TrueWindow();
  window.endHeldPress(*this, event->position());
  if (!live()) return;
  const int32_t x = pixel(event->position().x());
  const int32_t y = pixel(event->position().y());
  mInMouseDown = true;
  mPressTaken = mCanvas->MouseDown ? mCanvas->MouseDown(*mCanvas, x, y) : false;
  mInMouseDown = false;
  if (mPressTaken)
    window.mPressHolder = this;
  else if (mCanvas != nullptr)
    mCanvas->pressEnded();  // hidden by a MouseDown that did not take the press
}

void CanvasWidget::mouseMoveEvent(QMouseEvent* event) {
  event->accept();
  notePointer(event->position());
  if (!live()) return;
  const int32_t x = pixel(event->position().x());
  const int32_t y = pixel(event->position().y());
  if (event->buttons() & Qt::LeftButton) {
    if (mPressTaken && mCanvas->MouseDrag) mCanvas->MouseDrag(*mCanvas, x, y);
  } else if (showing() && mCanvas->MouseMove) {
    mCanvas->MouseMove(*mCanvas, x, y);
  }
}

void CanvasWidget::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  notePointer(event->position());
  if (!live() || event->button() != Qt::LeftButton) return;
  EndPress(event->position());
}

void CanvasWidget::EndPress(QPointF position) {
  if (!mPressTaken) return;
  mPressTaken = false;
  if (mCanvas == nullptr) return;
  Window& window = mCanvas->TrueWindow();
  if (window.mPressHolder == this) window.mPressHolder = nullptr;
  if (window.live() && mCanvas->MouseUp)
    mCanvas->MouseUp(*mCanvas, pixel(position.x()), pixel(position.y()));
  // Closing in the handler leaves the canvas until the event is over.
  if (mCanvas != nullptr) mCanvas->pressEnded();
}

void CanvasWidget::enterEvent(QEnterEvent* event) {
  notePointer(event->position());
  if (showing() && mCanvas->MouseEnter) mCanvas->MouseEnter(*mCanvas);
}

void CanvasWidget::leaveEvent(QEvent* /*event*/) {
  if (showing() && mCanvas->MouseExit) mCanvas->MouseExit(*mCanvas);
}

}  // namespace fw
