#pragma once

#include <cstdint>
#include <memory>

namespace fw {

class Picture;

// A picture fitted into a box, keeping its shape: the scale is the smaller of the two
// sides' (in double, truncated to whole pixels only at the end), each side at least 1
// pixel, so that a very thin picture stays a picture. The page's store and the picture
// helper, which hands back only what the store keeps, fit by this one arithmetic.
class PictureFit {
public:
  // Always a new picture, scaled up or down. nullptr for a nullptr or empty picture and a
  // box that is not positive.
  static std::shared_ptr<Picture> Scaled(const std::shared_ptr<Picture>& picture, int32_t width,
                                         int32_t height);
  // As Scaled, but only shrinks: a picture that already fits (touching the box included)
  // is answered itself, the same object.
  static std::shared_ptr<Picture> Shrinking(const std::shared_ptr<Picture>& picture, int32_t width,
                                            int32_t height);
};

}  // namespace fw
