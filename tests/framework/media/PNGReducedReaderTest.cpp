/*
 * Builds PNGs of each colour type and bit depth with libpng, each split into four quarters of
 * distinct colours. It then checks that a picture opened reduced to fit a box, once smoothly
 * scaled to the fit, matches the whole decode scaled the same way. pngOf packs the samples that
 * sampleOf and quarterOf choose, and writePNG hands them to libpng. The bytes go to a file that
 * Picture::Open and Picture::OpenToFit both read. Damaged files built with chunk and withImageData
 * must give no picture, and direct calls check PNGReducedReader's factor, its reduced size and
 * which files Suits accepts.
 */
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <QImage>
#include <QSize>
#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "framework/core/FolderItem.h"
#include "framework/media/EncodedPictures.h"
#include "framework/media/PNGReducedReader.h"
#include "framework/media/Picture.h"
#include "framework/media/SmoothScaler.h"
#include "support/TemporaryDirectory.h"

namespace {

using fw::FolderItem;
using fw::Picture;
using fw::PNGReducedReader;

// A PNG of one colour type and bit depth, in four quarters of distinct colours and
// transparencies, written by libpng so that every kind the format has can be made.
struct PNGCase {
  // Printed for a failing case and used as the instantiated test's name suffix.
  const char* name;
  int colourType;
  int bitDepth;
  // A transparent colour (tRNS): the bottom right quarter's for grey and RGB, partial
  // transparency of every palette entry.
  bool transparentColour;
  // Qt's reader mixes up the channels of 16-bit RGB with a transparent colour (its picture
  // shows the blue of a red quarter); there the reduced read is held to the true colours.
  bool qtMixesChannels = false;
};

void PrintTo(const PNGCase& c, std::ostream* out) { *out << c.name; }

// Red, green, blue and alpha of each quarter, 16-bit, top left, top right, bottom left,
// bottom right.
constexpr uint16_t kQuarters[4][4] = {{0xDC5A, 0x1E33, 0x1E01, 0xFFFF},
                                      {0x1E77, 0xC8C8, 0x2828, 0xB400},
                                      {0x1414, 0x2890, 0xD2D2, 0x5A5A},
                                      {0xF0F0, 0xDCDC, 0x1414, 0x0000}};

// Returns 0 to 3 in reading order; the halves split at the integer midpoint, so at a width of
// 1203, columns 0 to 600 are left and 601 to 1202 right.
int quarterOf(int x, int y, int width, int height) {
  return (y < height / 2 ? 0 : 2) + (x < width / 2 ? 0 : 1);
}

// The sample a channel of a quarter has at the case's depth: grey from the channels'
// mean; at 1 bit the quarters alternate like a chessboard.
uint32_t sampleOf(const PNGCase& c, int quarter, int channel) {
  // The largest sample at the depth: 15 for 4 bits, 65535 for 16.
  const uint32_t most = (1u << c.bitDepth) - 1;
  // Quarters 0 to 3 map to 0, 1, 1, 0, so the top left and bottom right quarters share one value
  // and the other two the other; the channel is ignored here.
  if (c.bitDepth == 1) return static_cast<uint32_t>((quarter ^ (quarter >> 1)) & 1);
  const uint32_t value =
      channel == 4 ? (kQuarters[quarter][0] + kQuarters[quarter][1] + kQuarters[quarter][2]) / 3
                   : kQuarters[quarter][channel];
  // Scales the 16-bit value to the depth, rounding to nearest: at 4 bits 0 stays 0, and 65535
  // gives (65535 × 15 + 32767) / 65535 = 15.
  return (value * most + 32767) / 65535;
}

// Carries the output string to appendBytes through libpng's I/O pointer.
struct WriteTarget {
  std::string* bytes;
};

// libpng's write callback, appending each block it emits to the string that pngOf registered.
void appendBytes(png_structp png, png_bytep data, size_t length) {
  auto* target = static_cast<WriteTarget*>(png_get_io_ptr(png));
  target->bytes->append(reinterpret_cast<const char*>(data), length);
}

// The bytes land in a string, so a flush has nothing to do.
void noFlush(png_structp) {}

// libpng leaves through longjmp on an error: only plain values in this frame.
bool writePNG(png_structp png, png_infop info, const PNGCase* c, uint32_t width, uint32_t height,
              const png_color* palette, const png_byte* paletteAlpha, const png_color_16* transparent,
              const std::vector<std::vector<png_byte>>* rows) {
  // A libpng error jumps back here with a nonzero value, and the write then reports failure to its
  // caller.
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_IHDR(png, info, width, height, c->bitDepth, c->colourType, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // A 1-bit palette can hold only two entries; the other depths use one entry per quarter.
  const int entries = c->bitDepth == 1 ? 2 : 4;
  if (c->colourType == PNG_COLOR_TYPE_PALETTE) {
    png_set_PLTE(png, info, palette, entries);
    if (c->transparentColour) png_set_tRNS(png, info, paletteAlpha, entries, nullptr);
  } else if (c->transparentColour) {
    png_set_tRNS(png, info, nullptr, 0, transparent);
  }
  png_write_info(png, info);
  for (const auto& row : *rows) png_write_row(png, row.data());
  png_write_end(png, info);
  return true;
}

std::string pngOf(const PNGCase& c, uint32_t width, uint32_t height) {
  const bool palette = c.colourType == PNG_COLOR_TYPE_PALETTE;
  const bool grey = (c.colourType & PNG_COLOR_MASK_COLOR) == 0;
  const bool alpha = (c.colourType & PNG_COLOR_MASK_ALPHA) != 0;
  // Samples per pixel: one for a palette index or grey, three for RGB, plus one for alpha.
  const int channels = palette ? 1 : (grey ? 1 : 3) + (alpha ? 1 : 0);
  std::vector<int> order;
  // The channels asked of sampleOf for each pixel, in file order: -1 marks a palette index, 4 the
  // grey mean and 3 alpha.
  if (palette || grey) order.push_back(palette ? -1 : 4); else order = {0, 1, 2};
  if (alpha) order.push_back(3);
  png_color colours[4];
  png_byte alphas[4];
  for (int q = 0; q < 4; ++q) {
    // At 1 bit the chessboard fold puts quarters 0 and 3 on entry 0 and quarters 1 and 2 on entry
    // 1, so the later quarter's colour and alpha are the ones the entry keeps.
    const int entry = c.bitDepth == 1 ? (q ^ (q >> 1)) & 1 : q;
    // Palette colours and alphas take the high byte of each 16-bit channel.
    colours[entry] = {static_cast<png_byte>(kQuarters[q][0] >> 8), static_cast<png_byte>(kQuarters[q][1] >> 8),
                      static_cast<png_byte>(kQuarters[q][2] >> 8)};
    alphas[entry] = static_cast<png_byte>(kQuarters[q][3] >> 8);
  }
  png_color_16 transparent{};
  // The transparent colour is the bottom right quarter's sample at the image's own depth, the
  // depth at which tRNS gives grey and RGB values.
  transparent.gray = static_cast<png_uint_16>(sampleOf(c, 3, 4));
  transparent.red = static_cast<png_uint_16>(sampleOf(c, 3, 0));
  transparent.green = static_cast<png_uint_16>(sampleOf(c, 3, 1));
  transparent.blue = static_cast<png_uint_16>(sampleOf(c, 3, 2));

  const size_t bitsPerPixel = static_cast<size_t>(channels * c.bitDepth);
  // One zeroed byte vector per row, rounded up to whole bytes: Grey1 at width 1203 needs (1203 +
  // 7) / 8 = 151 bytes, RGB16 needs 1203 × 48 / 8 = 7218.
  std::vector<std::vector<png_byte>> rows(height, std::vector<png_byte>((width * bitsPerPixel + 7) / 8, 0));
  for (uint32_t y = 0; y < height; ++y) {
    size_t bit = 0;
    for (uint32_t x = 0; x < width; ++x) {
      const int q = quarterOf(static_cast<int>(x), static_cast<int>(y), static_cast<int>(width),
                              static_cast<int>(height));
      for (int channel : order) {
        // Palette pixels store the entry index chosen above, with the same fold at 1 bit.
        const uint32_t value = channel == -1 ? static_cast<uint32_t>(c.bitDepth == 1 ? (q ^ (q >> 1)) & 1 : q)
                                             : sampleOf(c, q, channel);
        // Samples big-endian, packed from the high bits of each byte.
        for (int b = c.bitDepth - 1; b >= 0; --b, ++bit)
          if (value >> b & 1) rows[y][bit / 8] |= static_cast<png_byte>(0x80 >> (bit % 8));
      }
    }
  }
  std::string bytes;
  WriteTarget target{&bytes};
  // No error handlers are given, so on an error libpng longjmps to the setjmp in writePNG.
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // Routes output to appendBytes through target, which must outlive the write.
  png_set_write_fn(png, &target, appendBytes, noFlush);
  const bool written = writePNG(png, info, &c, width, height, colours, alphas, &transparent, &rows);
  // Frees both structs whether or not the write succeeded; bytes may then hold a partial file, and
  // the expectation below names the case.
  png_destroy_write_struct(&png, &info);
  EXPECT_TRUE(written) << c.name;
  return bytes;
}

// Scales size to fit a square box, keeping its aspect and truncating each side to no less than 1
// so a long strip keeps a nonzero side; 1203 × 901 in 500 gives a height of 901 × 500 / 1203 ≈
// 374.5, so 374.
QSize fitted(QSize size, int box) {
  const double scale = std::min(static_cast<double>(box) / size.width(), static_cast<double>(box) / size.height());
  return QSize(std::max(1, static_cast<int>(size.width() * scale)),
               std::max(1, static_cast<int>(size.height() * scale)));
}

// Each case gets its own temporary folder for the file it writes.
class PNGReducedRead : public testing::TestWithParam<PNGCase> {
protected:
  testsupport::TemporaryDirectory folder;
};

// Odd sides: the boxes at the right and bottom edge hold a single column and row.
constexpr uint32_t kWidth = 1203;
constexpr uint32_t kHeight = 901;
// Side of the square box that both reads are fitted into.
constexpr int kBox = 500;

// Both decodes are shrunk to the same fit, so the comparison tests the reduced read's colours,
// while its size is asserted separately.
TEST_P(PNGReducedRead, FitsToTheColoursOfTheWholeDecode) {
  const auto path = folder / "picture.png";
  encodedpictures::WriteFile(path, pngOf(GetParam(), kWidth, kHeight));
  auto whole = Picture::Open(FolderItem(path));
  auto reduced = Picture::OpenToFit(FolderItem(path), kBox, kBox);
  ASSERT_NE(whole, nullptr);
  ASSERT_NE(reduced, nullptr);
  ASSERT_EQ(whole->Width(), static_cast<int>(kWidth));
  // Read at half its size, the largest whole fraction that still covers its fit.
  EXPECT_EQ(reduced->Width(), 602);
  // 901 halves to 450.5, and the last box holds a single row, so 451.
  EXPECT_EQ(reduced->Height(), 451);
  const QSize fit = fitted(QSize(kWidth, kHeight), kBox);
  // Both are converted to RGB32 so that the pixels are compared in one opaque format, whatever
  // format each decode gave.
  const QImage expected = fw::SmoothScaler::Scaled(whole->Image(), fit).convertToFormat(QImage::Format_RGB32);
  const QImage actual = fw::SmoothScaler::Scaled(reduced->Image(), fit).convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(actual.size(), expected.size());
  // Tracks the largest channel difference over all compared pixels and where it lies, for the
  // failure message.
  int worst = 0, worstX = 0, worstY = 0;
  for (int y = 0; y < fit.height(); ++y) {
    // Where the quarters meet, the two shrinks blend a little differently.
    if (std::abs(y - fit.height() / 2) <= 3) continue;
    for (int x = 0; x < fit.width(); ++x) {
      if (std::abs(x - fit.width() / 2) <= 3) continue;
      const QRgb a = actual.pixel(x, y), e = expected.pixel(x, y);
      const int difference = std::max({std::abs(qRed(a) - qRed(e)), std::abs(qGreen(a) - qGreen(e)),
                                       std::abs(qBlue(a) - qBlue(e))});
      if (difference > worst) worst = difference, worstX = x, worstY = y;
    }
  }
  // Where Qt's decode is a valid reference, every pixel away from the seams must agree within 2
  // per channel.
  if (!GetParam().qtMixesChannels) {
    EXPECT_LE(worst, 2) << "at " << worstX << ", " << worstY;
    return;
  }
  // Otherwise the centre of each quarter is checked against the known colours instead of against
  // the whole decode.
  for (int q = 0; q < 4; ++q) {
    // Centres lie at a quarter and three quarters of each side; quarter 0 is top left and quarter
    // 1 top right.
    const int x = (q % 2 == 0 ? 1 : 3) * fit.width() / 4, y = (q < 2 ? 1 : 3) * fit.height() / 4;
    // The bottom right quarter is the transparent colour: white.
    const int expectedChannels[3] = {q == 3 ? 255 : kQuarters[q][0] >> 8, q == 3 ? 255 : kQuarters[q][1] >> 8,
                                     q == 3 ? 255 : kQuarters[q][2] >> 8};
    const QRgb a = actual.pixel(x, y);
    EXPECT_NEAR(qRed(a), expectedChannels[0], 2) << "quarter " << q;
    EXPECT_NEAR(qGreen(a), expectedChannels[1], 2) << "quarter " << q;
    EXPECT_NEAR(qBlue(a), expectedChannels[2], 2) << "quarter " << q;
  }
}

INSTANTIATE_TEST_SUITE_P(
    ColourTypesAndDepths, PNGReducedRead,
    testing::Values(PNGCase{"Grey1", PNG_COLOR_TYPE_GRAY, 1, false},
                    PNGCase{"Grey2", PNG_COLOR_TYPE_GRAY, 2, false},
                    PNGCase{"Grey4", PNG_COLOR_TYPE_GRAY, 4, false},
                    PNGCase{"Grey8", PNG_COLOR_TYPE_GRAY, 8, false},
                    PNGCase{"Grey16", PNG_COLOR_TYPE_GRAY, 16, false},
                    PNGCase{"Grey4TransparentColour", PNG_COLOR_TYPE_GRAY, 4, true},
                    PNGCase{"Grey16TransparentColour", PNG_COLOR_TYPE_GRAY, 16, true},
                    PNGCase{"GreyAlpha8", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false},
                    PNGCase{"GreyAlpha16", PNG_COLOR_TYPE_GRAY_ALPHA, 16, false},
                    PNGCase{"Palette1", PNG_COLOR_TYPE_PALETTE, 1, false},
                    PNGCase{"Palette2", PNG_COLOR_TYPE_PALETTE, 2, false},
                    PNGCase{"Palette4Transparent", PNG_COLOR_TYPE_PALETTE, 4, true},
                    PNGCase{"Palette8", PNG_COLOR_TYPE_PALETTE, 8, false},
                    PNGCase{"Palette8Transparent", PNG_COLOR_TYPE_PALETTE, 8, true},
                    PNGCase{"RGB8", PNG_COLOR_TYPE_RGB, 8, false},
                    PNGCase{"RGB16", PNG_COLOR_TYPE_RGB, 16, false},
                    PNGCase{"RGB8TransparentColour", PNG_COLOR_TYPE_RGB, 8, true},
                    PNGCase{"RGB16TransparentColour", PNG_COLOR_TYPE_RGB, 16, true, true},
                    PNGCase{"RGBA8", PNG_COLOR_TYPE_RGB_ALPHA, 8, false},
                    PNGCase{"RGBA16", PNG_COLOR_TYPE_RGB_ALPHA, 16, false}),
    [](const testing::TestParamInfo<PNGCase>& info) { return std::string(info.param.name); });

// A PNG chunk: the data length as 4 big-endian bytes, then the type, the data, and the CRC-32 over
// type and data; chunk("IEND", "") comes to 12 bytes.
std::string chunk(const std::string& type, const std::string& data) {
  const std::string typed = type + data;
  const uLong crc = crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(typed.data()),
                          static_cast<uInt>(typed.size()));
  auto bigEndian = [](uint32_t v) {
    return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                       static_cast<char>(v)};
  };
  return bigEndian(static_cast<uint32_t>(data.size())) + typed + bigEndian(static_cast<uint32_t>(crc));
}

