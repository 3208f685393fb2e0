#pragma once

#include <QColor>
#include <QImage>
#include <QRect>

// The tool window as the screen shows it (read from the file Xvfb keeps its screen in):
// when it has painted its buttons, and when what it shows holds still.
namespace toolwindowlooks {

// The tool window's buttons (knopf1 to knopf6, from 78 to 341, 8 down, 48 high), in its
// content's coordinates.
inline const QRect kButtons(78, 8, 263, 48);

// How many pixels of two pictures of one size differ; -1 for pictures of different sizes.
int DifferingPixels(const QImage& a, const QImage& b);

// The tool window's buttons (`buttons`, their kButtons part of the screen) once the window
// has painted them: the thumbnails of the picture (of that colour) among them, and the same
// pixels read twice in a row; where `everyLook` is asked for, each button with its look as
// well. A null picture when they were not painted within the bound.
QImage PaintedButtons(const QRect& buttons, const QColor& picture, bool everyLook = false);

// A part of the screen as it stands: the same pixels read twice in a row.
QImage StillOnScreen(const QRect& area);

}  // namespace toolwindowlooks
