#include "framework/media/PPMReader.h"

#include <QRgb>
#include <utility>

#include "framework/core/ByteReader.h"

namespace fw {

namespace {

constexpr std::string_view kBinaryPixmapMagic = "P6";
constexpr int64_t kByteSampleMaximum = 255;
constexpr int64_t kLargestSampleMaximum = 65535;
constexpr int64_t kSamplesPerPixel = 3;
constexpr int64_t kBytesPerDecodedPixel = 4;
// Larger header numbers are no picture of this program; the bound keeps the sums in range.
constexpr int64_t kLargestHeaderNumber = int64_t{1} << 30;

bool isWhitespace(uint8_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Whitespace and comments ("#" to the end of the line) between the header's fields.
void skipSeparators(ByteReader& reader) {
  while (const auto next = reader.Peek()) {
    if (*next == '#') {
      for (auto c = reader.Peek(); c && *c != '\n' && *c != '\r'; c = reader.Peek()) reader.Skip(1);
    } else if (isWhitespace(*next)) {
      reader.Skip(1);
    } else {
      return;
    }
  }
}

// A decimal number of the header; nothing when there is none or it is out of bounds.
std::optional<int64_t> number(ByteReader& reader) {
  int64_t value = 0;
  const uint64_t start = reader.Position();
  for (auto digit = reader.Peek(); digit && *digit >= '0' && *digit <= '9'; digit = reader.Peek()) {
    value = value * 10 + (*digit - '0');
    if (value > kLargestHeaderNumber) return std::nullopt;
    reader.Skip(1);
  }
  if (reader.Position() == start) return std::nullopt;
  return value;
}

// The one whitespace byte that ends the header.
bool skipOneWhitespace(ByteReader& reader) {
  const auto next = reader.Peek();
  return next && isWhitespace(*next) && reader.Skip(1);
}

}  // namespace

PPMReader::Result PPMReader::Read(std::string_view bytes, QImage& image) const {
  ByteReader reader(bytes);
  if (!reader.Expect(kBinaryPixmapMagic)) return Result::NotMine;
  skipSeparators(reader);
  const auto width = number(reader);
  skipSeparators(reader);
  const auto height = number(reader);
  skipSeparators(reader);
  const auto maximum = number(reader);
  if (!width || !height || !maximum || !skipOneWhitespace(reader)) return Result::Broken;
  if (*maximum == 0 || *maximum > kLargestSampleMaximum) return Result::Broken;
  // Two-byte samples and other scales are rare enough to leave to Qt's reader.
  if (*maximum != kByteSampleMaximum) return Result::NotMine;
  if (*width <= 0 || *height <= 0) return Result::Broken;

  const int64_t pixels = *width * *height;
  if (pixels * kSamplesPerPixel > static_cast<int64_t>(reader.Remaining())) return Result::Broken;
  if (pixels * kBytesPerDecodedPixel > mLargestImageBytes) return Result::Broken;

  QImage decoded(static_cast<int>(*width), static_cast<int>(*height), QImage::Format_RGB32);
  if (decoded.isNull()) return Result::Broken;
  const uint8_t* sample = reader.Here();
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
