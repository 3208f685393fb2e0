#pragma once

#include <QPoint>

class QWidget;

namespace testsupport {

// The pointer as the window system moves it, for tests that send the crossing events
// themselves. The fake desktop's pointer (when one is installed) follows, since a window
// asks where the pointer really is.
//
// The desktop's pointer stands at the point of the desktop; no widget hears of it.
void PointerAt(QPoint global);
// The pointer comes onto the widget (a window's surface or a control) at the point, in
// the widget's coordinates, and the widget hears that it entered.
void PointerEnters(QWidget* widget, QPoint at = QPoint(1, 1));
// The pointer goes off the widget to a point outside its window, and the widget hears
// that it left. It comes onto the widget first: no pointer leaves where it never was.
void PointerLeaves(QWidget* widget);

}  // namespace testsupport
