#include "editing/CropGeometry.h"

#include <algorithm>
#include <limits>

#include "framework/core/Conv.h"

using fw::conv;

namespace {

// The mouse may lie anywhere during a drag, far outside the window too; the edges are
// worked out in 64 bits and the results, which lie between the picture's edges and the
// mouse, are held to the 32-bit range.
int32_t saturated(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

constexpr int64_t kCanvasTop = CropGeometry::kCanvasTop;
// The mouse stands at the centre of the handle it drags.
constexpr int64_t kEdgeHandleHalf = CropGeometry::kEdgeHandleSide / 2;
constexpr double kMoveHandleHalf = CropGeometry::kMoveHandleSide / 2;

}  // namespace

CropGeometry::Rect CropGeometry::Initial() const {
  return {conv(mWidth / 4.0), conv(mHeight / 4.0), conv(mWidth / 2.0), conv(mHeight / 2.0)};
}

// Each handle lies inside the rectangle against its edge, centred along it; the move
// handle in the middle.
CropGeometry::Handles CropGeometry::HandlesOn(const Rect& r) {
  const double middleX = r.a + r.w / 2.0;
  const double middleY = r.b + r.h / 2.0 + kCanvasTop;
  const int32_t edgeAcross = conv(middleY - kEdgeHandleHalf);
  const int32_t edgeAlong = conv(middleX - kEdgeHandleHalf);
  return {
      {conv(middleX - kMoveHandleHalf), conv(middleY - kMoveHandleHalf)},
      {r.a, edgeAcross},
      {edgeAlong, saturated(int64_t{r.b} + kCanvasTop)},
      {saturated(int64_t{r.a} + r.w - kEdgeHandleSide), edgeAcross},
      {edgeAlong, saturated(int64_t{r.b} + r.h - kEdgeHandleSide + kCanvasTop)},
  };
}

// The handle's top left corner follows the mouse, held so that the rectangle stays on the
// picture; the right and bottom edges are held last and win, so a rectangle larger than
// the picture stands out past its left or top edge.
CropGeometry::Rect CropGeometry::DragMove(const Rect& r, int32_t mouseX, int32_t mouseY) const {
  int32_t x = conv(std::max(r.w / 2.0 - kMoveHandleHalf, mouseX - kMoveHandleHalf));
  x = conv(std::min(mWidth - r.w / 2.0 - kMoveHandleHalf, double(x)));
  int32_t y = conv(std::max(r.h / 2.0 + kCanvasTop - kMoveHandleHalf, mouseY - kMoveHandleHalf));
  y = conv(std::min(mHeight - r.h / 2.0 + kCanvasTop - kMoveHandleHalf, double(y)));
  return {conv(x - r.w / 2.0 + kMoveHandleHalf), conv(y - r.h / 2.0 - kCanvasTop + kMoveHandleHalf),
          r.w, r.h};
}

// The right edge stays; the picture's left edge wins over the minimum width.
CropGeometry::Rect CropGeometry::DragLeft(const Rect& r, int32_t mouseX) const {
  const int64_t right = int64_t{r.a} + r.w;
  int64_t left = int64_t{mouseX} - kEdgeHandleHalf;
  left = std::min(right - kLeftMinimumSide, left);
  left = std::max<int64_t>(0, left);
  return {saturated(left), r.b, saturated(right - left), r.h};
}

// The bottom edge stays; the picture's top edge wins over the minimum height.
CropGeometry::Rect CropGeometry::DragTop(const Rect& r, int32_t mouseY) const {
  const int64_t bottom = int64_t{r.b} + r.h;
  int64_t top = int64_t{mouseY} - kEdgeHandleHalf - kCanvasTop;
  top = std::min(bottom - kMinimumSide, top);
  top = std::max<int64_t>(0, top);
  return {r.a, saturated(top), r.w, saturated(bottom - top)};
}

// The left edge stays; the minimum width wins over the picture's right edge.
CropGeometry::Rect CropGeometry::DragRight(const Rect& r, int32_t mouseX) const {
  int64_t right = int64_t{mouseX} + kEdgeHandleHalf;
  right = std::min<int64_t>(mWidth, right);
  right = std::max(int64_t{r.a} + kMinimumSide, right);
  return {r.a, r.b, saturated(right - r.a), r.h};
}

// The top edge stays; the minimum height wins over the picture's bottom edge.
CropGeometry::Rect CropGeometry::DragBottom(const Rect& r, int32_t mouseY) const {
  int64_t bottom = int64_t{mouseY} + kEdgeHandleHalf - kCanvasTop;
  bottom = std::min<int64_t>(mHeight, bottom);
  bottom = std::max(int64_t{r.b} + kMinimumSide, bottom);
  return {r.a, r.b, r.w, saturated(bottom - r.b)};
}

std::optional<CropGeometry::StoreCrop> CropGeometry::OnStorePicture(const Rect& r,
                                                                    int32_t previewWidth,
                                                                    int32_t storeWidth,
                                                                    int32_t storeHeight) {
  if (previewWidth <= 0 || storeWidth <= 0 || storeHeight <= 0) return std::nullopt;
  // The scale in this form, from the widths alone, for both directions.
  const double s = 1.0 / (double(previewWidth) / storeWidth);
  const int64_t x = conv(r.a * s);
  const int64_t y = conv(r.b * s);
  // A side that scales to less than a pixel still takes the pixel it starts on.
  const int64_t width = std::max(1, conv(r.w * s));
  const int64_t height = std::max(1, conv(r.h * s));

  const int64_t left = std::max<int64_t>(x, 0);
  const int64_t top = std::max<int64_t>(y, 0);
  const int64_t right = std::min<int64_t>(x + width, storeWidth);
  const int64_t bottom = std::min<int64_t>(y + height, storeHeight);
  if (left >= right || top >= bottom) return std::nullopt;
  return StoreCrop{static_cast<int32_t>(left), static_cast<int32_t>(top),
                   static_cast<int32_t>(right - left), static_cast<int32_t>(bottom - top)};
}
