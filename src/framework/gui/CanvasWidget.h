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
  // Whether the canvas holds a press: MouseDown runs, or took the press and the button
  // is still down.
  bool HoldsPress() const { return mPressTaken || mInMouseDown; }
  // Ends the press it holds as its release would, at the position (in its coordinates).
  void EndPress(QPointF position);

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
  // Live and not hidden while pressed: what hears MouseEnter, MouseExit and MouseMove.
  bool showing() const;
  void notePointer(QPointF position, QPointF global);
  void showSurfaceOnce();
  // Whether the point of the window's surface shows this canvas (or a canvas inside it),
  // not covered by another control.
  bool showsAt(QPoint onSurface) const;
  // Whether the desktop point lies on this canvas where the window as it now stands shows
  // it.
  bool under(QPointF global) const;
  // Whether the point of a mouse event, in the canvas's coordinates, lies on the canvas as
  // it shows: a push button's release acts, and its held press hears crossings, only so.
  bool over(QPointF position) const;
  // MouseEnter, unless the canvas was entered already or the pointer is elsewhere.
  void entered(QPointF global);
  // MouseExit, if MouseEnter came before and the canvas shows.
  void exited();
  // A push button's held press hears no crossing from Qt: the drags tell where the pointer
  // went.
  void followHeldPointer(QPointF position);

  Canvas* mCanvas;
  bool mPressTaken = false;  // MouseDown answered True: drags and the release follow
  bool mInMouseDown = false;
  // MouseEnter was raised and MouseExit not yet: only such a canvas hears MouseExit.
  bool mEntered = false;
};

}  // namespace fw
