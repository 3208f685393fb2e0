// A dropped file of any content, opened the way the page's drop opens it (at its fit into
// the store's 500 x 500), the way the store's pictures are opened (whole, their memory
// taken at once where they are small) and the way the interface pictures are (whole).
// Whatever the bytes, the answer is a picture or nullptr, never a crash or a read out of
// bounds in our code, and never more memory or time than fuzz.sh's limits allow.
//
// What the search sees: our own code (the format's identification, the header's size and
// memory estimate, the completeness check of JPEG files, the store's PPM reader, the
// row-by-row reduction of large PNGs and the bytes it hands libpng) is built with the
// sanitizers and its branches guide the search. The decoders behind Qt's readers
// (libjpeg, libpng, libtiff, libwebp, Qt's GIF and BMP readers) are the system's, not
// instrumented: the search cannot steer into their branches and their reads out of bounds
// go unseen, unless they crash. Their allocations are seen (the sanitizer's allocator
// serves them), so a small file that makes a decoder take gigabytes or minutes is found.
// The seeds hold one file per format and kind the decoders branch on: baseline,
// progressive, EXIF-turned and larger-than-the-box JPEGs, PNG with and without alpha and a
// palette PNG more than twice the box (read reduced), GIF,
// BMP, LZW TIFF, lossy and lossless WebP, and binary and ASCII Netpbm.
#include <QtGlobal>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "framework/media/Picture.h"
#include "support/InputFile.h"

namespace {
constexpr int32_t kStoreSide = 500;
// Pictures up to this size have every pixel read back; larger ones only their corners,
// so that one large claim does not stall the search.
constexpr int64_t kPixelsReadWhole = int64_t{1} << 20;

void readBack(const std::shared_ptr<fw::Picture>& picture) {
  if (!picture) return;
  if (picture->Width() <= 0 || picture->Height() <= 0) std::abort();
  const int64_t pixels = int64_t{picture->Width()} * picture->Height();
  if (pixels <= kPixelsReadWhole) {
    if (picture->RGBSamples().size() != static_cast<size_t>(pixels * 3)) std::abort();
    return;
  }
  fw::RGBSurface surface = picture->Surface();
  volatile uint8_t sum = 0;
  sum = sum + surface.Pixel(0, 0).Red + surface.Pixel(picture->Width() - 1, picture->Height() - 1).Red;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The decoders' complaints about broken files are expected here by the thousand; printing
  // them would only slow the search.
  qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto input = fuzz::InputFile(data, size);
  const fw::FolderItem& file = input->Item();
  auto fitted = fw::Picture::OpenToFit(file, kStoreSide, kStoreSide);
  readBack(fitted);
  fitted.reset();
  readBack(fw::Picture::OpenSmall(file, kStoreSide));
  readBack(fw::Picture::Open(file));
  return 0;
}