// The file's chunks from the image data on, replaced: the header and what comes before
// the image data kept.
std::string withImageData(const std::string& png, const std::string& chunks) {
  // The first "IDAT" is the first image-data chunk's type; stepping back 4 bytes also drops its
  // length field, so everything from that chunk on is replaced.
  const size_t data = png.find("IDAT");
  EXPECT_NE(data, std::string::npos);
  return png.substr(0, data - 4) + chunks;
}

// A label for the test name and a function turning the valid PNG into a damaged one.
struct BrokenCase {
  const char* name;
  std::function<std::string(const std::string& png)> make;
};

void PrintTo(const BrokenCase& c, std::ostream* out) { *out << c.name; }

class PNGReducedBroken : public testing::TestWithParam<BrokenCase> {
protected:
  testsupport::TemporaryDirectory folder;
};

// Every damaged file keeps the signature and header, so Suits still accepts it; the failure must
// come from the image data, both through Read at factor 2 and through Picture::OpenToFit.
TEST_P(PNGReducedBroken, GivesNoPicture) {
  const std::string png = pngOf(PNGCase{"RGB8", PNG_COLOR_TYPE_RGB, 8, false}, kWidth, kHeight);
  const std::string broken = GetParam().make(png);
  // Makes sure make actually changed the file.
  ASSERT_NE(broken, png);
  EXPECT_TRUE(PNGReducedReader::Suits(broken));
  EXPECT_TRUE(PNGReducedReader::Read(broken, 2).isNull());
  const auto path = folder / "broken.png";
  encodedpictures::WriteFile(path, broken);
  EXPECT_EQ(Picture::OpenToFit(FolderItem(path), kBox, kBox), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Files, PNGReducedBroken,
    testing::Values(
        BrokenCase{"CutInTheImageData", [](const std::string& png) { return png.substr(0, png.size() / 2); }},
        BrokenCase{"CutInTheImageDataHeader",
                   [](const std::string& png) { return png.substr(0, png.find("IDAT") + 2); }},
        BrokenCase{"ImageDataOfAnotherSize",
                   [](const std::string& png) {
                     // Complete and well-formed, but far fewer rows than the header claims.
                     std::string rows(20 * (kWidth * 3 + 1), '\0');
                     // 20 rows, each a filter byte plus 1203 three-byte RGB8 pixels, compressed
                     // into a buffer of compressBound's worst-case size and trimmed to the real
                     // size afterwards.
                     uLongf size = compressBound(static_cast<uLong>(rows.size()));
                     std::string packed(size, '\0');
                     compress(reinterpret_cast<Bytef*>(packed.data()), &size,
                              reinterpret_cast<const Bytef*>(rows.data()), static_cast<uLong>(rows.size()));
                     packed.resize(size);
                     return withImageData(png, chunk("IDAT", packed) + chunk("IEND", ""));
                   }},
        BrokenCase{"ImageDataThatIsNoDeflate",
                   [](const std::string& png) {
                     // A run of one repeated byte where a zlib stream is expected.
                     return withImageData(png, chunk("IDAT", std::string(4000, '\x5A')) + chunk("IEND", ""));
                   }},
        BrokenCase{"ImageDataWithAWrongCheckSum",
                   [](const std::string& png) {
                     std::string damaged = png;
                     // Flips bits 40 bytes past the first image-data type, inside its compressed
                     // data, so the chunk's stored CRC no longer matches it.
                     damaged[png.find("IDAT") + 40] ^= 0x55;
                     return damaged;
                   }}),
    [](const testing::TestParamInfo<BrokenCase>& info) { return std::string(info.param.name); });

// These numbers count only whole boxes: 5600 / 11 gives 509 whole boxes, at least 500, while 12
// gives 466; 999 / 2 gives 499, short of 500, so the factor is 1.
TEST(PNGReducedReader, TheFactorIsTheLargestWhoseBoxesCoverTheFit) {
  EXPECT_EQ(PNGReducedReader::Factor({5600, 5600}, {500, 500}), 11);
  // A factor of 3 gives 1203 / 3 = 401 whole boxes, under 500, so 2 is the largest.
  EXPECT_EQ(PNGReducedReader::Factor({1203, 901}, {500, 374}), 2);
  EXPECT_EQ(PNGReducedReader::Factor({999, 999}, {500, 500}), 1);
  // Both sides must be covered: 8000 / 16 = 500 and 500 / 16 gives 31 whole boxes, while a factor
  // of 17 falls short on both.
  EXPECT_EQ(PNGReducedReader::Factor({8000, 500}, {500, 31}), 16);
  // The reduced size counts the partial box too: 5600 / 11 ≈ 509.1 rounds up to 510.
  EXPECT_EQ(PNGReducedReader::ReducedSize({5600, 5600}, 11).Width, 510);
  EXPECT_EQ(PNGReducedReader::ReducedSize({1203, 901}, 2).Height, 451);
}

TEST(PNGReducedReader, InterlacedAndEXIFTaggedFilesAreLeftToTheWholeDecode) {
  const std::string png = pngOf(PNGCase{"RGB8", PNG_COLOR_TYPE_RGB, 8, false}, 40, 30);
  EXPECT_TRUE(PNGReducedReader::Suits(png));
  std::string interlaced = png;
  // The interlace method is the last byte of the image header's data.
  interlaced[8 + 8 + 12] = 1;
  EXPECT_FALSE(PNGReducedReader::Suits(interlaced));
  // The start of IEND's length field, so the eXIf chunk goes in just before the last chunk.
  const size_t end = png.rfind("IEND") - 4;
  EXPECT_FALSE(PNGReducedReader::Suits(png.substr(0, end) + chunk("eXIf", "MM\0*") + png.substr(end)));
  // A signature alone, with no header after it.
  EXPECT_FALSE(PNGReducedReader::Suits("\x89PNG\r\n\x1A\n"));
  // Cut inside the image header, before the interlace method.
  EXPECT_FALSE(PNGReducedReader::Suits(png.substr(0, 25)));
}

}  // namespace
