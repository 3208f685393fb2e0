#pragma once

#include <QPoint>
#include <QRect>
#include <QTest>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

// What a person does on the X display the desktop tests run on (under-window-manager.sh):
// real pointer moves, clicks and keys through the X server, and where a window lies on it.
namespace xactions {

// Waits until the condition holds, at most `bound`; serves this process's events meanwhile,
// as a drag's source answers the drop from here.
template <class Condition>
bool WaitUntil(Condition condition, std::chrono::milliseconds bound,
               std::chrono::milliseconds pause = std::chrono::milliseconds(50)) {
  const auto end = std::chrono::steady_clock::now() + bound;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    QTest::qWait(static_cast<int>(pause.count()));
  }
  return true;
}

// Runs xdotool with these arguments; a failure is the test's.
void Xdotool(const std::vector<std::string>& arguments);

void PointerTo(QPoint point);

// A real press and release of the left button at a point of the screen, the pointer
// coming there and clicking at once, as a quick hand does.
void ClickAt(QPoint point);

// A press at one point of the screen, the pointer slid with the button held to another, and
// the release there: a person who pressed the wrong thing and changed their mind.
void PressSlideRelease(QPoint from, QPoint to);

// The content area of an X window on the screen, as the X server places it inside the
// window manager's frame; none while the window is not viewable.
std::optional<QRect> ContentOnScreen(const std::string& window);

// Fails the test unless it runs on an X display whose screen Xvfb keeps in a file.
void ExpectOnAScreenWithItsFile();

}  // namespace xactions
