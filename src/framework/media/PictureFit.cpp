/*
 * Fits a picture into a box while keeping its shape. Both public calls refuse a null or empty
 * picture and a box that is not positive, take the smaller of the two side ratios as the scale,
 * and draw the picture at that scale onto a new white picture. Scaled always makes a new picture;
 * Shrinking answers the picture itself when it already fits.
 */
#include "framework/media/PictureFit.h"

#include <algorithm>

#include "framework/core/Conv.h"
#include "framework/media/Graphics.h"
#include "framework/media/Picture.h"

namespace fw {

namespace {

bool hasPixels(const std::shared_ptr<Picture>& picture) {
  return picture && picture->Width() > 0 && picture->Height() > 0;
}

double fitScale(const Picture& picture, int32_t width, int32_t height) {
  return std::min(static_cast<double>(width) / static_cast<double>(picture.Width()),
                  static_cast<double>(height) / static_cast<double>(picture.Height()));
}

std::shared_ptr<Picture> drawScaled(const Picture& picture, double scale) {
  // Each side is at least 1 pixel: a 1000 x 2 picture fitted into 100 x 100 has scale 0.1, and its
  // 0.2-pixel height becomes 1.
  const int32_t width = std::max(1, conv(static_cast<double>(picture.Width()) * scale));
  const int32_t height = std::max(1, conv(static_cast<double>(picture.Height()) * scale));
  auto result = NewPicture(width, height, 32);
  // NewPicture answers nullptr for a size too large to hold, and that nullptr is passed on.
  if (!result) return nullptr;
  result->Graphics().DrawPicture(&picture, 0, 0, width, height, 0, 0, picture.Width(), picture.Height());
  return result;
}

}  // namespace

std::shared_ptr<Picture> PictureFit::Scaled(const std::shared_ptr<Picture>& picture, int32_t width,
                                            int32_t height) {
  // The empty check must come before fitScale, which would otherwise divide by a zero side.
  if (!hasPixels(picture) || width <= 0 || height <= 0) return nullptr;
  return drawScaled(*picture, fitScale(*picture, width, height));
}

std::shared_ptr<Picture> PictureFit::Shrinking(const std::shared_ptr<Picture>& picture, int32_t width,
                                               int32_t height) {
  if (!hasPixels(picture) || width <= 0 || height <= 0) return nullptr;
  const double scale = fitScale(*picture, width, height);
  // For example, 800 x 600 into 1000 x 1000 gives scale min(1.25, 1.67) = 1.25, so the caller gets
  // the same shared object back.
  if (scale >= 1.0) return picture;
  return drawScaled(*picture, scale);
}

}  // namespace fw
