// A dropped file of any content, opened the way the page's drop opens it (at its fit into
// the store's 500 x 500) and the way the store and the interface pictures are opened (whole).
// Whatever the bytes, the answer is a picture or nullptr, never a crash or a read out of
// bounds, in our code or in the decoders it hands the bytes to.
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
  readBack(fw::Picture::Open(file));
  return 0;
}
