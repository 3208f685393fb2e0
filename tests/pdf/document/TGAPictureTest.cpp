/*
 * Checks TGAPicture, which reads uncompressed (type 2) and run-length (type 10) true-colour TGA
 * files of 24 or 32 bits into one pixel block. Each test builds its file byte by byte with Header
 * and Bytes and writes it into a temporary folder through the TGAFile fixture. It then compares
 * LoadFile's result code, size, flags and pixels, and repeats the load through LoadPicture, which
 * must give the same pixels or refuse with the same code. The cases cover the orientation bits,
 * packet edges, truncation at any byte, the pixel-count cap, paths that cannot be opened, and
 * swapping red and blue.
 */
#include "pdf/document/TGAPicture.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "framework/core/FolderItem.h"
#include "framework/media/Picture.h"
#include "framework/media/RGBSurface.h"
#include "support/TemporaryDirectory.h"

namespace {

using testsupport::TemporaryDirectory;

// These are image type codes for byte 2 of the header, as the TGA format defines them, and the two
// orientation bits of the descriptor byte: 0x20 puts the first stored row at the top, and 0x10
// stores each row right to left.
constexpr uint8_t kUncompressed = 2, kRunLength = 10;
constexpr uint8_t kTopDown = 0x20, kRightToLeft = 0x10;

// The defaults describe a 1 x 1, 24-bit, uncompressed, bottom-up picture with no ID field and no
// colour map; each case changes only the fields it tests.
struct HeaderFields {
  uint8_t type = kUncompressed;
  uint16_t width = 1;
  uint16_t height = 1;
  uint8_t depth = 24;
  uint8_t descriptor = 0;
  uint8_t idLength = 0;
  uint8_t colorMapType = 0;
  uint16_t colorMapLength = 0;
  uint8_t colorMapBits = 0;
};

// TGA stores each 16-bit field low byte first: 1200 (0x04B0) becomes B0 04.
void AppendUInt16(std::string& bytes, uint16_t value) {
  bytes.push_back(static_cast<char>(value & 0xFF));
  bytes.push_back(static_cast<char>(value >> 8));
}

// The 18 header bytes, little-endian, then the ID field and the colour map (both filled with
// 0xEE, which no pixel below uses), so that a reader that does not skip them shows it.
std::string Header(const HeaderFields& f) {
  std::string bytes;
  // The fixed layout is ID length, colour map type, image type, first map index, map length, map
  // entry bits, x origin, y origin, width, height, depth and descriptor, 18 bytes in all. The
  // first index and both origins are written as zero here.
  bytes.push_back(static_cast<char>(f.idLength));
  bytes.push_back(static_cast<char>(f.colorMapType));
  bytes.push_back(static_cast<char>(f.type));
  AppendUInt16(bytes, 0);
  AppendUInt16(bytes, f.colorMapLength);
  bytes.push_back(static_cast<char>(f.colorMapBits));
  AppendUInt16(bytes, 0);
  AppendUInt16(bytes, 0);
  AppendUInt16(bytes, f.width);
  AppendUInt16(bytes, f.height);
  bytes.push_back(static_cast<char>(f.depth));
  bytes.push_back(static_cast<char>(f.descriptor));
  bytes.append(f.idLength, '\xEE');
  // Each map entry takes its bits rounded up to whole bytes: 256 entries of 24 bits add 768 bytes,
  // and 3 entries of 15 bits add 6.
  if (f.colorMapType == 1) bytes.append(size_t{f.colorMapLength} * ((f.colorMapBits + 7u) / 8u), '\xEE');
  return bytes;
}

// Only the low 8 bits of each value are kept, so 0x80, 129 and 0xFF can be given as ints.
std::string Bytes(std::initializer_list<int> values) {
  std::string bytes;
  for (int value : values) bytes.push_back(static_cast<char>(value));
  return bytes;
}

struct ExpectedPixel {
  int32_t x, y;
  fw::Color color;
};

struct LoadCase {
  std::string name;
  std::string file;
  // dropAlpha is passed to LoadFile. result is the code LoadFile must answer, kLoaded unless a
  // case gives another.
  bool dropAlpha = false;
  int32_t result = TGAPicture::kLoaded;
  // Checked when given: width, height, alpha kept, stored in RGB order, rows bottom-up.
  std::optional<int32_t> width = {}, height = {};
  std::optional<bool> hasAlpha = {}, inRGBOrder = {}, flipVertical = {};
  std::vector<ExpectedPixel> pixels = {};
};

// gtest prints a parameter through PrintTo, so a failing case shows its name rather than its
// bytes.
void PrintTo(const LoadCase& c, std::ostream* out) { *out << c.name; }

class TGAFile : public ::testing::Test {
protected:
  fw::FolderItem Write(const std::string& bytes, const std::string& name = "picture.tga") {
    const auto path = mFolder / name;
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the FolderItem is made. Binary mode keeps every byte as written.
    std::ofstream(path, std::ios::binary) << bytes;
    return fw::FolderItem(path);
  }

