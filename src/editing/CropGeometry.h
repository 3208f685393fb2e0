#pragma once

#include <cstdint>
#include <optional>

// Where the crop window's rectangle and handles stand, and how each drag moves them: the
// arithmetic of the crop window without any window. The rectangle is held in the pixels of
// the preview picture (W x H), which are also the coordinates of the preview canvas; the
// mouse and the handles are in window coordinates, where the canvas starts kCanvasTop
// pixels down.
class CropGeometry {
public:
  // The crop rectangle: left edge a, top edge b, width w, height h.
  struct Rect {
    int32_t a = 0;
    int32_t b = 0;
    int32_t w = 0;
    int32_t h = 0;
    bool operator==(const Rect&) const = default;
  };

  // A handle's top left corner in window coordinates.
  struct Place {
    int32_t left = 0;
    int32_t top = 0;
    bool operator==(const Place&) const = default;
  };

  // The five handles placed on a rectangle.
  struct Handles {
    Place ve;   // move handle, in the centre
    Place cpl;  // left edge
    Place cpo;  // top edge
    Place cpr;  // right edge
    Place cpu;  // bottom edge
    bool operator==(const Handles&) const = default;
  };

  // The part of the stored picture to cut out, in its own pixels; always inside it.
  struct StoreCrop {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    bool operator==(const StoreCrop&) const = default;
  };

  // The window's top strip (the buttons and the separator line above the canvas).
  static constexpr int32_t kCanvasTop = 62;
  static constexpr int32_t kEdgeHandleSide = 16;
  static constexpr int32_t kMoveHandleSide = 24;
  // The narrowest rectangle the left handle leaves; the other edges leave kMinimumSide.
  static constexpr int32_t kLeftMinimumSide = 56;
  static constexpr int32_t kMinimumSide = 52;

  // For a preview picture of width x height.
  CropGeometry(int32_t width, int32_t height) : mWidth(width), mHeight(height) {}

  // The centred half of the picture in each direction.
  Rect Initial() const;
  static Handles HandlesOn(const Rect& rect);

  // One drag step of each handle with the mouse at (mouseX, mouseY) in window coordinates.
  // The mouse is taken as the centre of the pressed handle.
  Rect DragMove(const Rect& rect, int32_t mouseX, int32_t mouseY) const;
  Rect DragLeft(const Rect& rect, int32_t mouseX) const;
  Rect DragTop(const Rect& rect, int32_t mouseY) const;
  Rect DragRight(const Rect& rect, int32_t mouseX) const;
  Rect DragBottom(const Rect& rect, int32_t mouseY) const;

  // The rectangle carried over to a stored picture of storeWidth x storeHeight, of which
  // the preview (previewWidth wide) is a fit: scaled by the ratio of the widths, each side
  // at least 1 pixel, and cut to the stored picture, since the drags can leave the
  // rectangle reaching past the preview's edges and the scaling can add a row or column.
  // Nothing when no part of it lies on the stored picture.
  static std::optional<StoreCrop> OnStorePicture(const Rect& rect, int32_t previewWidth,
                                                 int32_t storeWidth, int32_t storeHeight);

private:
  int32_t mWidth;
  int32_t mHeight;
};
