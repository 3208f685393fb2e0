#include "framework/gui/Canvas.h"

#include <QPainter>
#include <QPointer>

#include "framework/gui/CanvasWidget.h"
#include "framework/gui/Window.h"
#include "framework/gui/WindowWidget.h"

namespace fw {

namespace {
constexpr int kDesignSize = 100;
}  // namespace

Canvas::Canvas(Window& owner, std::string name)
    : Control(owner, std::move(name)), mWidget(new CanvasWidget(*this, owner.mWidget)) {
  mWidget->hide();
  mWidget->setGeometry(0, 0, kDesignSize, kDesignSize);
  fitLayer();
}

Canvas::~Canvas() {
  mWidget->Detach();
  delete mWidget;
}

int32_t Canvas::Left() const { return mWidget->x(); }
void Canvas::Left(int32_t x) { mWidget->move(x, mWidget->y()); }
int32_t Canvas::Top() const { return mWidget->y(); }
void Canvas::Top(int32_t y) { mWidget->move(mWidget->x(), y); }
int32_t Canvas::Width() const { return mWidget->width(); }

void Canvas::Width(int32_t width) {
  mWidget->resize(width, mWidget->height());
  fitLayer();
}

int32_t Canvas::Height() const { return mWidget->height(); }

void Canvas::Height(int32_t height) {
  mWidget->resize(mWidget->width(), height);
  fitLayer();
}

bool Canvas::Visible() const { return !mWidget->isHidden(); }
void Canvas::Visible(bool visible) { mWidget->setVisible(visible); }
bool Canvas::Enabled() const { return mWidget->isEnabled(); }
void Canvas::Enabled(bool enabled) { mWidget->setEnabled(enabled); }
std::string Canvas::HelpTag() const { return mWidget->toolTip().toStdString(); }
void Canvas::HelpTag(const std::string& text) { mWidget->setToolTip(QString::fromStdString(text)); }

void Canvas::Backdrop(std::shared_ptr<Picture> picture) {
  mBackdrop = std::move(picture);
  mWidget->update();
}

void Canvas::EraseBackground(bool on) {
  mEraseBackground = on;
  // An opaque widget gets nothing painted under it: what it leaves keeps the pixels it
  // showed before. Otherwise Qt paints the window's surface first.
  mWidget->setAttribute(Qt::WA_OpaquePaintEvent, !on);
  mWidget->update();
}

bool Canvas::AcceptFocus() const { return mWidget->focusPolicy() != Qt::NoFocus; }
void Canvas::AcceptFocus(bool on) { mWidget->setFocusPolicy(on ? Qt::StrongFocus : Qt::NoFocus); }

fw::Graphics Canvas::Graphics() {
  fitLayer();
  QPointer<QWidget> widget(mWidget);
  return fw::Graphics(mLayer, [widget] {
    if (widget) widget->update();
  });
}

void Canvas::Refresh(bool eraseBackground) {
  if (eraseBackground) mLayer.fill(Qt::transparent);
  mWidget->update();
}

// Rendered through the widget's own paint event, so the picture is what the screen shows
// of the canvas; where nothing is drawn it stays transparent.
QImage Canvas::Grab() {
  QImage image(mWidget->size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  mWidget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  return image;
}

QWidget* Canvas::Widget() const { return mWidget; }

void Canvas::paintContent(QPainter& painter) {
  if (mBackdrop) painter.drawImage(0, 0, mBackdrop->Image());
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
  const QSize size = mWidget->size();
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