  TemporaryDirectory mFolder;
};

// The picture that LoadPicture makes of a file shows what LoadFile made of it, pixel for
// pixel, and a file LoadFile refuses LoadPicture refuses with the same code.
void ExpectPictureLikeTheBlock(const fw::FolderItem& file, const TGAPicture& loaded, int32_t code) {
  // A fresh reader is used, so nothing LoadFile left behind can make the picture match.
  TGAPicture reader;
  std::shared_ptr<fw::Picture> picture;
  ASSERT_EQ(reader.LoadPicture(file, picture), code);
  if (code != TGAPicture::kLoaded) {
    EXPECT_EQ(picture, nullptr);
    return;
  }
  ASSERT_NE(picture, nullptr);
  ASSERT_EQ(picture->Width(), loaded.Width());
  ASSERT_EQ(picture->Height(), loaded.Height());
  // LoadPicture leaves the reader's own block empty; the pixels live only in the picture.
  EXPECT_EQ(reader.Size(), 0);
  fw::RGBSurface surface = picture->Surface();
  size_t wrong = 0;
  for (int32_t y = 0; y < loaded.Height(); ++y)
    for (int32_t x = 0; x < loaded.Width(); ++x) wrong += surface.Pixel(x, y) != loaded.Pixel(x, y) ? 1 : 0;
  EXPECT_EQ(wrong, 0u);
}

class TGALoadTest : public TGAFile, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(TGALoadTest, AnswersItsCodeAndPixels) {
  const LoadCase& c = GetParam();
  TGAPicture tga;
  const fw::FolderItem file = Write(c.file);
  // The expected dimensions are checked even for a refused file: the 16-bit case reports 2 x 3
  // although its pixels are not read.
  EXPECT_EQ(tga.LoadFile(file, c.dropAlpha), c.result);
  ExpectPictureLikeTheBlock(file, tga, c.result);
  if (c.width) {
    EXPECT_EQ(tga.Width(), *c.width);
  }
  if (c.height) {
    EXPECT_EQ(tga.Height(), *c.height);
  }
  if (c.hasAlpha) {
    EXPECT_EQ(tga.HasAlphaChannel(), *c.hasAlpha);
  }
  if (c.inRGBOrder) {
    EXPECT_EQ(tga.InRGBOrder(), *c.inRGBOrder);
  }
  if (c.flipVertical) {
    EXPECT_EQ(tga.FlipVertical(), *c.flipVertical);
  }
  if (c.result == TGAPicture::kLoaded) {
    // The block holds 3 bytes a pixel, or 4 when alpha is kept: 2 x 2 at 24 bits is 12 bytes.
    EXPECT_EQ(tga.Size(), int64_t{tga.Width()} * tga.Height() * (tga.HasAlphaChannel() ? 4 : 3));
  }
  // fw::Color lists red, green, blue, while the file holds blue first. In the bottom-up 2 x 2 case
  // the first file row, bytes 1 to 6, lands at y = 1, so pixel (0, 1) reads bytes 1, 2, 3 as {3,
  // 2, 1}.
  for (const ExpectedPixel& p : c.pixels) EXPECT_EQ(tga.Pixel(p.x, p.y), p.color) << p.x << ", " << p.y;
}

// Pixel answers this outside the picture or with nothing loaded; the overlong-run case reads (2,
// 0), past a width of 2, and gets it. A run packet sets bit 0x80 and holds its count minus one in
// the low seven bits, so 129 repeats one pixel twice and 0xFF repeats it 128 times, clipped at the
// picture's last pixel.
const fw::Color kBlack{0, 0, 0};

// Pixels as the file holds them: blue, green, red (, alpha).
INSTANTIATE_TEST_SUITE_P(
    TGAPicture, TGALoadTest,
    ::testing::Values(
        LoadCase{.name = "SeventeenBytesAreNoHeader",
                 .file = Header({}).substr(0, 17),
                 .result = TGAPicture::kUnreadable},
        LoadCase{.name = "ColorMappedType1IsRefused",
                 .file = Header({.type = 1}) + Bytes({1, 2, 3}),
                 .result = TGAPicture::kUnsupportedType},
        LoadCase{.name = "GreyType3IsRefused",
                 .file = Header({.type = 3}) + Bytes({1, 2, 3}),
                 .result = TGAPicture::kUnsupportedType},
        LoadCase{.name = "RunLengthColorMappedType9IsRefused",
                 .file = Header({.type = 9}) + Bytes({0x80, 1, 2, 3}),
                 .result = TGAPicture::kUnsupportedType},
        LoadCase{.name = "SixteenBitsAreRefusedKeepingTheSize",
                 .file = Header({.width = 2, .height = 3, .depth = 16}) + std::string(12, '\0'),
                 .result = TGAPicture::kUnsupportedSize,
                 .width = 2,
                 .height = 3},
        LoadCase{.name = "DepthZeroIsRefused",
                 .file = Header({.depth = 0}) + Bytes({1, 2, 3}),
                 .result = TGAPicture::kUnsupportedSize},
        LoadCase{.name = "WidthZeroIsRefused",
                 .file = Header({.width = 0}) + Bytes({1, 2, 3}),
                 .result = TGAPicture::kUnsupportedSize,
                 .width = 0},
        LoadCase{.name = "HeightZeroIsRefused",
                 .file = Header({.type = kRunLength, .height = 0}) + Bytes({0x80, 1, 2, 3}),
                 .result = TGAPicture::kUnsupportedSize},
        LoadCase{.name = "BottomUpPutsTheLastFileRowAtTheTopWithRedFromTheThirdByte",
                 .file = Header({.width = 2, .height = 2}) + Bytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}),
                 .width = 2,
                 .height = 2,
                 .hasAlpha = false,
                 .inRGBOrder = false,
                 .flipVertical = true,
                 .pixels = {{0, 0, {9, 8, 7}}, {1, 0, {12, 11, 10}}, {0, 1, {3, 2, 1}}, {1, 1, {6, 5, 4}}}},
        LoadCase{.name = "TopDownKeepsTheFileOrder",
                 .file = Header({.width = 2, .height = 2, .descriptor = kTopDown}) +
                         Bytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}),
                 .flipVertical = false,
                 .pixels = {{0, 0, {3, 2, 1}}, {1, 0, {6, 5, 4}}, {0, 1, {9, 8, 7}}, {1, 1, {12, 11, 10}}}},
        LoadCase{.name = "RightToLeftIsReadMirroredBack",
                 .file = Header({.width = 3, .height = 2, .descriptor = kTopDown | kRightToLeft}) +
                         Bytes({1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 5, 6, 6, 6}),
                 .pixels = {{0, 0, {3, 3, 3}}, {2, 0, {1, 1, 1}}, {0, 1, {6, 6, 6}}, {1, 1, {5, 5, 5}}}},
        LoadCase{.name = "RunLengthBottomUpRightToLeftIsReadMirroredBack",
                 .file = Header({.type = kRunLength, .width = 2, .height = 2, .descriptor = kRightToLeft}) +
                         Bytes({0x03, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4}),
                 .pixels = {{0, 0, {4, 4, 4}}, {1, 0, {3, 3, 3}}, {0, 1, {2, 2, 2}}, {1, 1, {1, 1, 1}}}},
        LoadCase{.name = "RunPacket129OfOnePixelFillsTwoByOne",
                 .file = Header({.type = kRunLength, .width = 2, .height = 1}) + Bytes({129, 10, 20, 30}),
                 .inRGBOrder = true,
                 .pixels = {{0, 0, {30, 20, 10}}, {1, 0, {30, 20, 10}}}},
        LoadCase{.name = "OverlongRunIsClippedAtTheLastPixel",
                 .file = Header({.type = kRunLength, .width = 2, .height = 1}) + Bytes({0xFF, 10, 20, 30}),
                 .pixels = {{0, 0, {30, 20, 10}}, {1, 0, {30, 20, 10}}, {2, 0, kBlack}}},
        LoadCase{.name = "OverlongRawPacketIsClippedAtTheLastPixel",
                 .file = Header({.type = kRunLength, .width = 2, .height = 1}) +
                         Bytes({0x02, 1, 1, 1, 2, 2, 2, 3, 3, 3}),
                 .pixels = {{0, 0, {1, 1, 1}}, {1, 0, {2, 2, 2}}}},
        LoadCase{.name = "RawAndRunPacketsFollowEachOther",
                 .file = Header({.type = kRunLength, .width = 4, .height = 1, .descriptor = kTopDown}) +
                         Bytes({0x00, 1, 2, 3, 0x82, 4, 5, 6}),
                 .pixels = {{0, 0, {3, 2, 1}}, {1, 0, {6, 5, 4}}, {3, 0, {6, 5, 4}}}},
        LoadCase{.name = "RunLengthEndingBeforeTheLastPixelIsCutShort",
                 .file = Header({.type = kRunLength, .width = 3, .height = 1}) + Bytes({0x81, 1, 2, 3}),
                 .result = TGAPicture::kUnreadable},
        LoadCase{.name = "RunLengthPixelCutOffIsCutShort",
                 .file = Header({.type = kRunLength, .width = 2, .height = 1}) + Bytes({0x81, 1, 2}),
                 .result = TGAPicture::kUnreadable},
        LoadCase{.name = "UncompressedOneByteShortIsCutShort",
                 .file = Header({.width = 2, .height = 1}) + Bytes({1, 2, 3, 4, 5}),
                 .result = TGAPicture::kUnreadable},
        LoadCase{.name = "ThirtyTwoBitsKeepTheirAlpha",
                 .file = Header({.width = 1, .height = 1, .depth = 32}) + Bytes({1, 2, 3, 4}),
                 .hasAlpha = true,
                 .pixels = {{0, 0, {3, 2, 1}}}},
        LoadCase{.name = "ThirtyTwoBitsWithTheAlphaDropped",
                 .file = Header({.width = 2, .height = 1, .depth = 32}) + Bytes({1, 2, 3, 4, 5, 6, 7, 8}),
                 .dropAlpha = true,
                 .hasAlpha = false,
                 .pixels = {{0, 0, {3, 2, 1}}, {1, 0, {7, 6, 5}}}},
        LoadCase{.name = "RunLengthThirtyTwoBitsWithTheAlphaDropped",
                 .file = Header({.type = kRunLength, .width = 3, .height = 1, .depth = 32}) +
                         Bytes({0x00, 1, 2, 3, 4, 0x81, 5, 6, 7, 8}),
                 .dropAlpha = true,
                 .hasAlpha = false,
                 .inRGBOrder = true,
                 .pixels = {{0, 0, {3, 2, 1}}, {1, 0, {7, 6, 5}}, {2, 0, {7, 6, 5}}}},
        LoadCase{.name = "IDAndA256EntryColorMapOf24BitsAreSkipped",
                 .file = Header({.width = 1, .height = 1, .idLength = 7, .colorMapType = 1, .colorMapLength = 256,
                                 .colorMapBits = 24}) +
                         Bytes({1, 2, 3}),
                 .pixels = {{0, 0, {3, 2, 1}}}},
        LoadCase{.name = "FifteenBitColorMapEntriesTakeTwoBytes",
                 .file = Header({.type = kRunLength, .width = 1, .height = 1, .colorMapType = 1, .colorMapLength = 3,
                                 .colorMapBits = 15}) +
                         Bytes({0x80, 1, 2, 3}),
                 .pixels = {{0, 0, {3, 2, 1}}}},
        LoadCase{.name = "IDLength255BeyondTheFileIsCutShort",
                 .file = Header({.width = 1, .height = 1}).append(Bytes({1, 2, 3})).replace(0, 1, 1, '\xFF'),
                 .result = TGAPicture::kUnreadable},
        LoadCase{.name = "ColorMapOf65535EntriesBeyondTheFileIsCutShort",
                 .file = Header({.width = 1, .height = 1, .colorMapType = 1, .colorMapLength = 4, .colorMapBits = 32})
                             .append(Bytes({1, 2, 3}))
                             .replace(5, 2, Bytes({0xFF, 0xFF})),
                 .result = TGAPicture::kUnreadable},
        LoadCase{.name = "LargestSizeUncompressedInThirtyBytesIsCutShort",
                 .file = Header({.width = 65535, .height = 65535, .depth = 32}) + std::string(12, '\x01'),
                 .result = TGAPicture::kUnreadable,
                 .width = 65535,
                 .height = 65535},
        LoadCase{.name = "LargestSizeRunLengthInThirtyBytesIsCutShort",
                 .file = Header({.type = kRunLength, .width = 65535, .height = 65535, .depth = 32}) +
                         std::string(12, '\xFF'),
                 .result = TGAPicture::kUnreadable}),
    [](const ::testing::TestParamInfo<LoadCase>& info) { return info.param.name; });

