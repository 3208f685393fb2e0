#include "desktop/ScreenPictures.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace screenpictures {

double MeanDifference(const QImage& a, const QImage& b) {
  const QImage first = a.convertToFormat(QImage::Format_RGB32);
  const QImage second = b.convertToFormat(QImage::Format_RGB32);
  if (first.size() != second.size() || first.isNull()) return 255.0;
  double sum = 0;
  for (int y = 0; y < first.height(); ++y) {
    const auto* p = reinterpret_cast<const QRgb*>(first.constScanLine(y));
    const auto* q = reinterpret_cast<const QRgb*>(second.constScanLine(y));
    for (int x = 0; x < first.width(); ++x) {
      sum += std::abs(qRed(p[x]) - qRed(q[x])) + std::abs(qGreen(p[x]) - qGreen(q[x])) +
             std::abs(qBlue(p[x]) - qBlue(q[x]));
    }
  }
  return sum / (3.0 * first.width() * first.height());
}

double BlackShare(const QImage& image) {
  const QImage pixels = image.convertToFormat(QImage::Format_RGB32);
  if (pixels.isNull()) return 1.0;
  int64_t black = 0;
  for (int y = 0; y < pixels.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
    for (int x = 0; x < pixels.width(); ++x) black += (row[x] & 0xffffffu) == 0 ? 1 : 0;
  }
  return static_cast<double>(black) / (static_cast<double>(pixels.width()) * pixels.height());
}

namespace {

// The XWD header's fields are 32-bit numbers, most significant byte first.
uint32_t field(const std::string& bytes, size_t index) {
  const size_t at = 4 * index;
  if (bytes.size() < at + 4) return 0;
  uint32_t value = 0;
  for (size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
  return value;
}

constexpr size_t kHeaderSize = 0, kWidth = 4, kHeight = 5, kByteOrder = 7, kBitsPerPixel = 11,
                 kBytesPerLine = 12, kColours = 19;
constexpr size_t kColourEntrySize = 12;
constexpr uint32_t kLeastSignificantFirst = 0;

}  // namespace

QImage ScreenMemory(const QRect& area) {
  const char* name = std::getenv("BILDSEITE_SCREEN_FILE");
  if (name == nullptr) return {};
  std::ifstream file(name, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const auto width = static_cast<int>(field(bytes, kWidth));
  const auto height = static_cast<int>(field(bytes, kHeight));
  const size_t line = field(bytes, kBytesPerLine);
  const size_t pixels = size_t{field(bytes, kHeaderSize)} + field(bytes, kColours) * kColourEntrySize;
  if (field(bytes, kBitsPerPixel) != 32 || bytes.size() < pixels + line * static_cast<size_t>(height))
    return {};
  const QRect shown = area & QRect(0, 0, width, height);
  if (shown != area || area.isEmpty()) return {};
  const bool lowFirst = field(bytes, kByteOrder) == kLeastSignificantFirst;
  QImage image(area.size(), QImage::Format_RGB32);
  for (int y = 0; y < area.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < area.width(); ++x) {
      const size_t at = pixels + line * static_cast<size_t>(area.y() + y) + 4 * static_cast<size_t>(area.x() + x);
      uint32_t value = 0;
      for (size_t i = 0; i < 4; ++i) {
        const auto byte = static_cast<uint8_t>(bytes[at + (lowFirst ? 3 - i : i)]);
        value = value << 8 | byte;
      }
      row[x] = 0xff000000u | (value & 0xffffffu);
    }
  }
  return image;
}

}  // namespace screenpictures
