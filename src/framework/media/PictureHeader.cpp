#include "framework/media/PictureHeader.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <algorithm>
#include <cmath>
#include <limits>

#include "framework/core/ByteReader.h"
#include "framework/media/JPEGHeader.h"
#include "framework/media/PNGFormat.h"
#include "framework/media/PNGWithoutTexts.h"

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

// GIF blocks.
constexpr uint8_t kGlobalColourTableFlag = 0x80;
constexpr uint8_t kColourTableSizeBits = 0x07;
constexpr uint8_t kExtensionIntroducer = 0x21;
constexpr uint8_t kImageSeparator = 0x2C;

// BMP: where the pixels start, the info header's size that marks the old OS/2 header
// with 16-bit sides, and the compressions whose rows are runs of codes.
constexpr uint64_t kPixelOffsetAt = 10;
constexpr uint64_t kBMPFileHeaderSize = 14;
constexpr uint32_t kCoreHeaderSize = 12;
constexpr uint32_t kUncompressed = 0;
constexpr uint32_t kRunLength8 = 1;
constexpr uint32_t kRunLength4 = 2;
constexpr uint32_t kBitFields = 3;
constexpr uint32_t kAlphaBitFields = 6;
// The escape codes after a run of length 0.
constexpr uint8_t kEndOfLine = 0;
constexpr uint8_t kEndOfBitmap = 1;
constexpr uint8_t kDelta = 2;

using Order = ByteReader::Order;

std::optional<Size> sizeOf(int64_t width, int64_t height) {
  if (width <= 0 || height <= 0) return std::nullopt;
  return Size{width, height};
}

bool isNetpbmSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool skipGIFSubBlocks(ByteReader& reader) {
  for (auto length = reader.U8(); length; length = reader.U8()) {
    if (*length == 0) return true;
    if (!reader.Skip(*length)) return false;
  }
  return false;
}

// Steps over a GIF's header and the blocks before its first image, to that image's
// descriptor; the logical screen's size is handed out.
bool toFirstGIFImage(ByteReader& reader, int64_t& screenWidth, int64_t& screenHeight) {
  if (!reader.Skip(kGIF89Signature.size())) return false;
  auto width = reader.U16LE();
  auto height = reader.U16LE();
  auto flags = reader.U8();
  if (!width || !height || !flags || !reader.Skip(2)) return false;
  screenWidth = *width;
  screenHeight = *height;
  if (*flags & kGlobalColourTableFlag && !reader.Skip(3u << ((*flags & kColourTableSizeBits) + 1)))
    return false;
  for (;;) {
    auto block = reader.U8();
    if (!block) return false;
    if (*block != kExtensionIntroducer) return *block == kImageSeparator;
    if (!reader.Skip(1) || !skipGIFSubBlocks(reader)) return false;
  }
}

// A GIF's frame is bigger than its logical screen only in a damaged file; Qt then clips
// the frame to the screen, and counting whichever reaches further never counts less.
std::optional<Size> gifSize(ByteReader reader) {
  int64_t width = 0, height = 0;
  if (!toFirstGIFImage(reader, width, height)) return std::nullopt;
  auto left = reader.U16LE();
  auto top = reader.U16LE();
  auto frameWidth = reader.U16LE();
  auto frameHeight = reader.U16LE();
  if (!left || !top || !frameWidth || !frameHeight) return std::nullopt;
  width = std::max<int64_t>(width, int64_t{*left} + *frameWidth);
  height = std::max<int64_t>(height, int64_t{*top} + *frameHeight);
  return sizeOf(width, height);
}

// Whether the first image's data runs to its closing empty sub-block: Qt's reader draws
// what it has of a file cut short and leaves the rest of the picture black.
bool gifIsComplete(ByteReader reader) {
  int64_t width = 0, height = 0;
  if (!toFirstGIFImage(reader, width, height) || !reader.Skip(8)) return false;
  auto flags = reader.U8();
  if (!flags) return false;
  if (*flags & kGlobalColourTableFlag && !reader.Skip(3u << ((*flags & kColourTableSizeBits) + 1)))
    return false;
  return reader.Skip(1) && skipGIFSubBlocks(reader);  // the code size, then the data
}