// Every header field read must be there: a cut anywhere in a valid file is code 2.
TEST_F(TGAFile, FileCutAnywhereIsUnreadable) {
  // The first file is uncompressed, with a 3-byte ID and a two-entry colour map. The second is
  // 32-bit run-length, mixing a raw packet and a run packet. Every prefix of each, from empty to
  // one byte short, must be refused.
  for (const std::string& whole :
       {Header({.width = 2, .height = 2, .idLength = 3, .colorMapType = 1, .colorMapLength = 2, .colorMapBits = 24}) +
            Bytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}),
        Header({.type = kRunLength, .width = 3, .height = 1, .depth = 32}) +
            Bytes({0x00, 1, 2, 3, 4, 0x81, 5, 6, 7, 8})}) {
    TGAPicture tga;
    // The whole file must load first, so each refusal below comes from the cut alone.
    ASSERT_EQ(tga.LoadFile(Write(whole), false), TGAPicture::kLoaded);
    for (size_t length = 0; length < whole.size(); ++length) {
      TGAPicture cut;
      const fw::FolderItem file = Write(whole.substr(0, length));
      EXPECT_EQ(cut.LoadFile(file, false), TGAPicture::kUnreadable) << length;
      // A refused load leaves no pixels, so even (0, 0) reads black.
      EXPECT_EQ(cut.Pixel(0, 0), kBlack) << length;
      ExpectPictureLikeTheBlock(file, cut, TGAPicture::kUnreadable);
    }
  }
}

