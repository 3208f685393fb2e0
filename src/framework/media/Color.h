#pragma once

#include <cstdint>

namespace fw {

// An opaque colour of 8 bits per channel.
struct Color {
  uint8_t Red = 0, Green = 0, Blue = 0;

  static Color RGB(uint8_t red, uint8_t green, uint8_t blue) { return Color{red, green, blue}; }

  bool operator==(const Color&) const = default;
};

}  // namespace fw
