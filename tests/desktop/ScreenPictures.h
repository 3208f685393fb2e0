#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>

// Comparisons of what the X server shows with what a window should show.
namespace screenpictures {

// The mean of |a - b| over every channel of two pictures of one size; 255 for pictures of
// different sizes or none.
double MeanDifference(const QImage& a, const QImage& b);

// The share of the pixels that are black; 1 for no picture.
double BlackShare(const QImage& image);

// A part of the screen as the X server holds it, read from the file Xvfb keeps its screen
// in (BILDSEITE_SCREEN_FILE, set by under-window-manager.sh): no request to the server,
// which may be busy with the program under test. A null picture when there is no such
// file or the part is not on the screen.
QImage FromScreenFile(const QRect& area);

// Whether two colours differ by less than the tolerance, summed over the channels.
bool Near(const QColor& a, const QColor& b, int tolerance);

// The colour of one point of the screen file; an invalid colour when there is none.
QColor ColourAt(QPoint point);

// Whether the given row of a part of the screen file shows the colour somewhere.
bool RowShows(const QRect& area, int row, const QColor& colour, int tolerance);

}  // namespace screenpictures