// A run-length file of a few megabytes is read in pieces; packets cut by a piece's end must
// come out whole, and packets that run over a row's end go on in the file's next row, which a
// bottom-up file shows above. Raw packets of 128 pixels alternate with runs of 50.
TEST_F(TGAFile, RunLengthPacketsAcrossTheReadPiecesDecodeWhole) {
  // 1200 x 1200 is 1,440,000 pixels. At 24 bits a cycle of 178 pixels costs 389 bytes, so about
  // 8090 cycles make the file; at 32 bits a cycle costs 518 bytes, about 4.2 MB in all.
  constexpr uint16_t kSide = 1200;
  for (const uint8_t descriptor : {kTopDown, uint8_t{0}}) {
    for (const uint8_t depth : {uint8_t{24}, uint8_t{32}}) {
      SCOPED_TRACE("depth " + std::to_string(depth) + (descriptor == kTopDown ? ", top down" : ", bottom up"));
      const size_t bytesPerPixel = depth / 8u;
      std::string file = Header(
          {.type = kRunLength, .width = kSide, .height = kSide, .depth = depth, .descriptor = descriptor});
      std::vector<fw::Color> expected;
      const auto appendPixel = [&](size_t i) {
        // Colours follow the pixel's index and wrap at 256, so neighbours differ and a pixel read
        // from the wrong place shows up.
        const fw::Color color{static_cast<uint8_t>(i * 7), static_cast<uint8_t>(i * 13), static_cast<uint8_t>(i * 3)};
        file +=
            std::string{static_cast<char>(color.Blue), static_cast<char>(color.Green), static_cast<char>(color.Red)};
        if (bytesPerPixel == 4) file.push_back('\x80');
        return color;
      };
      const size_t total = size_t{kSide} * kSide;
      while (expected.size() < total) {
        // 127 opens a raw packet of 128 pixels and 0x80 | 49 a run of 50, since each count is
        // stored minus one.
        file.push_back(static_cast<char>(127));
        for (int i = 0; i < 128; ++i) expected.push_back(appendPixel(expected.size()));
        file.push_back(static_cast<char>(0x80 | 49));
        const fw::Color run = appendPixel(expected.size());
        expected.insert(expected.end(), 50, run);
      }
      // The last cycle overshoots the picture and the reader clips the excess, so the expected
      // pixels are trimmed to match.
      expected.resize(total);
      // 3 << 20 is 3,145,728 bytes; the 24-bit file clears it by about 1,300 bytes.
      ASSERT_GT(file.size(), size_t{3} << 20) << "several read pieces";

      TGAPicture tga;
      const fw::FolderItem item = Write(file);
      ASSERT_EQ(tga.LoadFile(item, false), TGAPicture::kLoaded);
      size_t wrong = 0;
      for (size_t i = 0; i < total; ++i) {
        const auto fileRow = static_cast<int32_t>(i / kSide);
        // Pixel i lies in file row i / 1200, and a bottom-up file shows row r at y = 1199 - r.
        const int32_t y = descriptor == kTopDown ? fileRow : kSide - 1 - fileRow;
        if (tga.Pixel(static_cast<int32_t>(i % kSide), y) != expected[i]) ++wrong;
      }
      EXPECT_EQ(wrong, 0u);
      ExpectPictureLikeTheBlock(item, tga, TGAPicture::kLoaded);
    }
  }
}

