#pragma once

#include <algorithm>
#include <cstdint>

namespace fw {

// An opaque colour of 8 bits per channel.
struct Color {
  uint8_t Red = 0, Green = 0, Blue = 0;

  // Each component is limited to 0..255 on its own. Sums that run past either end (the
  // picture effects make them) then stay in their channel instead of wrapping round into
  // a neighbouring one.
  static Color RGB(int32_t red, int32_t green, int32_t blue) {
    return Color{component(red), component(green), component(blue)};
  }

  bool operator==(const Color&) const = default;

  static uint8_t component(int32_t value) {
    return static_cast<uint8_t>(std::clamp<int32_t>(value, 0, 255));
  }
};

// A channel of a pixel with the given alpha laid over white, rounded to the nearest.
inline uint8_t OverWhite(uint32_t channel, uint32_t alpha) {
  return static_cast<uint8_t>((channel * alpha + 255 * (255 - alpha) + 127) / 255);
}

}  // namespace fw
