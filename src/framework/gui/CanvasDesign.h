#pragma once

#include <cstdint>
#include <string>

namespace fw {

class Canvas;

// How a window sets up one of its canvases: its place and size, whether it shows and takes
// the mouse, and its tool tip. ApplyTo also turns keyboard focus, tabs and the canvas's own
// buffer off and lets the window show through where the canvas draws nothing, as every drawn
// control of the program wants; a window that wants otherwise changes that after ApplyTo.
// A canvas that serves as a button says so (pushButton), and the framework takes its press
// back when the pointer slides off it before the release (Canvas::PushButton).
struct CanvasDesign {
  int32_t left = 0;
  int32_t top = 0;
  int32_t width = 0;
  int32_t height = 0;
  bool visible = true;
  std::string helpTag{};
  bool enabled = true;
  bool pushButton = false;

  // Visibility comes last, so the canvas shows only once it stands in its place.
  void ApplyTo(Canvas& canvas) const;
};

}  // namespace fw