// A few megabytes of run-length data can claim more pixels than any picture may have; the
// claim is refused before a byte of pixels is read or a block made for them.
TEST_F(TGAFile, RunLengthClaimAboveThePictureCapIsRefused) {
  struct Claim {
    uint16_t width, height;
    uint8_t depth;
  };
  for (const Claim claim : {Claim{8193, 8192, 24}, Claim{16384, 16384, 32}}) {
    SCOPED_TRACE(std::to_string(claim.width) + " x " + std::to_string(claim.height));
    // 8193 x 8192 is 67,117,056 pixels, 8192 more than the cap of 8192 x 8192.
    ASSERT_GT(int64_t{claim.width} * claim.height, TGAPicture::kLargestPixelCount);
    // Enough runs of 128 pixels to cover the claim, so only the cap can refuse it.
    const int64_t packets = (int64_t{claim.width} * claim.height + 127) / 128;
    // Each packet is 0xFF, a run of 128 pixels, followed by one pixel of 0x40 bytes. The first
    // claim needs 524,352 packets of 4 bytes, about 2 MB; the second needs 2,097,152 packets of 5
    // bytes, about 10 MB.
    std::string run(1 + claim.depth / 8u, '\x40');
    run[0] = static_cast<char>(0xFF);
    std::string file = Header({.type = kRunLength, .width = claim.width, .height = claim.height, .depth = claim.depth});
    file.reserve(file.size() + static_cast<size_t>(packets) * run.size());
    for (int64_t i = 0; i < packets; ++i) file += run;
    const fw::FolderItem item = Write(file);

    TGAPicture tga;
    // The claim is refused as unreadable, and no block is kept.
    EXPECT_EQ(tga.LoadFile(item, false), TGAPicture::kUnreadable);
    EXPECT_EQ(tga.Size(), 0);
    std::shared_ptr<fw::Picture> picture;
    EXPECT_EQ(TGAPicture().LoadPicture(item, picture), TGAPicture::kUnreadable);
    EXPECT_EQ(picture, nullptr);
  }
}

