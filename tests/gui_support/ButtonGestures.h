#pragma once

#include <QPoint>
#include <functional>

namespace fw {
class Canvas;
}  // namespace fw

namespace testsupport {

// A drawn push button (a shown canvas of a shown window) under the gestures of a person who
// changes their mind, with the window system's mouse (DesktopMouse):
// - pressed, slid to `away` (a point of the same window, in the window's coordinates, off
//   the button) and released there, it does nothing: `acted` stays false; while held it
//   shows its normal look off it and its hover look back over it, as without a press;
// - pressed, slid away and back, and released over it, it acts.
// The button and its window may be gone after the last release: only `acted` is asked then.
void ExpectASlidOffPressTakenBack(fw::Canvas& button, QPoint away,
                                  const std::function<bool()>& acted);

}  // namespace testsupport
