#include "framework/media/PictureHeader.h"

#include <gtest/gtest.h>

#include <QImage>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "framework/media/EncodedPictures.h"
#include "framework/media/TrickPictures.h"

namespace {

using fw::PictureHeader;
using Format = PictureHeader::Format;

QImage picture(bool alpha) {
  QImage image(37, 23, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  image.fill(alpha ? qRgba(10, 200, 30, 128) : qRgb(10, 200, 30));
  return image;
}

struct HeaderCase {
  const char* name;
  Format format;
  std::string bytes;
};

void PrintTo(const HeaderCase& c, std::ostream* out) { *out << c.name; }

class PictureHeaderOf : public testing::TestWithParam<HeaderCase> {};

TEST_P(PictureHeaderOf, TellsTheFormatAndTheDeclaredSize) {
  const HeaderCase& c = GetParam();
  EXPECT_EQ(PictureHeader::Identify(c.bytes.substr(0, PictureHeader::kIdentifyBytes)), c.format);
  const auto size = PictureHeader::DeclaredSize(c.format, c.bytes);
  ASSERT_TRUE(size.has_value());
  EXPECT_EQ(size->Width, 37);
  EXPECT_EQ(size->Height, 23);
}

// Every shorter piece of the file stops at its end: no read beyond it, and no size made
// up from missing bytes.
TEST_P(PictureHeaderOf, APieceCutShortAnswersNoSizeOrTheRightOne) {
  const HeaderCase& c = GetParam();
  for (size_t length = 0; length < c.bytes.size(); ++length) {
    const std::string piece = c.bytes.substr(0, length);
    const auto size = PictureHeader::DeclaredSize(c.format, piece);
    if (size) {
      EXPECT_EQ(size->Width, 37) << length;
      EXPECT_EQ(size->Height, 23) << length;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, PictureHeaderOf,
    testing::Values(HeaderCase{"JPEG", Format::JPEG, encodedpictures::Encoded(picture(false), "jpeg")},
                    HeaderCase{"PNG", Format::PNG, encodedpictures::Encoded(picture(false), "png")},
                    HeaderCase{"BMP", Format::BMP, encodedpictures::Encoded(picture(false), "bmp")},
                    HeaderCase{"TIFF", Format::TIFF, encodedpictures::Encoded(picture(false), "tiff")},
                    HeaderCase{"WebPLossy", Format::WebP, encodedpictures::Encoded(picture(false), "webp", 80)},
                    HeaderCase{"WebPLossless", Format::WebP, encodedpictures::Encoded(picture(false), "webp", 100)},
                    HeaderCase{"WebPWithAlpha", Format::WebP, encodedpictures::Encoded(picture(true), "webp", 80)},
                    HeaderCase{"Netpbm", Format::Netpbm, encodedpictures::Encoded(picture(false), "ppm")},
                    HeaderCase{"NetpbmWithComment", Format::Netpbm, "P3\n# made by hand\n37 23\n255\n"}),
    [](const testing::TestParamInfo<HeaderCase>& info) { return std::string(info.param.name); });

TEST(PictureHeader, AnythingElseIsNoPicture) {
  for (const std::string& bytes : {std::string("no picture"), std::string(), std::string("P7 1 1"),
                                  std::string("RIFF\x10\0\0\0WAVE", 12), std::string("\xFF\xD8", 2),
                                  // A RIFF file cut before its form type (found by fuzzing).
                                  std::string("RIFF\xff\xff\x1f", 7), std::string("RIFF\0\0\0\0WE", 10)})
    EXPECT_EQ(PictureHeader::Identify(bytes), Format::None) << bytes;
}

// The header of a JPEG up to its first scan header: a frame of `components`, the first
// with `sampling` (horizontal in the high half), the others 1 x 1, and a scan of the first
// `scanned` of them.
std::string jpegHeader(uint8_t frame, int width, int height, int components, uint8_t sampling,
                       int scanned) {
  auto two = [](int value) { return std::string{static_cast<char>(value >> 8), static_cast<char>(value & 0xFF)}; };
  std::string bytes("\xFF\xD8\xFF", 3);
  bytes += static_cast<char>(frame);
  bytes += two(8 + 3 * components) + '\x08' + two(height) + two(width) + static_cast<char>(components);
  for (int i = 0; i < components; ++i)
    bytes += std::string{static_cast<char>(i + 1), static_cast<char>(i == 0 ? sampling : 0x11), '\0'};
  bytes += std::string("\xFF\xDA", 2) + two(6 + 2 * scanned) + static_cast<char>(scanned);
  for (int i = 0; i < scanned; ++i) bytes += std::string{static_cast<char>(i + 1), '\0'};
  return bytes + std::string("\x00\x3F\x00", 3);
}

QImage deepPicture() {
  QImage image(37, 23, QImage::Format_RGBA64);
  image.fill(QColor(10, 200, 30));
  return image;
}

struct MemoryCase {
  const char* name;
  Format format;
  std::function<std::string()> bytes;
  std::optional<PictureHeader::Size> reduced;
  // Besides the file's own bytes.
  int64_t memory;
  // How often the file's bytes are held: libtiff reads them into a buffer of its own.
  int64_t fileCopies = 1;
};

void PrintTo(const MemoryCase& c, std::ostream* out) { *out << c.name; }

class PictureDecodeMemory : public testing::TestWithParam<MemoryCase> {};

TEST_P(PictureDecodeMemory, CountsThePictureItsCopyAndTheCoefficientsLibjpegKeeps) {
  const MemoryCase& c = GetParam();
  const std::string bytes = c.bytes();
  EXPECT_EQ(PictureHeader::DecodeMemory(c.format, bytes, c.reduced),
            static_cast<int64_t>(bytes.size()) * c.fileCopies + c.memory);
}

constexpr uint8_t kBaseline = 0xC0;
constexpr uint8_t kProgressive = 0xC2;

INSTANTIATE_TEST_SUITE_P(
    Headers, PictureDecodeMemory,
    testing::Values(
        // 4 bytes a pixel decoded, 4 more for its copy.
        MemoryCase{"PNG", Format::PNG, [] { return encodedpictures::Encoded(picture(false), "png"); }, {}, 37 * 23 * 8},
        MemoryCase{"TIFF", Format::TIFF, [] { return encodedpictures::Encoded(picture(false), "tiff"); }, {},
                   37 * 23 * 8, 2},
        MemoryCase{"GIF", Format::GIF, [] { return trickpictures::GIF(16, 32); }, {}, 16 * 32 * 8},
        // 16 bits a sample decode to 8 bytes a pixel.
        MemoryCase{"DeepPNG", Format::PNG, [] { return encodedpictures::Encoded(deepPicture(), "png"); }, {},
                   37 * 23 * 12},
        // Reduced while its rows are read: a few rows of its full width (44 bytes a pixel
        // and zlib's 64 KiB) and the small picture with its copy.
        MemoryCase{"ReducedPNG", Format::PNG, [] { return encodedpictures::Encoded(deepPicture(), "png"); },
                   PictureHeader::Size{10, 6}, 37 * 44 + 65536 + 10 * 6 * 8},
        MemoryCase{"DeepTIFF", Format::TIFF, [] { return encodedpictures::Encoded(deepPicture(), "tiff"); }, {},
                   37 * 23 * 12, 2},
        // Qt decodes float samples to four floats a pixel.
        MemoryCase{"FloatTIFF", Format::TIFF, [] { return trickpictures::FloatTIFF(37, 23); }, {}, 37 * 23 * 20, 2},
        // libwebp's alpha plane and the canvas an animation's frames are laid onto.
        MemoryCase{"WebP", Format::WebP, [] { return encodedpictures::Encoded(picture(true), "webp", 80); }, {},
                   37 * 23 * 13},
        MemoryCase{"BaselineJPEG", Format::JPEG, [] { return jpegHeader(kBaseline, 4000, 3000, 3, 0x22, 3); }, {},
                   int64_t{4000} * 3000 * 8},
        // Decoded at an eighth, libjpeg keeps no more than that.
        MemoryCase{"ReducedBaselineJPEG", Format::JPEG, [] { return jpegHeader(kBaseline, 4000, 3000, 3, 0x22, 3); },
                   PictureHeader::Size{500, 375}, 500 * 375 * 8},
        // The whole image's coefficients, 128 bytes a block: the first component's in
        // blocks of 16 x 16, the others' at half its sides.
        MemoryCase{"ReducedProgressiveJPEG", Format::JPEG,
                   [] { return jpegHeader(kProgressive, 16384, 16384, 3, 0x22, 3); },
                   PictureHeader::Size{2048, 2048}, int64_t{2048} * 2048 * 8 + int64_t{16384} * 16384 * 3},
        // 126 x 125 blocks of the first component (its width rounded up to its sampling of
        // 2), 63 x 125 of each other.
        MemoryCase{"ProgressiveJPEGOfOddSides", Format::JPEG,
                   [] { return jpegHeader(kProgressive, 1001, 999, 3, 0x21, 3); },
                   {}, int64_t{1001} * 999 * 8 + (126 * 125 + 2 * 63 * 125) * 128},
        MemoryCase{"GreyProgressiveJPEG", Format::JPEG, [] { return jpegHeader(kProgressive, 1001, 999, 1, 0x11, 1); },
                   {}, int64_t{1001} * 999 * 8 + 126 * 125 * 128},
        // Sequential, but its components in scans of their own.
        MemoryCase{"MultiScanJPEG", Format::JPEG, [] { return jpegHeader(kBaseline, 800, 600, 3, 0x11, 1); },
                   PictureHeader::Size{100, 75}, 100 * 75 * 8 + 800 * 600 * 3 * 2}),
    [](const testing::TestParamInfo<MemoryCase>& info) { return std::string(info.param.name); });

// libjpeg reads the header up to the first scan's: without one it tells nothing of the
// scans, and the file is no picture.
TEST(PictureDecodeMemory, AJPEGCutBeforeItsScanHeaderHasNone) {
  const std::string header = jpegHeader(kBaseline, 800, 600, 3, 0x11, 3);
  const std::string cut = header.substr(0, header.find("\xFF\xDA"));
  EXPECT_EQ(PictureHeader::DeclaredSize(Format::JPEG, cut), std::nullopt);
  EXPECT_EQ(PictureHeader::DecodeMemory(Format::JPEG, cut), std::nullopt);
}

// Sides whose product overflows 64 bits: libpng refuses them (and its limits), so the
// decode is never estimated, let alone started.
TEST(PictureDecodeMemory, SidesTheDecoderRefusesGiveNoEstimate) {
  const std::string png("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR\x7F\xFF\xFF\xFF\x7F\xFF\xFF\xFF\x10\x06\0\0\0", 29);
  EXPECT_EQ(PictureHeader::DecodeMemory(Format::PNG, png), std::nullopt);
  EXPECT_EQ(PictureHeader::DecodeMemory(Format::PNG, png.substr(0, 20)), std::nullopt);
}

struct ReducedCase {
  int64_t width, height, wantedWidth, wantedHeight, reducedWidth, reducedHeight;
};

// libjpeg's output covers what was asked for in eighths of the picture, rounded up.
TEST(PictureDecodeMemory, AReducedJPEGIsOutputAtTheEighthsThatCoverTheSizeAsked) {
  for (const ReducedCase& c : {ReducedCase{4000, 3000, 500, 375, 500, 375}, ReducedCase{4001, 3001, 500, 375, 501, 376},
                               ReducedCase{900, 600, 500, 333, 563, 375},
                               ReducedCase{16384, 16384, 500, 500, 2048, 2048},
                               ReducedCase{8000, 500, 500, 31, 1000, 63}}) {
    const auto reduced = PictureHeader::JPEGReducedSize({c.width, c.height}, {c.wantedWidth, c.wantedHeight});
    EXPECT_EQ(reduced.Width, c.reducedWidth) << c.width << " x " << c.height;
    EXPECT_EQ(reduced.Height, c.reducedHeight) << c.width << " x " << c.height;
  }
}

}  // namespace