// The largest picture allowed is read whole.
TEST_F(TGAFile, RunLengthPictureAtThePictureCapIsRead) {
  constexpr uint16_t kSide = 8192;
  // 8192 x 8192 is exactly the cap, so 524,288 run packets of 128 pixels fill it with nothing left
  // over.
  static_assert(int64_t{kSide} * kSide == TGAPicture::kLargestPixelCount);
  std::string file = Header({.type = kRunLength, .width = kSide, .height = kSide, .descriptor = kTopDown});
  for (int64_t i = 0; i < int64_t{kSide} * kSide / 128; ++i) file += Bytes({0xFF, 10, 20, 30});
  std::shared_ptr<fw::Picture> picture;
  ASSERT_EQ(TGAPicture().LoadPicture(Write(file), picture), TGAPicture::kLoaded);
  // The bottom-right pixel comes out right only if every packet was decoded; bytes 10, 20, 30 read
  // as blue, green, red.
  EXPECT_EQ(picture->Surface().Pixel(kSide - 1, kSide - 1), (fw::Color{30, 20, 10}));
}

// A sparse file that does hold 32 GB of pixel bytes: the claim is true, but no block of that
// size is made.
TEST_F(TGAFile, ImageLargerThanTheLimitIsRefusedWithoutReading) {
  // The header claims 65535 x 65535 pixels at 32 bits, and no pixel bytes are written yet.
  const auto item = Write(Header({.width = 65535, .height = 65535, .depth = 32}));
  // resize_file extends the file to the 18 header bytes plus every pixel byte the header claims.
  // The added bytes read as zeros, so a short file cannot be the reason for the refusal.
  std::filesystem::resize_file(item.Path(), 18 + uint64_t{65535} * 65535 * 4);
  TGAPicture tga;
  // 65535 x 65535 is 4,294,836,225 pixels, far above kLargestPixelCount, so Size stays 0.
  EXPECT_EQ(tga.LoadFile(item, false), TGAPicture::kUnreadable);
  EXPECT_EQ(tga.Size(), 0);
}

