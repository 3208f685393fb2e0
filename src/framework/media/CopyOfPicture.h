#pragma once

#include <memory>

#include "framework/media/Picture.h"

namespace fw {

// A new 32-bit picture of the source's size with the source drawn into it at (0, 0): a copy
// that can be changed while the source stays as it is. nullptr without a source, or when
// no picture of that size can be made.
std::shared_ptr<Picture> CopyOfPicture(const std::shared_ptr<Picture>& source);

}  // namespace fw
