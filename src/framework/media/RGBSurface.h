#pragma once

#include <cstdint>

#include "framework/media/Color.h"

namespace fw {

class Picture;

// Pixel by pixel access to a picture. Coordinates outside the picture are harmless: the
// getter answers black and the setter does nothing.
class RGBSurface {
public:
  explicit RGBSurface(Picture& picture) : mPicture(&picture) {}

  Color Pixel(int32_t x, int32_t y) const;
  // The pixel becomes opaque.
  void Pixel(int32_t x, int32_t y, Color color);

private:
  bool contains(int32_t x, int32_t y) const;

  Picture* mPicture;
};

}  // namespace fw
