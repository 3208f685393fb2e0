#pragma once

#include <QWidget>

namespace fw {

class Canvas;

// The Qt surface of a Canvas, a child of its window's surface or of another canvas's:
// paints backdrop, Paint and the drawing layer, and turns Qt's events into the canvas's
// handlers.
class CanvasWidget : public QWidget {
public:
  CanvasWidget(Canvas& owner, QWidget* parent);

  void Detach() { mCanvas = nullptr; }

protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

private:
  bool live() const;
  void showSurfaceOnce();
  // Tells the window where the pointer is, for its MouseX.
  void noteMouse(const QMouseEvent& event);

  Canvas* mCanvas;
  bool mPressTaken = false;  // MouseDown answered True: drags and the release follow
};

}  // namespace fw
