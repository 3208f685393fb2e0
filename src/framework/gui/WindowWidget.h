#pragma once

#include <QWidget>

namespace fw {

class Window;

// The Qt surface of a Window: paints it and turns Qt's events into the window's events.
// The window owns it; the window cuts the link before it goes, so no event reaches a
// window that is being destroyed.
class WindowWidget : public QWidget {
public:
  explicit WindowWidget(Window& owner);

  void Detach() { mWindow = nullptr; }

protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override;

private:
  bool live() const;

  Window* mWindow;
  bool mPressTaken = false;  // MouseDown answered True: drags and the release follow
};

}  // namespace fw
