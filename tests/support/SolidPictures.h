#pragma once

#include <QRgb>
#include <cstdint>
#include <memory>

#include "framework/media/Color.h"
#include "framework/media/Picture.h"

// Small pictures of one colour each, told apart by a number, for the tests of what the
// store keeps. Written out here, as the support library itself draws no pictures; the test
// programs that use them link the pictures.

namespace testsupport {

// A colour of its own for each number from 0 to 12.
inline fw::Color ColourOf(int id) {
  return fw::Color::RGB(static_cast<uint8_t>(20 * id), 90, static_cast<uint8_t>(250 - 20 * id));
}

inline std::shared_ptr<fw::Picture> SolidPicture(int id, int32_t width = 6, int32_t height = 4) {
  auto picture = fw::NewPicture(width, height);
  const fw::Color colour = ColourOf(id);
  picture->Image().fill(qRgb(colour.Red, colour.Green, colour.Blue));
  return picture;
}

inline fw::Color MiddleOf(fw::Picture& picture) {
  return picture.Surface().Pixel(picture.Width() / 2, picture.Height() / 2);
}

}  // namespace testsupport
