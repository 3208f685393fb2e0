#pragma once

#include <array>
#include <cstdint>

#include "framework/media/Color.h"

namespace fw {

class Picture;

// Pixel by pixel access to a picture. Coordinates outside the picture are harmless: the
// getter answers black and the setter does nothing. Only the colour is read and written:
// whatever a pixel holds beyond red, green and blue (an alpha channel) stays as it is.
class RGBSurface {
public:
  explicit RGBSurface(Picture& picture) : mPicture(&picture) {}

  Color Pixel(int32_t x, int32_t y) const;
  void Pixel(int32_t x, int32_t y, Color color);

  // Replaces the red, green and blue component c of every pixel by map[c]; entries outside
  // 0..255 are limited to that range, as RGB limits its components.
  void Transform(const std::array<int32_t, 256>& map);

private:
  bool contains(int32_t x, int32_t y) const;

  Picture* mPicture;
};

}  // namespace fw
