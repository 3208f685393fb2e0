#pragma once

#include <QPoint>
#include <QWidget>
#include <filesystem>

class QMouseEvent;

// A window of this test process from which files are dragged, as from a file manager: a
// real press on it starts the drag, which the pointer then carries to the target and
// releases there.
class DragSource : public QWidget {
public:
  void Drag(const std::filesystem::path& item, QPoint target);

protected:
  void mousePressEvent(QMouseEvent* event) override;

private:
  std::filesystem::path mItem;
  QPoint mTarget;
  bool mDone = false;
};
