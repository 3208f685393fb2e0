#include "framework/gui/CanvasWidget.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

#include "framework/gui/Canvas.h"
#include "framework/gui/Window.h"

namespace fw {

namespace {
int32_t pixel(double coordinate) { return static_cast<int32_t>(std::floor(coordinate)); }
}  // namespace

// Handlers run only while the canvas and its window are there and the window is not closed.
bool CanvasWidget::live() const { return mCanvas != nullptr && mCanvas->TrueWindow().live(); }

void CanvasWidget::noteMouse(const QMouseEvent& event) {
  const QPoint local(pixel(event.position().x()), pixel(event.position().y()));
  mCanvas->TrueWindow().noteMouseX(mapTo(window(), local).x());
}

CanvasWidget::CanvasWidget(Canvas& owner, QWidget* parent) : QWidget(parent), mCanvas(&owner) {
  // MouseMove comes without a button held.
  setMouseTracking(true);
  // A press on a control never reaches the window's MouseDown, whether the control takes
  // it or not, and also not while the control is disabled.
  setAttribute(Qt::WA_NoMousePropagation);
  setFocusPolicy(Qt::NoFocus);
}

// A canvas that does not erase keeps what it showed before, but before its first paint
// it showed nothing of its own: that one paint lets the window's surface show through,
// where an opaque widget would leave undefined pixels.
bool CanvasWidget::event(QEvent* event) {
  Window::HandlerScope handling;
  return QWidget::event(event);
}

void CanvasWidget::paintEvent(QPaintEvent* /*event*/) {
  if (mCanvas == nullptr) return;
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
  if (!live()) return;
  noteMouse(*event);
  if (event->button() != Qt::LeftButton) return;
  const int32_t x = pixel(event->position().x());
  const int32_t y = pixel(event->position().y());
  mPressTaken = mCanvas->MouseDown ? mCanvas->MouseDown(*mCanvas, x, y) : false;
}

void CanvasWidget::mouseMoveEvent(QMouseEvent* event) {
  event->accept();
  if (!live()) return;
  noteMouse(*event);
  const int32_t x = pixel(event->position().x());
  const int32_t y = pixel(event->position().y());
  if (event->buttons() & Qt::LeftButton) {
    if (mPressTaken && mCanvas->MouseDrag) mCanvas->MouseDrag(*mCanvas, x, y);
  } else if (mCanvas->MouseMove) {
    mCanvas->MouseMove(*mCanvas, x, y);
  }
}

void CanvasWidget::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  if (!live()) return;
  noteMouse(*event);
  if (event->button() != Qt::LeftButton || !mPressTaken) return;
  mPressTaken = false;
  if (mCanvas->MouseUp)
    mCanvas->MouseUp(*mCanvas, pixel(event->position().x()), pixel(event->position().y()));
}

void CanvasWidget::enterEvent(QEnterEvent* /*event*/) {
  if (live() && mCanvas->MouseEnter) mCanvas->MouseEnter(*mCanvas);
}

void CanvasWidget::leaveEvent(QEvent* /*event*/) {
  if (live() && mCanvas->MouseExit) mCanvas->MouseExit(*mCanvas);
}

}  // namespace fw
