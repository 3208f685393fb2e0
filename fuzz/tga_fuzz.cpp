// A TGA file of any content, read as the PDF classes read it: TGAPicture with and without
// its alpha, and PDFPictureImage.LoadTGA. Whatever the bytes, the answer is one of the five
// codes, a loaded picture holds exactly its pixels, LoadTGA (which decodes straight into its
// picture) answers as TGAPicture does and shows the same pixels, and nothing reads outside
// its memory.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "framework/media/Picture.h"
#include "framework/media/RGBSurface.h"
#include "pdf/document/PDFPictureImage.h"
#include "pdf/document/TGAPicture.h"
#include "support/InputFile.h"

namespace {

// Reaches the blue-green-red copies, which only subclasses see.
class ProbedTGAPicture : public TGAPicture {
public:
  void Probe() {
    const auto bgr = GetBGRMemoryBlock();
    if (bgr && bgr->Size() != Size()) std::abort();
    SwapRedAndBlueBytes();
    const auto again = GetBGRMemoryBlock();
    if (again && again->Size() != Size()) std::abort();
  }
};

void load(const fw::FolderItem& file, bool dropAlpha, const PDFPictureImage& placed, int32_t placedResult) {
  ProbedTGAPicture tga;
  const int32_t result = tga.LoadFile(file, dropAlpha);
  if (result < TGAPicture::kLoaded || result > TGAPicture::kUnsupportedSize) std::abort();
  if (result != placedResult) std::abort();
  // The corners, and the places just outside, which answer black.
  for (const int32_t y : {-1, 0, tga.Height() - 1, tga.Height()})
    for (const int32_t x : {-1, 0, tga.Width() - 1, tga.Width()}) (void)tga.Pixel(x, y);
  if (result != TGAPicture::kLoaded) return;
  const int64_t bytesPerPixel = tga.HasAlphaChannel() ? 4 : 3;
  if (tga.Size() != int64_t{tga.Width()} * tga.Height() * bytesPerPixel) std::abort();
  if (dropAlpha && tga.HasAlphaChannel()) std::abort();
  if (placedResult != TGAPicture::kLoaded || !placed.Image) std::abort();
  fw::Picture& picture = *placed.Image;
  if (picture.Width() != tga.Width() || picture.Height() != tga.Height()) std::abort();
  fw::RGBSurface surface = picture.Surface();
  for (int32_t y = 0; y < tga.Height(); ++y)
    for (int32_t x = 0; x < tga.Width(); ++x)
      if (surface.Pixel(x, y) != tga.Pixel(x, y)) std::abort();
  tga.Probe();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto input = fuzz::InputFile(data, size, ".tga");
  PDFPictureImage image(nullptr, 0, 0, 0, 0);
  const int32_t result = image.LoadTGA(input->Item());
  if ((result == TGAPicture::kLoaded) != (image.Image != nullptr)) std::abort();

  load(input->Item(), false, image, result);
  load(input->Item(), true, image, result);
  return 0;
}
