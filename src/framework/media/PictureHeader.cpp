#include "framework/media/PictureHeader.h"

#include <algorithm>
#include <cstdlib>

namespace fw {

namespace {

using Format = PictureHeader::Format;
using Size = PictureHeader::Size;

constexpr std::string_view kJPEGSignature("\xFF\xD8\xFF", 3);
constexpr std::string_view kPNGSignature("\x89PNG\r\n\x1A\n", 8);
constexpr std::string_view kGIF87Signature = "GIF87a";
constexpr std::string_view kGIF89Signature = "GIF89a";
constexpr std::string_view kBMPSignature = "BM";
constexpr std::string_view kTIFFLittleSignature("II*\0", 4);
constexpr std::string_view kTIFFBigSignature("MM\0*", 4);
constexpr std::string_view kRIFFSignature = "RIFF";
constexpr std::string_view kWebPSignature = "WEBP";

// JPEG markers.
constexpr uint8_t kMarkerStart = 0xFF;
constexpr uint8_t kTemporary = 0x01;
constexpr uint8_t kFirstRestart = 0xD0;
constexpr uint8_t kLastRestart = 0xD7;
constexpr uint8_t kStartOfScan = 0xDA;
constexpr uint8_t kFirstFrame = 0xC0;
constexpr uint8_t kLastFrame = 0xCF;
constexpr uint8_t kHuffmanTables = 0xC4;
constexpr uint8_t kArithmeticExtension = 0xC8;
constexpr uint8_t kArithmeticConditioning = 0xCC;

// PNG: the first chunk, its name and the offset of its data.
constexpr std::string_view kImageHeaderChunk = "IHDR";

// GIF blocks.
constexpr uint8_t kGlobalColourTableFlag = 0x80;
constexpr uint8_t kColourTableSizeBits = 0x07;
constexpr uint8_t kExtensionIntroducer = 0x21;
constexpr uint8_t kImageSeparator = 0x2C;

// BMP: the info header's size that marks the old OS/2 header with 16-bit sides.
constexpr uint32_t kCoreHeaderSize = 12;
constexpr size_t kBMPFileHeaderSize = 14;

// TIFF directory entries.
constexpr uint16_t kImageWidthTag = 256;
constexpr uint16_t kImageLengthTag = 257;
constexpr uint16_t kShortType = 3;
constexpr uint16_t kLongType = 4;
constexpr size_t kTIFFEntrySize = 12;

// WebP chunks.
constexpr std::string_view kLossyChunk = "VP8 ";
constexpr std::string_view kLosslessChunk = "VP8L";
constexpr std::string_view kExtendedChunk = "VP8X";
constexpr std::string_view kLossyStartCode("\x9D\x01\x2A", 3);
constexpr uint8_t kLosslessSignature = 0x2F;
constexpr uint32_t kLossySideMask = 0x3FFF;
constexpr uint32_t kLosslessSideBits = 14;

// A cursor over the bytes at hand that never reads past their end: every read answers
// nothing once the bytes run out.
class BoundedReader {
public:
  explicit BoundedReader(std::string_view bytes) : mBytes(bytes) {}

  size_t Offset() const { return mOffset; }
  bool Seek(uint64_t offset) {
    if (offset > mBytes.size()) return false;
    mOffset = static_cast<size_t>(offset);
    return true;
  }
  bool Skip(uint64_t count) { return Seek(uint64_t{mOffset} + count); }
  bool Expect(std::string_view expected) {
    if (mBytes.substr(mOffset, expected.size()) != expected) return false;
    mOffset += expected.size();
    return true;
  }
  std::optional<uint8_t> Byte() {
    if (mOffset >= mBytes.size()) return std::nullopt;
    return static_cast<uint8_t>(mBytes[mOffset++]);
  }
  std::optional<uint32_t> BigEndian(int width) { return unsignedOf(width, false); }
  std::optional<uint32_t> LittleEndian(int width) { return unsignedOf(width, true); }
  std::optional<uint32_t> Unsigned(int width, bool little) { return unsignedOf(width, little); }

private:
  std::optional<uint32_t> unsignedOf(int width, bool little) {
    if (mBytes.size() - mOffset < static_cast<size_t>(width)) return std::nullopt;
    uint32_t value = 0;
    for (int i = 0; i < width; ++i) {
      const int index = little ? width - 1 - i : i;
      value = value << 8 | static_cast<uint8_t>(mBytes[mOffset + static_cast<size_t>(index)]);
    }
    mOffset += static_cast<size_t>(width);
    return value;
  }

