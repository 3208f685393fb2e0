#pragma once

#include <QPoint>
#include <cstdint>

namespace testsupport {

// The mouse as the window system moves and clicks it: each event goes to the top-level
// window that lies under the desktop point at that moment, stamped with the window system's
// time, so that Qt tells a double-click from two clicks as it does on a desktop, also when
// a window opened under the pointer between the two. The fake desktop's pointer follows.
class DesktopMouse {
public:
  // Starts well past every time an earlier gesture used, so no press pairs with an old one.
  DesktopMouse();

  void MoveTo(QPoint global);
  // A move with the button held. Like every event of this mouse it goes to the window under
  // the point: the window system gives it to the window that took the press, so a test keeps
  // a drag on that window.
  void DragTo(QPoint global);
  void Press(QPoint global);
  void Release(QPoint global);
  // A move there, then a press and a release 30 ms apart.
  void Click(QPoint global);
  // The window system's clock runs on, as it does between two events.
  void AdvanceClock(int32_t milliseconds) { mTime += milliseconds; }

private:
  void send(QPoint global, int type, bool held);

  int mTime;
};

}  // namespace testsupport
