#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "framework/media/AllocationPeak.h"
#include "framework/media/EncodedPictures.h"
#include "framework/media/PNGReducedReader.h"
#include "framework/media/Picture.h"
#include "framework/media/PictureHeader.h"
#include "framework/media/PictureHelpers.h"
#include "framework/media/TrickPictures.h"
#include "support/TemporaryDirectory.h"

namespace {

using fw::FolderItem;
using fw::Picture;
using fw::PictureHeader;
using Format = PictureHeader::Format;

constexpr int64_t kMiB = int64_t{1} << 20;

std::string encoded(int width, int height, QImage::Format format, const char* writerFormat) {
  return encodedpictures::Encoded(encodedpictures::Patterned(width, height, format), writerFormat);
}

std::string lzwTIFF(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "tiff");
  writer.setCompression(1);
  EXPECT_TRUE(writer.write(image));
  return bytes.toStdString();
}

Format formatOf(const std::string& bytes) {
  return PictureHeader::Identify(std::string_view(bytes).substr(0, PictureHeader::kIdentifyBytes));
}

// Files whose header a walk of our own read as a small picture while their decoder makes a
// picture of 16384 x 16384 (or the float TIFF, which decodes at 16 bytes a pixel).
struct TrickCase {
  const char* name;
  std::function<std::string()> bytes;
  int64_t width, height;
};

void PrintTo(const TrickCase& c, std::ostream* out) { *out << c.name; }

class PictureTrickFile : public testing::TestWithParam<TrickCase> {
protected:
  testsupport::TemporaryDirectory folder;
};

TEST_P(PictureTrickFile, ItsSizeIsTheOneItsDecoderReads) {
  const TrickCase& c = GetParam();
  const std::string bytes = c.bytes();
  const auto size = PictureHeader::DeclaredSize(formatOf(bytes), bytes);
  ASSERT_TRUE(size.has_value());
  EXPECT_EQ(size->Width, c.width);
  EXPECT_EQ(size->Height, c.height);
}

TEST_P(PictureTrickFile, IsRefusedWithoutTakingWhatItsDecoderWouldTake) {
  const auto path = folder / "trick";
  encodedpictures::WriteFile(path, GetParam().bytes());
  const int64_t fileBytes = static_cast<int64_t>(std::filesystem::file_size(path));
  allocationpeak::Start();
  EXPECT_EQ(Picture::OpenToFit(FolderItem(path), 500, 500), nullptr);
  EXPECT_EQ(Picture::Open(FolderItem(path)), nullptr);
  // The file is read in whole, and its copy while it is read.
  EXPECT_LT(allocationpeak::Peak() - 2 * fileBytes, 300 * kMiB);
}

