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

void CanvasWidget::notePointer(QPointF position, QPointF global) {
  if (!live()) return;
  mCanvas->TrueWindow().notePointer(*this, position);
  mCanvas->TrueWindow().pointerAt(global);
}

bool CanvasWidget::showsAt(QPoint onSurface) const {
  const QWidget* surface = window();
  if (!surface->rect().contains(onSurface)) return false;
  const QWidget* found = surface->childAt(onSurface);
  return found == this || isAncestorOf(found);
}

bool CanvasWidget::under(QPointF global) const {
  return showsAt(QPoint(pixel(global.x()), pixel(global.y())) - window()->geometry().topLeft());
}

// From the event's own position, which Qt takes from the window system relative to the
// window, so it holds also while the window system still moves the window.
bool CanvasWidget::over(QPointF position) const {
  return showing() && showsAt(mapTo(window(), QPoint(pixel(position.x()), pixel(position.y()))));
}

// Qt tells a control of the pointer entering where the window system says it entered.
// Crossings that come from the window moving or changing its size may name a place where
// the pointer is not; only where it really is counts.
void CanvasWidget::entered(QPointF global) {
  if (mEntered || !showing() || !under(global)) return;
  mEntered = true;
  if (mCanvas->MouseEnter) mCanvas->MouseEnter(*mCanvas);
}

void CanvasWidget::exited() {
  if (!mEntered || !showing()) return;
  mEntered = false;
  if (mCanvas->MouseExit) mCanvas->MouseExit(*mCanvas);
}

void CanvasWidget::followHeldPointer(QPointF position) {
  if (!over(position)) {
    exited();
  } else if (!mEntered) {
    mEntered = true;
    if (mCanvas->MouseEnter) mCanvas->MouseEnter(*mCanvas);
  }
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
  notePointer(event->position(), event->globalPosition());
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
  notePointer(event->position(), event->globalPosition());
  if (!live()) return;
  const int32_t x = pixel(event->position().x());
  const int32_t y = pixel(event->position().y());
  if (event->buttons() & Qt::LeftButton) {
    if (!mPressTaken) return;
    if (mCanvas->PushButton()) followHeldPointer(event->position());
    if (live() && mPressTaken && mCanvas->MouseDrag) mCanvas->MouseDrag(*mCanvas, x, y);
    return;
  }
  // A move over the canvas enters it when Qt's enter came where the pointer was not.
  entered(event->globalPosition());
  if (showing() && mCanvas->MouseMove) mCanvas->MouseMove(*mCanvas, x, y);
}

void CanvasWidget::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  notePointer(event->position(), event->globalPosition());
  if (!live() || event->button() != Qt::LeftButton) return;
  EndPress(event->position());
}

void CanvasWidget::EndPress(QPointF position) {
  if (!mPressTaken) return;
  mPressTaken = false;
  if (mCanvas == nullptr) return;
  Window& window = mCanvas->TrueWindow();
  if (window.mPressHolder == this) window.mPressHolder = nullptr;
  // A push button's press slid off it is taken back: it ends without a MouseUp, and with
  // the normal look also where no drag told it of the pointer's leaving (a release that
  // never came, ended by the next press elsewhere).
  if (mCanvas->PushButton() && !over(position)) {
    exited();
  } else if (window.live() && mCanvas->MouseUp) {
    mCanvas->MouseUp(*mCanvas, pixel(position.x()), pixel(position.y()));
  }
  // Closing in the handler leaves the canvas until the event is over.
  if (mCanvas != nullptr) mCanvas->pressEnded();
}

// The window hears of the pointer entering from Qt itself.
void CanvasWidget::enterEvent(QEnterEvent* event) {
  if (live()) mCanvas->TrueWindow().notePointer(*this, event->position());
  entered(event->globalPosition());
}

void CanvasWidget::leaveEvent(QEvent* /*event*/) { exited(); }

}  // namespace fw
