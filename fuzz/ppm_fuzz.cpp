// The picture store's reader on any bytes: it answers Read, NotMine or Broken, and a picture
// it reads never holds more pixels than the bytes carried samples for.
#include <QImage>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "framework/media/PPMReader.h"

namespace {
// As the program reads its store: up to 2 GB of decoded pixels.
constexpr int64_t kLargestImageBytes = int64_t{2048} << 20;
constexpr int64_t kSamplesPerPixel = 3;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  QImage image;
  if (fw::PPMReader(kLargestImageBytes).Read(bytes, image) != fw::PPMReader::Result::Read) return 0;
  const int64_t pixels = int64_t{image.width()} * image.height();
  if (image.isNull() || pixels * kSamplesPerPixel > static_cast<int64_t>(size)) std::abort();
  // Every decoded pixel is touched once, so a row written short would show.
  volatile uint32_t sum = 0;
  for (int y = 0; y < image.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) sum = sum + row[x];
  }
  return 0;
}