// Whether the pixels run to the last row: Qt's reader, too, leaves the rows a file cut
// short lacks black. Stored rows are whole 32-bit words; run-length rows end with the
// end-of-bitmap code (or with the last row's end-of-line code).
bool bmpIsComplete(ByteReader reader) {
  auto pixels = reader.UnsignedAt(kPixelOffsetAt, 4, Order::Little);
  if (!pixels || !reader.Seek(kBMPFileHeaderSize)) return false;
  auto headerSize = reader.U32LE();
  if (!headerSize) return false;
  const bool core = *headerSize == kCoreHeaderSize;
  const int sideWidth = core ? 2 : 4;
  auto columns = reader.Unsigned(sideWidth, Order::Little);
  auto rows = reader.Unsigned(sideWidth, Order::Little);
  auto planes = reader.U16LE();
  auto bits = reader.U16LE();
  auto compression = core ? std::optional<uint32_t>(kUncompressed) : reader.U32LE();
  if (!columns || !rows || !planes || !bits || !compression) return false;
  const int64_t width = core ? int64_t{*columns} : std::llabs(int64_t{static_cast<int32_t>(*columns)});
  const int64_t height = core ? int64_t{*rows} : std::llabs(int64_t{static_cast<int32_t>(*rows)});
  if (*compression == kUncompressed || *compression == kBitFields || *compression == kAlphaBitFields) {
    const int64_t rowBytes = (width * *bits + 31) / 32 * 4;
    return reader.Fits(*pixels, static_cast<uint64_t>(rowBytes) * static_cast<uint64_t>(height));
  }
  if (*compression != kRunLength8 && *compression != kRunLength4) return true;  // Qt refuses these
  if (!reader.Seek(*pixels)) return false;
  int64_t linesEnded = 0;
  for (;;) {
    auto count = reader.U8();
    auto value = reader.U8();
    if (!count || !value) return false;
    if (*count != 0) continue;
    if (*value == kEndOfBitmap) return true;
    if (*value == kEndOfLine) {
      if (++linesEnded >= height) return true;
    } else if (*value == kDelta) {
      if (!reader.Skip(2)) return false;
    } else {
      const uint64_t bytes = *compression == kRunLength8 ? *value : (*value + 1u) / 2;
      if (!reader.Skip(bytes + (bytes & 1))) return false;  // padded to whole words
    }
  }
}

// Qt's reader for the format, as the decode makes it, asked for the size and layout its
// header read gives: the decoder's own reading of the header, not a walk of ours beside it.
struct DecoderView {
  Size Declared;
  QImage::Format Decoded = QImage::Format_Invalid;
};

std::optional<DecoderView> decoderView(Format format, std::string_view bytes) {
  const auto input = PictureHeader::ReaderInput(format, bytes);
  if (!input) return std::nullopt;
  QImageReader reader(input.get(), PictureHeader::ReaderFormat(format));
  const QSize size = reader.size();
  auto declared = sizeOf(size.width(), size.height());
  if (!declared) return std::nullopt;
  return DecoderView{*declared, reader.imageFormat()};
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
  if (format == Format::None) return std::nullopt;
  if (format == Format::JPEG) {
    const auto header = JPEGHeader::Read(bytes);
    if (!header) return std::nullopt;
    return Size{header->Width, header->Height};
  }
  const auto view = decoderView(format, bytes);
  if (!view) return std::nullopt;
  if (format != Format::GIF) return view->Declared;
  const auto walked = gifSize(ByteReader(bytes));
  if (!walked) return std::nullopt;
  return Size{std::max(walked->Width, view->Declared.Width), std::max(walked->Height, view->Declared.Height)};
}