TEST_F(TGAFile, WhatIsNoRegularFileCannotBeOpened) {
  const auto fifo = mFolder / "pipe.tga";
  // mkfifo makes a named pipe on POSIX systems. A pipe, a folder and a path that does not exist
  // must each be answered with kCannotOpen.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::filesystem::create_directory(mFolder / "folder.tga");
  for (const auto& path : {fifo, mFolder / "folder.tga", mFolder / "missing.tga"}) {
    TGAPicture tga;
    EXPECT_EQ(tga.LoadFile(fw::FolderItem(path), false), TGAPicture::kCannotOpen) << path;
  }
}

TEST_F(TGAFile, PixelOutsideTheImageOrWithoutALoadIsBlack) {
  TGAPicture tga;
  EXPECT_EQ(tga.Pixel(0, 0), kBlack) << "never loaded";
  ASSERT_EQ(tga.LoadFile(Write(Header({.width = 2, .height = 1}) + Bytes({1, 2, 3, 4, 5, 6})), false),
            TGAPicture::kLoaded);
  // The points are negative coordinates, one past each edge of the 2 x 1 picture, and the largest
  // coordinates a header allows; all read black.
  for (const auto& [x, y] : std::vector<std::pair<int32_t, int32_t>>{{-1, 0}, {2, 0}, {0, -1}, {0, 1}, {65535, 65535}})
    EXPECT_EQ(tga.Pixel(x, y), kBlack) << x << ", " << y;
  // Four pixel bytes cannot fill 2 x 1 at 24 bits, which needs 6.
  EXPECT_EQ(tga.LoadFile(Write(Header({.width = 2, .height = 1}) + Bytes({1, 2, 3, 4})), false),
            TGAPicture::kUnreadable);
  // The failed load drops the pixels that the earlier load made.
  EXPECT_EQ(tga.Pixel(0, 0), kBlack) << "after a failed load";
}

