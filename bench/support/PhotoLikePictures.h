#pragma once

#include <cstdint>
#include <memory>

#include "framework/media/Picture.h"

namespace benchsupport {

// Smooth gradients under fine noise, so that an encoder works as hard as on real photos:
// red rises across the width, green down the height, and blue takes one of two levels
// on a checker of tiles. Every field changes the pixels, and so what a format makes of them.
struct GradientsUnderNoise {
  int32_t width = 0;
  int32_t height = 0;
  uint32_t seed = 1;
  int noise = 10;  // each channel moves by up to this much either way
  int redRise = 200;
  int greenRise = 220;
  int redShift = 0;  // pixels the red gradient starts further in
  int tileWidth = 125;
  int tileHeight = 100;
  int blueBase = 60;
  int blueStep = 120;  // the blue tiles' rise over the others
};

std::shared_ptr<fw::Picture> GradientPicture(const GradientsUnderNoise& look);

// A picture of the store's largest size (500 x 500), another one for every seed.
constexpr int32_t kStoreSide = 500;
std::shared_ptr<fw::Picture> StorePhoto(uint32_t seed);

// Like a camera's photo: a sky-to-ground gradient, soft blobs of colour and sensor-like
// noise, so that its JPEG carries as much scan data as a camera's does (a few megabytes
// at 4000 x 3000).
std::shared_ptr<fw::Picture> CameraPhoto(uint32_t seed, int32_t width, int32_t height);

}  // namespace benchsupport