bool PictureHeader::IsComplete(Format format, std::string_view bytes) {
  switch (format) {
    case Format::JPEG: return JPEGHeader::IsComplete(bytes);
    case Format::GIF: return gifIsComplete(ByteReader(bytes));
    case Format::BMP: return bmpIsComplete(ByteReader(bytes));
    // Their decoders refuse a file cut short themselves.
    case Format::PNG:
    case Format::TIFF:
    case Format::WebP:
    case Format::Netpbm: return true;
    case Format::None: break;
  }
  return false;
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

// Qt's JPEG reader decodes to 32 bits a pixel (a grey file to 8).
constexpr int64_t kDecodedBytesPerPixel = 4;
// What a layout Qt's reader does not name in advance takes: its widest, four 32-bit floats.
constexpr int64_t kWidestBytesPerPixel = 16;
// The copy of the picture that follows the decode: the conversion to the one layout the
// pictures are kept in, or Qt's resampling of a reduced JPEG to the size asked for.
constexpr int64_t kCopyBytesPerPixel = 4;
// libwebp decodes an alpha plane of its own beside the picture, and Qt's reader lays an
// animation's frame onto a picture of the canvas.
constexpr int64_t kWebPExtraBytesPerPixel = 1 + 4;
// A PNG reduced while read holds a few rows of its full width: two raw rows of up to
// 8 bytes a pixel, one of 4, and sums of 3 x 8 bytes for every box, counted per pixel.
constexpr int64_t kPNGRowBytesPerPixel = 2 * 8 + 4 + 24;
// zlib's state and window while the rows are inflated.
constexpr int64_t kInflateBytes = int64_t{64} << 10;

int64_t decodedBytesPerPixel(Format format, QImage::Format decoded) {
  if (decoded == QImage::Format_Invalid) {
    // Qt's WebP and GIF readers name no layout before the decode; both decode to 32 bits.
    return format == Format::WebP || format == Format::GIF ? kDecodedBytesPerPixel : kWidestBytesPerPixel;
  }
  return std::max<int64_t>(1, (QImage::toPixelFormat(decoded).bitsPerPixel() + 7) / 8);
}

}  // namespace

std::optional<int64_t> PictureHeader::DecodeMemory(Format format, std::string_view bytes,
                                                   std::optional<Size> reduced) {
  const int64_t fileBytes = static_cast<int64_t>(bytes.size());
  if (format == Format::JPEG) {
    const auto header = JPEGHeader::Read(bytes);
    if (!header) return std::nullopt;
    const Size output = reduced.value_or(Size{header->Width, header->Height});
    const int64_t picture = saturatedProduct(output.Pixels(), kDecodedBytesPerPixel + kCopyBytesPerPixel);
    return saturatedSum(fileBytes, saturatedSum(picture, header->CoefficientBytes));
  }
  if (format == Format::None) return std::nullopt;
  const auto view = decoderView(format, bytes);
  if (!view) return std::nullopt;
  const auto declared = format == Format::GIF ? DeclaredSize(format, bytes) : view->Declared;
  if (!declared) return std::nullopt;
  if (format == Format::PNG && reduced) {
    // Read row by row: libpng's rows (raw, up to 8 bytes a pixel, and the one before for
    // its filters), the row made 32-bit and the sums of the boxes, then the small picture
    // and the fit's copy of it.
    const int64_t rows = saturatedSum(saturatedProduct(declared->Width, kPNGRowBytesPerPixel), kInflateBytes);
    const int64_t picture = saturatedProduct(reduced->Pixels(), kDecodedBytesPerPixel + kCopyBytesPerPixel);
    return saturatedSum(fileBytes, saturatedSum(rows, picture));
  }
  int64_t perPixel = decodedBytesPerPixel(format, view->Decoded) + kCopyBytesPerPixel;
  if (format == Format::WebP) perPixel += kWebPExtraBytesPerPixel;
  // libtiff reads a strip of the file's bytes into a buffer of its own.
  const int64_t bytesHeld = format == Format::TIFF ? saturatedProduct(fileBytes, 2) : fileBytes;
  return saturatedSum(bytesHeld, saturatedProduct(declared->Pixels(), perPixel));
}

std::unique_ptr<QIODevice> PictureHeader::ReaderInput(Format format, std::string_view bytes) {
  if (format == Format::PNG) return PNGWithoutTexts::Open(bytes);
  auto buffer = std::make_unique<QBuffer>();
  buffer->setData(QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size())));
  buffer->open(QIODevice::ReadOnly);
  return buffer;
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
