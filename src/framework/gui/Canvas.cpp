#include "framework/gui/Canvas.h"

#include <QPainter>
#include <QPointer>

#include "framework/gui/CanvasWidget.h"
#include "framework/gui/Window.h"

namespace fw {

namespace {
constexpr int kDesignSize = 100;
}  // namespace

Canvas::Canvas(Window& owner, std::string name)
    : RectControl(owner, std::move(name), new CanvasWidget(*this, owner.Widget()), kDesignSize,
                  kDesignSize),
      mCanvasWidget(static_cast<CanvasWidget*>(Widget())) {
  fitLayer();
}

Canvas::Canvas(Window& owner, std::string name, Canvas& parent)
    : RectControl(owner, std::move(name), new CanvasWidget(*this, parent.Widget()), kDesignSize,
                  kDesignSize),
      mCanvasWidget(static_cast<CanvasWidget*>(Widget())) {
  fitLayer();
}

// Cut before the widget goes with the base: what this canvas held is gone by then.
Canvas::~Canvas() { mCanvasWidget->Detach(); }

bool Canvas::Visible() const { return !mHiddenWhilePressed && RectControl::Visible(); }

void Canvas::Visible(bool visible) {
  if (!visible && mCanvasWidget->HoldsPress()) {
    if (!RectControl::Visible()) return;
    mHiddenWhilePressed = true;
    // Nothing of its own shows: what lies under it does, also for a canvas that does not
    // erase.
    mCanvasWidget->setAttribute(Qt::WA_OpaquePaintEvent, false);
    mCanvasWidget->update();
    return;
  }
  if (mHiddenWhilePressed) {
    mHiddenWhilePressed = false;
    mCanvasWidget->update();
  }
  RectControl::Visible(visible);
}

void Canvas::pressEnded() {
  if (!mHiddenWhilePressed) return;
  mHiddenWhilePressed = false;
  RectControl::Visible(false);
}

void Canvas::Backdrop(std::shared_ptr<Picture> picture) {
  mBackdrop = std::move(picture);
  mCanvasWidget->update();
}

void Canvas::EraseBackground(bool on) {
  mEraseBackground = on;
  // An opaque widget gets nothing painted under it: what it leaves keeps the pixels it
  // showed before. Otherwise Qt paints the window's surface first.
  mCanvasWidget->setAttribute(Qt::WA_OpaquePaintEvent, !on);
  mCanvasWidget->update();
}

fw::Graphics Canvas::Graphics() {
  fitLayer();
  QPointer<QWidget> widget(mCanvasWidget);
  return fw::Graphics(mLayer, [widget] {
    if (widget) widget->update();
  });
}

void Canvas::Refresh(bool eraseBackground) {
  if (eraseBackground) mLayer.fill(Qt::transparent);
  mCanvasWidget->update();
}

// Rendered through the widget's own paint event, so the picture is what the screen shows
// of the canvas; where nothing is drawn it stays transparent.
QImage Canvas::Grab() {
  QImage image(mCanvasWidget->size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  mCanvasWidget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  return image;
}

void Canvas::paintContent(QPainter& painter) {
  if (mBackdrop) painter.drawImage(0, 0, mBackdrop->DrawnImage());
  if (Paint) {
    painter.save();
    fw::Graphics graphics(painter, Width(), Height());
    Paint(*this, graphics);
    painter.restore();
  }
  painter.drawImage(0, 0, mLayer);
}

// The layer follows the canvas's size; what was drawn stays where it was.
void Canvas::fitLayer() {
  const QSize size = mCanvasWidget->size();
  if (mLayer.size() == size && !mLayer.isNull()) return;
  QImage layer(size, QImage::Format_ARGB32_Premultiplied);
  layer.fill(Qt::transparent);
  if (!mLayer.isNull()) {
    QPainter painter(&layer);
    painter.drawImage(0, 0, mLayer);
  }
  mLayer = std::move(layer);
}

}  // namespace fw