// A PNG chunk that claims more bytes than its file holds: libpng allocates a text, profile
// or EXIF chunk at its claim before reading it. Such a file gives no picture, and its read,
// by Qt's reader or by the reduced one, takes nothing near the claim.
class PNGChunkClaimingTwoGigabytes : public testing::TestWithParam<const char*> {
protected:
  testsupport::TemporaryDirectory folder;
  const std::string bytes = trickpictures::PNGWithOverlongChunk(GetParam(), 2'046'820'356);
};

TEST_P(PNGChunkClaimingTwoGigabytes, GivesNoPictureWithoutTakingWhatItClaims) {
  const auto path = folder / "claim.png";
  encodedpictures::WriteFile(path, bytes);
  allocationpeak::Start();
  EXPECT_EQ(Picture::Open(FolderItem(path)), nullptr);
  EXPECT_EQ(Picture::OpenToFit(FolderItem(path), 8, 8), nullptr);
  EXPECT_LT(allocationpeak::Peak(), 16 * kMiB);
}

TEST_P(PNGChunkClaimingTwoGigabytes, IsSteppedOverByTheReducedReader) {
  allocationpeak::Start();
  EXPECT_TRUE(fw::PNGReducedReader::Read(bytes, 2).isNull());
  EXPECT_LT(allocationpeak::Peak(), 16 * kMiB);
}

INSTANTIATE_TEST_SUITE_P(ChunkTypes, PNGChunkClaimingTwoGigabytes,
                         testing::Values("eXIf", "tEXt", "zTXt", "iTXt", "sPLT"),
                         [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// A chunk past the end chunk is never read: what it claims does not matter.
TEST(PNGChunkClaimingTwoGigabytes, AfterTheEndChunkLeavesThePictureAlone) {
  testsupport::TemporaryDirectory folder;
  const auto path = folder / "after-end.png";
  const std::string png = trickpictures::PNGWithInflatingText(0, 0, trickpictures::PNGText::zTXt);
  encodedpictures::WriteFile(path, png + std::string("\x7A\x00\x00\x04" "eXIf" "MM\0*", 12));
  const auto picture = Picture::Open(FolderItem(path));
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->Width(), 16);
}

// A GIF of 38 bytes whose screen is 65280 pixels wide and whose frame reaches 1028 rows
// down: Qt's GIF reader works 3.5 s of a core on it, in 268 MB. GIFs have a cap of their own,
// below the other formats', and this one is refused before its decoder runs.
TEST(PictureGIFCap, AGIFWithAScreenPastItIsRefusedBeforeItsDecode) {
  const std::string gif("GIF89a\x00\xff\x00\x00\x00\x00\xff\x21\xf9\x04\xff\xff\xff\xf7\x00\x2c\x00\x00"
                        "\x04\x00\x04\x00\x00\x04\x00\x00\x00\x07\xc7\x57\x00\x3b",
                        38);
  const auto size = PictureHeader::DeclaredSize(formatOf(gif), gif);
  ASSERT_TRUE(size.has_value());
  ASSERT_GT(size->Pixels(), Picture::kLargestGIFPixels);
  ASSERT_LE(size->Pixels(), Picture::kLargestWholePixels);
  testsupport::TemporaryDirectory folder;
  const auto path = folder / "wide.gif";
  encodedpictures::WriteFile(path, gif);
  allocationpeak::Start();
  EXPECT_EQ(Picture::Open(FolderItem(path)), nullptr);
  EXPECT_EQ(Picture::OpenToFit(FolderItem(path), 500, 500), nullptr);
  EXPECT_LT(allocationpeak::Peak(), 16 * kMiB);
}

trickpictures::JPEGLayout smallProgressive(int components) {
  return {.width = 16, .height = 16, .components = components, .progressive = true};
}

INSTANTIATE_TEST_SUITE_P(
    LyingHeaders, PictureTrickFile,
    testing::Values(
        TrickCase{"JPEGWithAHiddenFrame",
                  [] { return trickpictures::WithHiddenFrame(trickpictures::JPEG(smallProgressive(3)), 16384, 16384); },
                  16384, 16384},
        TrickCase{"CMYKJPEGWithAHiddenFrame",
                  [] { return trickpictures::WithHiddenFrame(trickpictures::JPEG(smallProgressive(4)), 16384, 16384); },
                  16384, 16384},
        TrickCase{"TIFFNamingItsSidesTwice", [] { return trickpictures::TIFFWithSidesTwice(16384, 16); }, 16384,
                  16384},
        TrickCase{"PBMWhoseCommentEndsInACarriageReturn",
                  [] { return trickpictures::PBMWithCarriageReturnComment(16384, 16384); }, 16384, 16384},
        TrickCase{"FloatTIFF", [] { return trickpictures::FloatTIFF(8192, 8192); }, 8192, 8192}),
    [](const testing::TestParamInfo<TrickCase>& info) { return std::string(info.param.name); });

// A progressive JPEG walks every block again in each scan: a small file of thousands of
// scans takes many seconds, and is refused; the usual few scans of a photo are not.
struct ScanCase {
  const char* name;
  int side;
  int scans;
  bool stored;
};

void PrintTo(const ScanCase& c, std::ostream* out) { *out << c.name; }

class PictureScans : public testing::TestWithParam<ScanCase> {
protected:
  testsupport::TemporaryDirectory folder;
};

TEST_P(PictureScans, AreBoundedByTheBlocksTheyWalk) {
  const ScanCase& c = GetParam();
  const auto path = folder / "scans.jpg";
  const std::string jpeg = trickpictures::JPEG({.width = c.side, .height = c.side, .components = 1,
                                                .progressive = true, .flat = true});
  encodedpictures::WriteFile(path, trickpictures::WithScans(jpeg, c.scans));
  EXPECT_EQ(Picture::Open(FolderItem(path)) != nullptr, c.stored);
  EXPECT_EQ(Picture::OpenToFit(FolderItem(path), 100, 100) != nullptr, c.stored);
}

INSTANTIATE_TEST_SUITE_P(
    ProgressiveJPEGs, PictureScans,
    testing::Values(ScanCase{"FewScans", 1024, 6, true},
                    ScanCase{"ManyScansOfASmallPicture", 256, 2000, true},
                    ScanCase{"ThousandsOfScansOfALargePicture", 2048, 4000, false},
                    ScanCase{"ThousandScansOfAHugePicture", 8192, 1000, false}),
    [](const testing::TestParamInfo<ScanCase>& info) { return std::string(info.param.name); });

// Each format and depth the program takes, decoded whole under a count of every allocation
// (the decoder libraries' own included): what it took at its peak is within the estimate
// the budget is held for. The file's read and the decoders' fixed state lie outside it.
struct EstimateCase {
  const char* name;
  std::function<std::string()> bytes;
};

void PrintTo(const EstimateCase& c, std::ostream* out) { *out << c.name; }

class PictureEstimate : public testing::TestWithParam<EstimateCase> {
protected:
  testsupport::TemporaryDirectory folder;
};

constexpr int kSide = 1024;
// Qt's reader objects, libjpeg's and libtiff's fixed tables, zlib's window: well below a
// byte a pixel of these pictures.
constexpr int64_t kFixedStateBytes = kMiB;

TEST_P(PictureEstimate, HoldsWhatTheDecodeTakes) {
  const std::string bytes = GetParam().bytes();
  const Format format = formatOf(bytes);
  const auto estimate = PictureHeader::DecodeMemory(format, bytes);
  ASSERT_TRUE(estimate.has_value());
  const auto path = folder / "picture";
  encodedpictures::WriteFile(path, bytes);
  // The first decode of a format loads its plug-in, which stays.
  ASSERT_NE(Picture::Open(FolderItem(path)), nullptr);
  allocationpeak::Start();
  auto picture = Picture::Open(FolderItem(path));
  const int64_t peak = allocationpeak::Peak();
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(int64_t{picture->Width()} * picture->Height(), int64_t{kSide} * kSide);
  // The picture kept is counted too: a count that saw nothing would pass any estimate.
  EXPECT_GE(peak, int64_t{kSide} * kSide * 4);
  // Besides the estimate: the file's second copy while it is read.
  EXPECT_LE(peak, *estimate + static_cast<int64_t>(bytes.size()) + kFixedStateBytes)
      << "estimated " << *estimate << " bytes";
}

std::string jpeg(int components, bool progressive, int sampling) {
  return trickpictures::JPEG({.width = kSide, .height = kSide, .components = components, .progressive = progressive,
                              .horizontalSampling = sampling, .verticalSampling = sampling});
}

INSTANTIATE_TEST_SUITE_P(
    FormatsAndDepths, PictureEstimate,
    testing::Values(
        EstimateCase{"BaselineJPEG", [] { return jpeg(3, false, 2); }},
        EstimateCase{"ProgressiveJPEG", [] { return jpeg(3, true, 2); }},
        EstimateCase{"ProgressiveJPEGUnsampled", [] { return jpeg(3, true, 1); }},
        EstimateCase{"GreyProgressiveJPEG", [] { return jpeg(1, true, 1); }},
        EstimateCase{"CMYKJPEG", [] { return jpeg(4, false, 1); }},
        EstimateCase{"CMYKProgressiveJPEG", [] { return jpeg(4, true, 1); }},
        EstimateCase{"PNG", [] { return encoded(kSide, kSide, QImage::Format_RGB32, "png"); }},
        EstimateCase{"PNGWithAlpha", [] { return encoded(kSide, kSide, QImage::Format_ARGB32, "png"); }},
        EstimateCase{"DeepPNG", [] { return encoded(kSide, kSide, QImage::Format_RGBA64, "png"); }},
        EstimateCase{"PalettePNG", [] { return encoded(kSide, kSide, QImage::Format_Indexed8, "png"); }},
        EstimateCase{"GreyPNG", [] { return encoded(kSide, kSide, QImage::Format_Grayscale8, "png"); }},
        EstimateCase{"DeepGreyPNG", [] { return encoded(kSide, kSide, QImage::Format_Grayscale16, "png"); }},
        EstimateCase{"TIFF", [] { return encoded(kSide, kSide, QImage::Format_RGB32, "tiff"); }},
        EstimateCase{"LZWTIFFWithAlpha",
                     [] { return lzwTIFF(encodedpictures::Patterned(kSide, kSide, QImage::Format_ARGB32)); }},
        EstimateCase{"DeepTIFF", [] { return encoded(kSide, kSide, QImage::Format_RGBA64, "tiff"); }},
        EstimateCase{"FloatTIFF", [] { return trickpictures::FloatTIFF(kSide, kSide); }},
        EstimateCase{"PaletteTIFF", [] { return encoded(kSide, kSide, QImage::Format_Indexed8, "tiff"); }},
        EstimateCase{"GreyTIFF", [] { return encoded(kSide, kSide, QImage::Format_Grayscale8, "tiff"); }},
        EstimateCase{"BMP", [] { return encoded(kSide, kSide, QImage::Format_RGB32, "bmp"); }},
        EstimateCase{"RunLengthBMP", [] { return trickpictures::RunLengthBMP(kSide, kSide); }},
        EstimateCase{"GIF", [] { return trickpictures::GIF(kSide, kSide); }},
        EstimateCase{"WebPLossy",
                     [] {
                       return encodedpictures::Encoded(encodedpictures::Patterned(kSide, kSide, QImage::Format_RGB32),
                                                       "webp", 80);
                     }},
        EstimateCase{"WebPLossless",
                     [] {
                       return encodedpictures::Encoded(encodedpictures::Patterned(kSide, kSide, QImage::Format_RGB32),
                                                       "webp", 100);
                     }},
        EstimateCase{"WebPWithAlpha",
                     [] {
                       return encodedpictures::Encoded(encodedpictures::Patterned(kSide, kSide, QImage::Format_ARGB32),
                                                       "webp", 80);
                     }},
        EstimateCase{"PPM", [] { return encoded(kSide, kSide, QImage::Format_RGB32, "ppm"); }},
        EstimateCase{"PGM", [] { return encoded(kSide, kSide, QImage::Format_Grayscale8, "pgm"); }},
        EstimateCase{"PBM", [] { return encoded(kSide, kSide, QImage::Format_Mono, "pbm"); }}),
    [](const testing::TestParamInfo<EstimateCase>& info) { return std::string(info.param.name); });

// A file cut short gives no picture, whatever its format: not one whose missing rows are
// made up by the decoder.
struct CutCase {
  const char* name;
  std::function<std::string()> bytes;
};

void PrintTo(const CutCase& c, std::ostream* out) { *out << c.name; }

class PictureCutShort : public testing::TestWithParam<CutCase> {
protected:
  testsupport::TemporaryDirectory folder;
};

constexpr int kCutSide = 200;

TEST_P(PictureCutShort, GivesNoPictureWhileTheWholeFileGivesOne) {
  const std::string bytes = GetParam().bytes();
  const auto path = folder / "picture";
  encodedpictures::WriteFile(path, bytes);
  ASSERT_NE(Picture::Open(FolderItem(path)), nullptr);
  for (const size_t length : {bytes.size() / 4, bytes.size() / 2, bytes.size() * 3 / 4}) {
    encodedpictures::WriteFile(path, bytes.substr(0, length));
    EXPECT_EQ(Picture::Open(FolderItem(path)), nullptr) << length << " of " << bytes.size() << " bytes";
    EXPECT_EQ(Picture::OpenToFit(FolderItem(path), 50, 50), nullptr) << length << " of " << bytes.size() << " bytes";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, PictureCutShort,
    testing::Values(
        CutCase{"JPEG", [] { return trickpictures::JPEG({.width = kCutSide, .height = kCutSide}); }},
        CutCase{"ProgressiveJPEG",
                [] { return trickpictures::JPEG({.width = kCutSide, .height = kCutSide, .progressive = true}); }},
        CutCase{"PNG", [] { return encoded(kCutSide, kCutSide, QImage::Format_RGB32, "png"); }},
        CutCase{"GIF", [] { return trickpictures::GIF(kCutSide, kCutSide); }},
        CutCase{"BMP", [] { return encoded(kCutSide, kCutSide, QImage::Format_RGB32, "bmp"); }},
        CutCase{"PaletteBMP", [] { return encoded(kCutSide, kCutSide, QImage::Format_Indexed8, "bmp"); }},
        CutCase{"RunLengthBMP", [] { return trickpictures::RunLengthBMP(kCutSide, kCutSide); }},
        CutCase{"TIFF", [] { return encoded(kCutSide, kCutSide, QImage::Format_RGB32, "tiff"); }},
        CutCase{"WebP",
                [] {
                  return encodedpictures::Encoded(encodedpictures::Patterned(kCutSide, kCutSide, QImage::Format_RGB32),
                                                  "webp", 80);
                }},
        CutCase{"PGM", [] { return encoded(kCutSide, kCutSide, QImage::Format_Grayscale8, "pgm"); }},
        CutCase{"PPM", [] { return encoded(kCutSide, kCutSide, QImage::Format_RGB32, "ppm"); }}),
    [](const testing::TestParamInfo<CutCase>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// The store's own reader reads a PPM's header itself; where it reads a larger picture than
// Qt's reader, whose size was budgeted (a comment ending in a lone carriage return), it
// may not take more than that budget.
TEST(PictureStoreReader, TakesNoMoreThanTheSizeBudgeted) {
  testsupport::TemporaryDirectory folder;
  const auto path = folder / "store.ppm";
  // Its samples and as many bytes again: the file alone holds more than that reader's
  // picture would take.
  encodedpictures::WriteFile(path, "P6\n#\r64 64 255\n2 2\n255\n" + std::string(64 * 64 * 3 * 2, '\x40'));
  const auto budgeted = PictureHeader::DeclaredSize(Format::Netpbm,
                                                    "P6\n#\r64 64 255\n2 2\n255\n" + std::string(12, '\0'));
  ASSERT_TRUE(budgeted.has_value());
  EXPECT_EQ(budgeted->Width, 2);
  const auto picture = Picture::Open(FolderItem(path));
  if (picture) {
    EXPECT_LE(picture->Width(), 2);
    EXPECT_LE(picture->Height(), 2);
  }
}

}  // namespace

namespace {

// A JPEG read to fit a box may claim more than 64 million pixels where its reduced decode
// takes no more memory than a picture of that many: a baseline one always (its decoder
// keeps only the small picture), a progressive one only while the coefficients of the
// whole image, which its decoder keeps, stay within it: 3 bytes a pixel for a colour photo
// sampled as cameras write it (4:2:0), 2 for grey.
struct LargeJPEGCase {
  const char* name;
  int width, height;
  int components;
  bool stored;
};

void PrintTo(const LargeJPEGCase& c, std::ostream* out) { *out << c.name; }

class LargeProgressiveJPEGs : public testing::TestWithParam<LargeJPEGCase> {
protected:
  testsupport::TemporaryDirectory folder;
};

TEST_P(LargeProgressiveJPEGs, AreReadWhileTheirCoefficientsTakeNoMoreThanA64MegapixelPicture) {
  const LargeJPEGCase& c = GetParam();
  const auto path = folder / "large.jpg";
  const int sampling = c.components == 1 ? 1 : 2;
  const std::string jpeg = trickpictures::JPEG({.width = c.width, .height = c.height, .components = c.components,
                                                .progressive = true, .horizontalSampling = sampling,
                                                .verticalSampling = sampling, .flat = true});
  encodedpictures::WriteFile(path, jpeg);
  // As a dropped file is read: by a picture helper, within the memory granted.
  const auto picture = fw::PictureHelpers::OpenToFit(FolderItem(path), 500).Fitted;
  EXPECT_EQ(picture != nullptr, c.stored);
  if (picture) {
    EXPECT_EQ(std::max(picture->Width(), picture->Height()), 500);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, LargeProgressiveJPEGs,
    testing::Values(LargeJPEGCase{"Colour80Megapixels", 10000, 8000, 3, true},
                    LargeJPEGCase{"Colour96Megapixels", 10000, 9600, 3, false},
                    LargeJPEGCase{"Grey100Megapixels", 10000, 10000, 1, true}),
    [](const testing::TestParamInfo<LargeJPEGCase>& info) { return std::string(info.param.name); });

}  // namespace
