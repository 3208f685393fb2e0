#include "framework/media/PPMReader.h"

#include <QRgb>
#include <utility>

namespace fw {

namespace {

constexpr std::string_view kBinaryPixmapMagic = "P6";
constexpr int64_t kByteSampleMaximum = 255;
constexpr int64_t kLargestSampleMaximum = 65535;
constexpr int64_t kSamplesPerPixel = 3;
constexpr int64_t kBytesPerDecodedPixel = 4;
// Larger header numbers are no picture of this program; the bound keeps the sums in range.
constexpr int64_t kLargestHeaderNumber = int64_t{1} << 30;

// A cursor over the file's bytes that never reads past their end.
class ByteCursor {
public:
  explicit ByteCursor(std::string_view bytes) : mBytes(bytes) {}

  bool AtEnd() const { return mOffset >= mBytes.size(); }
  size_t Remaining() const { return mBytes.size() - mOffset; }
  const char* Here() const { return mBytes.data() + mOffset; }

  bool Skip(std::string_view expected) {
    if (mBytes.substr(mOffset, expected.size()) != expected) return false;
    mOffset += expected.size();
    return true;
  }

  // Whitespace and comments ("#" to the end of the line) between the header's fields.
  void SkipSeparators() {
    while (!AtEnd()) {
      const char next = mBytes[mOffset];
      if (next == '#') {
        while (!AtEnd() && mBytes[mOffset] != '\n' && mBytes[mOffset] != '\r') ++mOffset;
      } else if (isWhitespace(next)) {
        ++mOffset;
      } else {
        return;
      }
    }
  }

  // A decimal number of the header; nothing when there is none or it is out of bounds.
  std::optional<int64_t> Number() {
    int64_t value = 0;
    const size_t start = mOffset;
    while (!AtEnd() && mBytes[mOffset] >= '0' && mBytes[mOffset] <= '9') {
      value = value * 10 + (mBytes[mOffset] - '0');
      if (value > kLargestHeaderNumber) return std::nullopt;
      ++mOffset;
    }
    if (mOffset == start) return std::nullopt;
    return value;
  }

  // The one whitespace byte that ends the header.
  bool SkipOneWhitespace() {
    if (AtEnd() || !isWhitespace(mBytes[mOffset])) return false;
    ++mOffset;
    return true;
  }

private:
  static bool isWhitespace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
  }

  std::string_view mBytes;
  size_t mOffset = 0;
};

}  // namespace

PPMReader::Result PPMReader::Read(std::string_view bytes, QImage& image) const {
  ByteCursor cursor(bytes);
  if (!cursor.Skip(kBinaryPixmapMagic)) return Result::NotMine;
  cursor.SkipSeparators();
  const auto width = cursor.Number();
  cursor.SkipSeparators();
  const auto height = cursor.Number();
  cursor.SkipSeparators();
  const auto maximum = cursor.Number();
  if (!width || !height || !maximum || !cursor.SkipOneWhitespace()) return Result::Broken;
  if (*maximum == 0 || *maximum > kLargestSampleMaximum) return Result::Broken;
  // Two-byte samples and other scales are rare enough to leave to Qt's reader.
  if (*maximum != kByteSampleMaximum) return Result::NotMine;
  if (*width <= 0 || *height <= 0) return Result::Broken;

  const int64_t pixels = *width * *height;
  if (pixels * kSamplesPerPixel > static_cast<int64_t>(cursor.Remaining())) return Result::Broken;
  if (pixels * kBytesPerDecodedPixel > mLargestImageBytes) return Result::Broken;

  QImage decoded(static_cast<int>(*width), static_cast<int>(*height), QImage::Format_RGB32);
  if (decoded.isNull()) return Result::Broken;
  const auto* sample = reinterpret_cast<const uint8_t*>(cursor.Here());
  const int rows = decoded.height();
  const int columns = decoded.width();
  for (int y = 0; y < rows; ++y) {
    auto* row = reinterpret_cast<QRgb*>(decoded.scanLine(y));
    for (int x = 0; x < columns; ++x, sample += kSamplesPerPixel)
      row[x] = qRgb(sample[0], sample[1], sample[2]);
  }
  image = std::move(decoded);
  return Result::Read;
}

}  // namespace fw
