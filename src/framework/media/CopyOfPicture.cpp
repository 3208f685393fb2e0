/*
 * Copies a picture by drawing it at (0, 0) into a new 32-bit picture of the same size.
 */
#include "framework/media/CopyOfPicture.h"

#include "framework/media/Graphics.h"

namespace fw {

std::shared_ptr<Picture> CopyOfPicture(const std::shared_ptr<Picture>& source) {
  if (!source) return nullptr;
  std::shared_ptr<Picture> copy = NewPicture(source->Width(), source->Height(), 32);
  // When no new picture could be made, nothing is drawn and nullptr is returned.
  if (copy) copy->Graphics().DrawPicture(source.get(), 0, 0);
  return copy;
}

}  // namespace fw
