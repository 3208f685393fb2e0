#pragma once

#include <QImage>

// Comparisons of what the X server shows with what a window should show.
namespace screenpictures {

// The mean of |a - b| over every channel of two pictures of one size; 255 for pictures of
// different sizes or none.
double MeanDifference(const QImage& a, const QImage& b);

// The share of the pixels that are black; 1 for no picture.
double BlackShare(const QImage& image);

}  // namespace screenpictures