  std::string_view mBytes;
  size_t mOffset = 0;
};

std::optional<Size> sizeOf(int64_t width, int64_t height) {
  if (width <= 0 || height <= 0) return std::nullopt;
  return Size{width, height};
}

bool isFrameMarker(uint8_t marker) {
  return marker >= kFirstFrame && marker <= kLastFrame && marker != kHuffmanTables &&
         marker != kArithmeticExtension && marker != kArithmeticConditioning;
}

// The segments before the frame header are skipped by their lengths.
std::optional<Size> jpegSize(BoundedReader reader) {
  if (!reader.Skip(2)) return std::nullopt;
  for (;;) {
    auto start = reader.Byte();
    if (!start || *start != kMarkerStart) return std::nullopt;
    auto marker = reader.Byte();
    while (marker && *marker == kMarkerStart) marker = reader.Byte();  // fill bytes
    if (!marker) return std::nullopt;
    if (*marker == kTemporary || (*marker >= kFirstRestart && *marker <= kLastRestart)) continue;
    if (*marker == kStartOfScan) return std::nullopt;  // a scan before any frame
    auto length = reader.BigEndian(2);
    if (!length || *length < 2) return std::nullopt;
    if (isFrameMarker(*marker)) {
      auto precision = reader.Byte();
      auto height = reader.BigEndian(2);
      auto width = reader.BigEndian(2);
      if (!precision || !height || !width) return std::nullopt;
      return sizeOf(*width, *height);
    }
    if (!reader.Skip(*length - 2)) return std::nullopt;
  }
}

std::optional<Size> pngSize(BoundedReader reader) {
  if (!reader.Expect(kPNGSignature) || !reader.Skip(4) || !reader.Expect(kImageHeaderChunk))
    return std::nullopt;
  auto width = reader.BigEndian(4);
  auto height = reader.BigEndian(4);
  if (!width || !height) return std::nullopt;
  return sizeOf(*width, *height);
}

// Qt decodes a GIF's first frame into a picture that holds both the logical screen and
// that frame, so whichever reaches further counts.
std::optional<Size> gifSize(BoundedReader reader) {
  if (!reader.Skip(kGIF89Signature.size())) return std::nullopt;
  auto screenWidth = reader.LittleEndian(2);
  auto screenHeight = reader.LittleEndian(2);
  auto flags = reader.Byte();
  if (!screenWidth || !screenHeight || !flags || !reader.Skip(2)) return std::nullopt;
  int64_t width = *screenWidth, height = *screenHeight;
  if (*flags & kGlobalColourTableFlag && !reader.Skip(3u << ((*flags & kColourTableSizeBits) + 1)))
    return std::nullopt;
  for (;;) {
    auto block = reader.Byte();
    if (!block) return std::nullopt;
    if (*block == kExtensionIntroducer) {
      if (!reader.Skip(1)) return std::nullopt;
      for (auto length = reader.Byte(); length && *length != 0; length = reader.Byte()) {
        if (!reader.Skip(*length)) return std::nullopt;
      }
      continue;
    }
    if (*block != kImageSeparator) break;  // the trailer, or something Qt stops at too
    auto left = reader.LittleEndian(2);
    auto top = reader.LittleEndian(2);
    auto frameWidth = reader.LittleEndian(2);
    auto frameHeight = reader.LittleEndian(2);
    if (!left || !top || !frameWidth || !frameHeight) return std::nullopt;
    width = std::max<int64_t>(width, int64_t{*left} + *frameWidth);
    height = std::max<int64_t>(height, int64_t{*top} + *frameHeight);
    break;
  }
  return sizeOf(width, height);
}

std::optional<Size> bmpSize(BoundedReader reader) {
  if (!reader.Seek(kBMPFileHeaderSize)) return std::nullopt;
  auto headerSize = reader.LittleEndian(4);
  if (!headerSize) return std::nullopt;
  const int width = *headerSize == kCoreHeaderSize ? 2 : 4;
  auto columns = reader.LittleEndian(width);
  auto rows = reader.LittleEndian(width);
  if (!columns || !rows) return std::nullopt;
  if (width == 2) return sizeOf(*columns, *rows);
  // Rows stored from the top are counted negative.
  const int64_t signedRows = static_cast<int32_t>(*rows);
  return sizeOf(static_cast<int32_t>(*columns), std::llabs(signedRows));
}

std::optional<Size> tiffSize(BoundedReader reader) {
  const bool little = reader.Expect(kTIFFLittleSignature);
  if (!little && !reader.Expect(kTIFFBigSignature)) return std::nullopt;
  auto directory = reader.Unsigned(4, little);
  if (!directory || !reader.Seek(*directory)) return std::nullopt;
  auto entries = reader.Unsigned(2, little);
  if (!entries) return std::nullopt;
  std::optional<uint32_t> width, length;
  for (uint32_t i = 0; i < *entries; ++i) {
    const size_t entry = reader.Offset();
    auto tag = reader.Unsigned(2, little);
    auto type = reader.Unsigned(2, little);
    if (!tag || !type || !reader.Skip(4)) return std::nullopt;
    std::optional<uint32_t> value;
    if (*type == kShortType) value = reader.Unsigned(2, little);
    if (*type == kLongType) value = reader.Unsigned(4, little);
    if (*tag == kImageWidthTag) width = value;
    if (*tag == kImageLengthTag) length = value;
    if (!reader.Seek(uint64_t{entry} + kTIFFEntrySize)) return std::nullopt;
  }
  if (!width || !length) return std::nullopt;
  return sizeOf(*width, *length);
}

std::optional<Size> webpSize(BoundedReader reader) {
  if (!reader.Expect(kRIFFSignature) || !reader.Skip(4) || !reader.Expect(kWebPSignature))
    return std::nullopt;
  if (reader.Expect(kLossyChunk)) {
    if (!reader.Skip(4 + 3) || !reader.Expect(kLossyStartCode)) return std::nullopt;
    auto width = reader.LittleEndian(2);
    auto height = reader.LittleEndian(2);
    if (!width || !height) return std::nullopt;
    return sizeOf(*width & kLossySideMask, *height & kLossySideMask);
  }
  if (reader.Expect(kLosslessChunk)) {
    auto signature = reader.Skip(4) ? reader.Byte() : std::nullopt;
    auto bits = reader.LittleEndian(4);
    if (!signature || *signature != kLosslessSignature || !bits) return std::nullopt;
    const uint32_t sideMask = (1u << kLosslessSideBits) - 1;
    return sizeOf((*bits & sideMask) + 1, (*bits >> kLosslessSideBits & sideMask) + 1);
  }
  if (reader.Expect(kExtendedChunk)) {
    if (!reader.Skip(4 + 4)) return std::nullopt;
    auto width = reader.LittleEndian(3);
    auto height = reader.LittleEndian(3);
    if (!width || !height) return std::nullopt;
    return sizeOf(int64_t{*width} + 1, int64_t{*height} + 1);
  }
  return std::nullopt;
}

bool isNetpbmSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Whitespace and comments ("#" to the end of the line), then a decimal number.
std::optional<int64_t> netpbmNumber(std::string_view bytes, size_t& offset) {
  constexpr int64_t kLargest = int64_t{1} << 31;
  while (offset < bytes.size()) {
    if (bytes[offset] == '#') {
      while (offset < bytes.size() && bytes[offset] != '\n' && bytes[offset] != '\r') ++offset;
    } else if (isNetpbmSpace(bytes[offset])) {
      ++offset;
    } else {
      break;
    }
  }
  const size_t start = offset;
  int64_t value = 0;
  for (; offset < bytes.size() && bytes[offset] >= '0' && bytes[offset] <= '9'; ++offset) {
    value = value * 10 + (bytes[offset] - '0');
    if (value > kLargest) return std::nullopt;
  }
  // A number is whole only where a separator follows; at the end of the bytes it may
  // have been cut short.
  if (offset == start || offset >= bytes.size()) return std::nullopt;
  if (!isNetpbmSpace(bytes[offset]) && bytes[offset] != '#') return std::nullopt;
  return value;
}

std::optional<Size> netpbmSize(std::string_view bytes) {
  size_t offset = 2;
  auto width = netpbmNumber(bytes, offset);
  auto height = width ? netpbmNumber(bytes, offset) : std::nullopt;
  if (!width || !height) return std::nullopt;
  return sizeOf(*width, *height);
}

bool startsWith(std::string_view bytes, std::string_view prefix) {
  return bytes.substr(0, prefix.size()) == prefix;
}

}  // namespace

PictureHeader::Format PictureHeader::Identify(std::string_view firstBytes) {
  if (startsWith(firstBytes, kJPEGSignature)) return Format::JPEG;
  if (startsWith(firstBytes, kPNGSignature)) return Format::PNG;
  if (startsWith(firstBytes, kGIF87Signature) || startsWith(firstBytes, kGIF89Signature))
    return Format::GIF;
  if (startsWith(firstBytes, kTIFFLittleSignature) || startsWith(firstBytes, kTIFFBigSignature))
    return Format::TIFF;
  // The RIFF container's form type follows its 4-byte length.
  if (startsWith(firstBytes, kRIFFSignature) && firstBytes.size() >= 8 &&
      startsWith(firstBytes.substr(8), kWebPSignature))
    return Format::WebP;
  if (startsWith(firstBytes, kBMPSignature)) return Format::BMP;
  if (firstBytes.size() >= 3 && firstBytes[0] == 'P' && firstBytes[1] >= '1' &&
      firstBytes[1] <= '6' && isNetpbmSpace(firstBytes[2]))
    return Format::Netpbm;
  return Format::None;
}

std::optional<PictureHeader::Size> PictureHeader::DeclaredSize(Format format,
                                                               std::string_view bytes) {
  const BoundedReader reader(bytes);
  switch (format) {
    case Format::JPEG: return jpegSize(reader);
    case Format::PNG: return pngSize(reader);
    case Format::GIF: return gifSize(reader);
    case Format::BMP: return bmpSize(reader);
    case Format::TIFF: return tiffSize(reader);
    case Format::WebP: return webpSize(reader);
    case Format::Netpbm: return netpbmSize(bytes);
    case Format::None: break;
  }
  return std::nullopt;
}

const char* PictureHeader::ReaderFormat(Format format) {
  switch (format) {
    case Format::JPEG: return "jpeg";
    case Format::PNG: return "png";
    case Format::GIF: return "gif";
    case Format::BMP: return "bmp";
    case Format::TIFF: return "tiff";
    case Format::WebP: return "webp";
    case Format::Netpbm: return "ppm";
    case Format::None: break;
  }
  return "";
}

}  // namespace fw