TEST_F(TGAFile, SwapRedAndBlueBytesTwiceRestoresTheBlock) {
  for (const std::string& file : {Header({.width = 3, .height = 1}) + Bytes({1, 2, 3, 4, 5, 6, 7, 8, 9}),
                                  Header({.type = kRunLength, .width = 2, .height = 1, .depth = 32}) +
                                      Bytes({0x01, 1, 2, 3, 4, 5, 6, 7, 8})}) {
    TGAPicture tga;
    ASSERT_EQ(tga.LoadFile(Write(file), false), TGAPicture::kLoaded);
    // StringValue(0, Size) takes every byte of the block, alpha included.
    const std::string before = tga.StringValue(0, tga.Size());
    const bool order = tga.InRGBOrder();
    const fw::Color first = tga.Pixel(0, 0);

    // Swapping red and blue in every pixel also flips InRGBOrder, and Pixel must still answer the
    // same colour.
    tga.SwapRedAndBlueBytes();
    // The first pixel's red and blue bytes differ (3 and 1), so one swap must change the bytes.
    EXPECT_NE(tga.StringValue(0, tga.Size()), before);
    EXPECT_EQ(tga.InRGBOrder(), !order);
    EXPECT_EQ(tga.Pixel(0, 0), first) << "the order flag follows the bytes";

    tga.SwapRedAndBlueBytes();
    EXPECT_EQ(tga.StringValue(0, tga.Size()), before);
    EXPECT_EQ(tga.InRGBOrder(), order);
  }
}

TEST(TGAPicture, SwapOnAnEmptyPictureKeepsItsBytes) {
  TGAPicture tga;
  // With no bytes to swap, the order flag keeps its starting value, true.
  tga.SwapRedAndBlueBytes();
  EXPECT_EQ(tga.Size(), 0);
  EXPECT_TRUE(tga.InRGBOrder());
}

// Lifts GetBGRMemoryBlock out of protected so the test can call it.
class BGRProbe : public TGAPicture {
public:
  using TGAPicture::GetBGRMemoryBlock;
};

// The uncompressed file is stored as blue, green, red already and answers itself; the same
// pixels from run-length data answer a copy with the same bytes.
TEST_F(TGAFile, BGRBlockIsTheUncompressedLayout) {
  // The loop covers both depths; the 32-bit pixels carry alpha bytes 40, 80 and 120, which the
  // copy must keep in place.
  for (const auto& [depth, pixels] : std::vector<std::pair<uint8_t, std::string>>{
           {24, Bytes({1, 2, 3, 5, 6, 7, 9, 10, 11})}, {32, Bytes({1, 2, 3, 40, 5, 6, 7, 80, 9, 10, 11, 120})}}) {
    BGRProbe uncompressed;
    ASSERT_EQ(uncompressed.LoadFile(Write(Header({.width = 3, .height = 1, .depth = depth}) + pixels), false),
              TGAPicture::kLoaded);
    // Uncompressed pixels stay in the file's blue, green, red order, so the block answers itself
    // and no copy is made.
    EXPECT_EQ(uncompressed.GetBGRMemoryBlock().get(), &uncompressed);

    BGRProbe runLength;
    // 0x02 opens one raw packet of 3 pixels carrying the same bytes as the uncompressed file.
    ASSERT_EQ(runLength.LoadFile(
                  Write(Header({.type = kRunLength, .width = 3, .height = 1, .depth = depth}) + Bytes({0x02}) + pixels),
                  false),
              TGAPicture::kLoaded);
    // Run-length pixels are decoded in red, green, blue order, so a new block is made with red and
    // blue swapped back, byte for byte the file's pixels.
    const auto copy = runLength.GetBGRMemoryBlock();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy.get(), &runLength);
    EXPECT_EQ(copy->StringValue(0, copy->Size()), pixels) << int{depth};
    EXPECT_TRUE(runLength.InRGBOrder()) << "the copy leaves the picture as it was";
  }
}

}  // namespace
