#pragma once

#include <cstdint>

#include "framework/media/Color.h"
#include "framework/media/Picture.h"

// Colours told apart by a number, for the tests of what the store keeps, and the colour a
// picture read back shows.

namespace testsupport {

// A colour of its own for each number from 0 to 12.
inline fw::Color ColourOf(int id) {
  return fw::Color::RGB(static_cast<uint8_t>(20 * id), 90, static_cast<uint8_t>(250 - 20 * id));
}

inline fw::Color MiddleOf(fw::Picture& picture) {
  return picture.Surface().Pixel(picture.Width() / 2, picture.Height() / 2);
}

}  // namespace testsupport
