#pragma once

#include <QImage>
#include <QRect>

// Comparisons of what the X server shows with what a window should show.
namespace screenpictures {

// The mean of |a - b| over every channel of two pictures of one size; 255 for pictures of
// different sizes or none.
double MeanDifference(const QImage& a, const QImage& b);

// The share of the pixels that are black; 1 for no picture.
double BlackShare(const QImage& image);

// The area of the screen as Xvfb holds it in its memory file (named by the environment's
// BILDSEITE_SCREEN_FILE, which under-window-manager.sh sets); a null picture when there is
// no such file or it is not a screen of 32-bit pixels.
QImage ScreenMemory(const QRect& area);

}  // namespace screenpictures
