#include "framework/media/PictureHeader.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <cstdlib>

#include "framework/core/ByteReader.h"
#include "framework/media/PNGFormat.h"

namespace fw {

namespace {

using Format = PictureHeader::Format;
using Size = PictureHeader::Size;

constexpr std::string_view kJPEGSignature("\xFF\xD8\xFF", 3);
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
constexpr uint16_t kBitsPerSampleTag = 258;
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

using Order = ByteReader::Order;

std::optional<Size> sizeOf(int64_t width, int64_t height) {
  if (width <= 0 || height <= 0) return std::nullopt;
  return Size{width, height};
}

bool isFrameMarker(uint8_t marker) {
  return marker >= kFirstFrame && marker <= kLastFrame && marker != kHuffmanTables &&
         marker != kArithmeticExtension && marker != kArithmeticConditioning;
}

// What a JPEG's frame header and first scan header tell about its decoding.
struct JPEGFrame {
  Size Declared;
  int64_t Components = 0;
  int64_t MostHorizontalSampling = 1;
  int64_t MostVerticalSampling = 1;
  // Progressive, or sequential with components in separate scans: libjpeg then keeps the
  // coefficients of the whole image until the last scan, whatever scale it outputs at.
  bool MultiScan = false;
};

bool isProgressiveFrame(uint8_t marker) {
  return marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
}

// The segments before the frame header are skipped by their lengths. With `scan`, the
// segments after it too, up to the first scan header; a file cut before that counts as
// nothing.
std::optional<JPEGFrame> jpegFrame(ByteReader reader, bool scan) {
  if (!reader.Skip(2)) return std::nullopt;
  std::optional<JPEGFrame> frame;
  for (;;) {
    auto start = reader.U8();
    if (!start || *start != kMarkerStart) return std::nullopt;
    auto marker = reader.U8();
    while (marker && *marker == kMarkerStart) marker = reader.U8();  // fill bytes
    if (!marker) return std::nullopt;
    if (*marker == kTemporary || (*marker >= kFirstRestart && *marker <= kLastRestart)) continue;
    auto length = reader.U16BE();
    if (*marker == kStartOfScan) {
      if (!frame || !length) return std::nullopt;  // a scan before any frame
      auto components = reader.U8();
      if (!components) return std::nullopt;
      if (*components < frame->Components) frame->MultiScan = true;
      return frame;
    }
    if (!length || *length < 2) return std::nullopt;
    const uint64_t next = reader.Position() + *length - 2;
    if (isFrameMarker(*marker) && !frame) {
      auto precision = reader.U8();
      auto height = reader.U16BE();
      auto width = reader.U16BE();
      if (!precision || !height || !width) return std::nullopt;
      auto size = sizeOf(*width, *height);
      if (!size) return std::nullopt;
      frame = JPEGFrame{*size};
      frame->MultiScan = isProgressiveFrame(*marker);
      if (!scan) return frame;
      auto components = reader.U8();
      if (!components) return std::nullopt;
      frame->Components = *components;
      for (uint32_t i = 0; i < *components; ++i) {
        auto sampling = reader.Skip(1) ? reader.U8() : std::nullopt;
        if (!sampling || !reader.Skip(1)) return std::nullopt;
        frame->MostHorizontalSampling = std::max<int64_t>(frame->MostHorizontalSampling, *sampling >> 4);
        frame->MostVerticalSampling = std::max<int64_t>(frame->MostVerticalSampling, *sampling & 0x0F);
      }
    }
    if (!reader.Seek(next)) return std::nullopt;
  }
}

std::optional<Size> jpegSize(ByteReader reader) {
  auto frame = jpegFrame(reader, false);
  if (!frame) return std::nullopt;
  return frame->Declared;
}

std::optional<Size> pngSize(ByteReader reader) {
  if (!reader.Expect(png::kSignature) || !reader.Skip(4) || !reader.Expect(png::kImageHeader))
    return std::nullopt;
  auto width = reader.U32BE();
  auto height = reader.U32BE();
  if (!width || !height) return std::nullopt;
  return sizeOf(*width, *height);
}

// Qt decodes a GIF's first frame into a picture that holds both the logical screen and
// that frame, so whichever reaches further counts.
std::optional<Size> gifSize(ByteReader reader) {
  if (!reader.Skip(kGIF89Signature.size())) return std::nullopt;
  auto screenWidth = reader.U16LE();
  auto screenHeight = reader.U16LE();
  auto flags = reader.U8();
  if (!screenWidth || !screenHeight || !flags || !reader.Skip(2)) return std::nullopt;
  int64_t width = *screenWidth, height = *screenHeight;
  if (*flags & kGlobalColourTableFlag && !reader.Skip(3u << ((*flags & kColourTableSizeBits) + 1)))
    return std::nullopt;
  for (;;) {
    auto block = reader.U8();
    if (!block) return std::nullopt;
    if (*block == kExtensionIntroducer) {
      if (!reader.Skip(1)) return std::nullopt;
      for (auto length = reader.U8(); length && *length != 0; length = reader.U8()) {
        if (!reader.Skip(*length)) return std::nullopt;
      }
      continue;
    }
    if (*block != kImageSeparator) break;  // the trailer, or something Qt stops at too
    auto left = reader.U16LE();
    auto top = reader.U16LE();
    auto frameWidth = reader.U16LE();
    auto frameHeight = reader.U16LE();
    if (!left || !top || !frameWidth || !frameHeight) return std::nullopt;
    width = std::max<int64_t>(width, int64_t{*left} + *frameWidth);
    height = std::max<int64_t>(height, int64_t{*top} + *frameHeight);
    break;
  }
  return sizeOf(width, height);
}

std::optional<Size> bmpSize(ByteReader reader) {
  if (!reader.Seek(kBMPFileHeaderSize)) return std::nullopt;
  auto headerSize = reader.U32LE();
  if (!headerSize) return std::nullopt;
  const int width = *headerSize == kCoreHeaderSize ? 2 : 4;
  auto columns = reader.Unsigned(width, Order::Little);
  auto rows = reader.Unsigned(width, Order::Little);
  if (!columns || !rows) return std::nullopt;
  if (width == 2) return sizeOf(*columns, *rows);
  // Rows stored from the top are counted negative.
  const int64_t signedRows = static_cast<int32_t>(*rows);
  return sizeOf(static_cast<int32_t>(*columns), std::llabs(signedRows));
}

struct TIFFDirectory {
  std::optional<uint32_t> Width, Length;
  // The bits of the first sample.
  uint32_t BitsPerSample = 8;
};

std::optional<TIFFDirectory> tiffDirectory(ByteReader reader) {
  const bool little = reader.Expect(kTIFFLittleSignature);
  if (!little && !reader.Expect(kTIFFBigSignature)) return std::nullopt;
  const Order order = little ? Order::Little : Order::Big;
  auto directory = reader.Unsigned(4, order);
  if (!directory || !reader.Seek(*directory)) return std::nullopt;
  auto entries = reader.Unsigned(2, order);
  if (!entries) return std::nullopt;
  TIFFDirectory found;
  for (uint32_t i = 0; i < *entries; ++i) {
    const uint64_t entry = reader.Position();
    auto tag = reader.Unsigned(2, order);
    auto type = reader.Unsigned(2, order);
    auto count = reader.Unsigned(4, order);
    if (!tag || !type || !count) return std::nullopt;
    std::optional<uint32_t> value;
    if (*type == kShortType) value = reader.Unsigned(2, order);
    if (*type == kLongType) value = reader.Unsigned(4, order);
    if (*tag == kImageWidthTag) found.Width = value;
    if (*tag == kImageLengthTag) found.Length = value;
    if (*tag == kBitsPerSampleTag && *type == kShortType) {
      // Up to two samples' bits lie in the entry itself, more where it points.
      std::optional<uint32_t> bits = value;
      if (*count > 2) {
        ByteReader at = reader;
        auto where = at.Seek(entry + 8) ? at.Unsigned(4, order) : std::nullopt;
        bits = where && at.Seek(*where) ? at.Unsigned(2, order) : std::nullopt;
      }
      if (bits) found.BitsPerSample = *bits;
    }
    if (!reader.Seek(entry + kTIFFEntrySize)) return std::nullopt;
  }
  if (!found.Width || !found.Length) return std::nullopt;
  return found;
}

std::optional<Size> tiffSize(ByteReader reader) {
  auto directory = tiffDirectory(reader);
  if (!directory) return std::nullopt;
  return sizeOf(*directory->Width, *directory->Length);
}

std::optional<Size> webpSize(ByteReader reader) {
  if (!reader.Expect(kRIFFSignature) || !reader.Skip(4) || !reader.Expect(kWebPSignature))
    return std::nullopt;
  if (reader.Expect(kLossyChunk)) {
    if (!reader.Skip(4 + 3) || !reader.Expect(kLossyStartCode)) return std::nullopt;
    auto width = reader.U16LE();
    auto height = reader.U16LE();
    if (!width || !height) return std::nullopt;
    return sizeOf(*width & kLossySideMask, *height & kLossySideMask);
  }
  if (reader.Expect(kLosslessChunk)) {
    auto signature = reader.Skip(4) ? reader.U8() : std::nullopt;
    auto bits = reader.U32LE();
    if (!signature || *signature != kLosslessSignature || !bits) return std::nullopt;
    const uint32_t sideMask = (1u << kLosslessSideBits) - 1;
    return sizeOf((*bits & sideMask) + 1, (*bits >> kLosslessSideBits & sideMask) + 1);
  }
  if (reader.Expect(kExtendedChunk)) {
    if (!reader.Skip(4 + 4)) return std::nullopt;
    auto width = reader.Unsigned(3, Order::Little);
    auto height = reader.Unsigned(3, Order::Little);
    if (!width || !height) return std::nullopt;
    return sizeOf(int64_t{*width} + 1, int64_t{*height} + 1);
  }
  return std::nullopt;
}

bool isNetpbmSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Whitespace and comments ("#" to the end of the line), then a decimal number.
std::optional<int64_t> netpbmNumber(ByteReader& reader) {
  constexpr int64_t kLargest = int64_t{1} << 31;
  while (const auto next = reader.Peek()) {
    if (*next == '#') {
      for (auto c = reader.Peek(); c && *c != '\n' && *c != '\r'; c = reader.Peek()) reader.Skip(1);
    } else if (isNetpbmSpace(static_cast<char>(*next))) {
      reader.Skip(1);
    } else {
      break;
    }
  }
  const uint64_t start = reader.Position();
  int64_t value = 0;
  for (auto digit = reader.Peek(); digit && *digit >= '0' && *digit <= '9'; digit = reader.Peek()) {
    value = value * 10 + (*digit - '0');
    if (value > kLargest) return std::nullopt;
    reader.Skip(1);
  }
  // A number is whole only where a separator follows; at the end of the bytes it may
  // have been cut short.
  const auto separator = reader.Peek();
  if (reader.Position() == start || !separator) return std::nullopt;
  if (!isNetpbmSpace(static_cast<char>(*separator)) && *separator != '#') return std::nullopt;
  return value;
}

std::optional<Size> netpbmSize(ByteReader reader) {
  if (!reader.Seek(2)) return std::nullopt;
  auto width = netpbmNumber(reader);
  auto height = width ? netpbmNumber(reader) : std::nullopt;
  if (!width || !height) return std::nullopt;
  return sizeOf(*width, *height);
}

bool startsWith(std::string_view bytes, std::string_view prefix) {
  return bytes.substr(0, prefix.size()) == prefix;
}

}  // namespace

PictureHeader::Format PictureHeader::Identify(std::string_view firstBytes) {
  if (startsWith(firstBytes, kJPEGSignature)) return Format::JPEG;
  if (startsWith(firstBytes, png::kSignature)) return Format::PNG;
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
  const ByteReader reader(bytes);
  switch (format) {
    case Format::JPEG: return jpegSize(reader);
    case Format::PNG: return pngSize(reader);
    case Format::GIF: return gifSize(reader);
    case Format::BMP: return bmpSize(reader);
    case Format::TIFF: return tiffSize(reader);
    case Format::WebP: return webpSize(reader);
    case Format::Netpbm: return netpbmSize(reader);
    case Format::None: break;
  }
  return std::nullopt;
}

namespace {

constexpr int64_t kMostBytes = std::numeric_limits<int64_t>::max();

int64_t saturatedProduct(int64_t a, int64_t b) {
  int64_t product = 0;
  return __builtin_mul_overflow(a, b, &product) ? kMostBytes : product;
}

int64_t saturatedSum(int64_t a, int64_t b) {
  int64_t sum = 0;
  return __builtin_add_overflow(a, b, &sum) ? kMostBytes : sum;
}

int64_t roundedUp(int64_t value, int64_t step) {
  return saturatedProduct((value + step - 1) / step, step);
}

// Qt's readers decode to 32 bits a pixel, and to 64 where the file has 16-bit samples.
constexpr int64_t kDecodedBytesPerPixel = 4;
constexpr int64_t kDeepDecodedBytesPerPixel = 8;
// The copy of the picture that follows the decode: the conversion to the one layout the
// pictures are kept in, or Qt's resampling of a reduced JPEG to the size asked for.
constexpr int64_t kCopyBytesPerPixel = 4;
// A PNG reduced while read holds a few rows of its full width: two raw rows of up to
// 8 bytes a pixel, one of 4, and sums of 3 x 8 bytes for every box, counted per pixel.
constexpr int64_t kPNGRowBytesPerPixel = 2 * 8 + 4 + 24;
// zlib's state and window while the rows are inflated.
constexpr int64_t kInflateBytes = int64_t{64} << 10;
// libjpeg keeps 64 coefficients of 2 bytes for every 8 x 8 block of each component.
constexpr int64_t kCoefficientBytesPerSample = 2;
constexpr int64_t kBlockSide = 8;
constexpr int64_t kMostJPEGComponents = 10;
constexpr uint8_t kDeepBits = 16;

bool isDeep(PictureHeader::Format format, std::string_view bytes) {
  ByteReader reader(bytes);
  if (format == PictureHeader::Format::PNG) {
    if (!reader.Seek(png::kSignature.size() + png::kChunkHead + png::kBitDepthAt)) return false;
    auto depth = reader.U8();
    return depth && *depth == kDeepBits;
  }
  if (format == PictureHeader::Format::TIFF) {
    auto directory = tiffDirectory(reader);
    return directory && directory->BitsPerSample == kDeepBits;
  }
  return false;
}

}  // namespace

std::optional<int64_t> PictureHeader::DecodeMemory(Format format, std::string_view bytes,
                                                   std::optional<Size> reduced) {
  const auto declared = DeclaredSize(format, bytes);
  if (!declared) return std::nullopt;
  int64_t memory = static_cast<int64_t>(bytes.size());
  if (format == Format::PNG && reduced) {
    // Read row by row: libpng's rows (raw, up to 8 bytes a pixel, and the one before for
    // its filters), the row made 32-bit and the sums of the boxes, then the small picture
    // and the fit's copy of it.
    const int64_t rows = saturatedSum(saturatedProduct(declared->Width, kPNGRowBytesPerPixel), kInflateBytes);
    const int64_t picture = saturatedProduct(reduced->Pixels(), kDecodedBytesPerPixel + kCopyBytesPerPixel);
    return saturatedSum(memory, saturatedSum(rows, picture));
  }
  if (format != Format::JPEG) {
    const int64_t perPixel =
        (isDeep(format, bytes) ? kDeepDecodedBytesPerPixel : kDecodedBytesPerPixel) + kCopyBytesPerPixel;
    return saturatedSum(memory, saturatedProduct(declared->Pixels(), perPixel));
  }
  const Size output = reduced.value_or(*declared);
  memory = saturatedSum(
      memory, saturatedProduct(output.Pixels(), kDecodedBytesPerPixel + kCopyBytesPerPixel));
  // A frame or scan header out of shape tells nothing of the scans: counted as the most
  // components in separate scans libjpeg takes.
  const auto frame = jpegFrame(ByteReader(bytes), true);
  if (!frame || frame->MultiScan) {
    const JPEGFrame counted = frame.value_or(JPEGFrame{*declared, kMostJPEGComponents});
    // Every component counted at full size, in whole blocks of the largest sampling.
    const int64_t width = roundedUp(declared->Width, kBlockSide * counted.MostHorizontalSampling);
    const int64_t height = roundedUp(declared->Height, kBlockSide * counted.MostVerticalSampling);
    const int64_t coefficients = saturatedProduct(
        saturatedProduct(width, height),
        saturatedProduct(counted.Components, kCoefficientBytesPerSample));
    memory = saturatedSum(memory, coefficients);
  }
  return memory;
}

PictureHeader::Size PictureHeader::JPEGReducedSize(Size declared, Size wanted) {
  if (declared.Pixels() == 0 || wanted.Pixels() == 0) return declared;
  // As Qt's reader picks libjpeg's scale: the eighths that cover the smaller reduction.
  const double reduction =
      std::min(static_cast<double>(declared.Width) / static_cast<double>(wanted.Width),
               static_cast<double>(declared.Height) / static_cast<double>(wanted.Height));
  const int64_t eighths = std::clamp<int64_t>(static_cast<int64_t>(std::ceil(8.0 / reduction)), 1, 8);
  return Size{(declared.Width * eighths + 7) / 8, (declared.Height * eighths + 7) / 8};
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
