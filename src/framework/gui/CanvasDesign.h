#pragma once

#include <cstdint>
#include <string>

namespace fw {

class Canvas;

// A canvas as the windows' designs make it: its place and size, whether it shows and takes
// the mouse, and its tool tip. Every drawn control of the program takes no keyboard focus
// or tabs, keeps no buffer of its own and lets the window show through where it draws
// nothing; a window that wants otherwise sets that after the design.
struct CanvasDesign {
  int32_t left = 0;
  int32_t top = 0;
  int32_t width = 0;
  int32_t height = 0;
  bool visible = true;
  std::string helpTag{};
  bool enabled = true;

  // Visibility comes last, so the canvas shows only once it stands in its place.
  void ApplyTo(Canvas& canvas) const;
};

}  // namespace fw
