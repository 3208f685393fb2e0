/*
 * Exercises Picture from creation to file round trips: blank and in-place-filled pictures, pixel
 * access through its surface, transparency laid over white, RGB sample extraction, JPEG and pixmap
 * saving, saving into a private folder store, opening JPEG, PNG and pixmap files, and
 * white-transparent drawing. Helpers build pictures with known content (flat quarters, dense
 * detail, every channel value) and read back files and pixels so results can be compared exactly
 * or within a tolerance. Each file test works inside its own temporary directory. The
 * parameterized suites name their cases through PrintTo and a name generator, so a failure shows
 * the case name rather than raw bytes.
 */
#include "framework/media/Picture.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QBuffer>
#include <QImageWriter>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "framework/core/PrivateFolder.h"
#include "framework/media/Color.h"
#include "framework/media/EncodedPictures.h"
#include "framework/media/RGBSurface.h"
#include "support/TemporaryDirectory.h"

using namespace std::string_literals;

namespace {

using fw::Color;
using fw::FolderItem;
using fw::NewPicture;
using fw::NewPictureFilledBy;
using fw::Picture;

const Color kWhite = Color::RGB(255, 255, 255);
const Color kBlack = Color::RGB(0, 0, 0);

// Binary mode keeps bytes as written, which the exact comparisons against pixmap and JPEG content
// depend on.
std::string contentOf(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

// Rows go from the top and pixels from the left, so a pixel's index in the vector is y * width +
// x; every vector comparison in this file relies on that order.
std::vector<Color> allPixels(Picture& picture) {
  std::vector<Color> pixels;
  auto surface = picture.Surface();
  for (int32_t y = 0; y < picture.Height(); ++y)
    for (int32_t x = 0; x < picture.Width(); ++x) pixels.push_back(surface.Pixel(x, y));
  return pixels;
}

// Four flat quarters of clearly different colours; JPEG keeps flat areas close to exact.
const Color kQuarters[4] = {Color::RGB(220, 30, 30), Color::RGB(30, 200, 40),
                            Color::RGB(20, 40, 210), Color::RGB(240, 220, 20)};

// The colour index is (y / 16) * 2 + x / 16: pixel (20, 5) takes entry 1, the top-right quarter,
// and pixel (3, 17) takes entry 2, the bottom-left one.
std::shared_ptr<Picture> quarteredPicture() {
  auto picture = NewPicture(32, 32);
  auto surface = picture->Surface();
  for (int32_t y = 0; y < 32; ++y)
    for (int32_t x = 0; x < 32; ++x) surface.Pixel(x, y, kQuarters[(y / 16) * 2 + x / 16]);
  return picture;
}

// Detail everywhere, so that most of its JPEG is scan data rather than tables.
QImage detailedImage() {
  // Red follows x, green follows y and blue follows the low byte of x * y, so neighbouring pixels
  // always differ and no block of the image is flat.
  QImage image(128, 128, QImage::Format_RGB32);
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) image.setPixel(x, y, qRgb(x * 2, y * 2, (x * y) & 0xFF));
  return image;
}

// Each channel is checked on its own, so a single failure names the channel that drifted under
// lossy coding or blending.
void expectCloseTo(Color actual, Color expected, int tolerance) {
  EXPECT_NEAR(actual.Red, expected.Red, tolerance);
  EXPECT_NEAR(actual.Green, expected.Green, tolerance);
  EXPECT_NEAR(actual.Blue, expected.Blue, tolerance);
}

TEST(Picture, ANewPictureIsOpaqueWhite) {
  auto picture = NewPicture(3, 2);
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->Width(), 3);
  EXPECT_EQ(picture->Height(), 2);
  EXPECT_EQ(allPixels(*picture), std::vector<Color>(6, kWhite));
  // Format_RGB32 always reads with an alpha of 255, which the next check confirms for the last
  // pixel.
  EXPECT_EQ(picture->Image().format(), QImage::Format_RGB32);
  EXPECT_EQ(qAlpha(picture->Image().pixel(2, 1)), 255);
}

// Parameters are a width and height pair handed straight to NewPicture.
class NewPictureRefused : public testing::TestWithParam<std::pair<int32_t, int32_t>> {};

TEST_P(NewPictureRefused, NonPositiveSizes) {
  EXPECT_EQ(NewPicture(GetParam().first, GetParam().second), nullptr);
}

// Zero or negative on either side must give no picture; the int32_t minimum is the most negative
// width there is.
INSTANTIATE_TEST_SUITE_P(Sizes, NewPictureRefused,
                         testing::Values(std::pair{0, 0}, std::pair{0, 5}, std::pair{5, 0},
                                         std::pair{-1, 5}, std::pair{5, -1},
                                         std::pair{std::numeric_limits<int32_t>::min(), 1}));

// The pixels a reader writes in place are the picture's, from a few to a block laid in huge
// pages, and they outlive the picture for a copy still sharing them.
TEST(Picture, APictureFilledInPlaceKeepsWhatWasWrittenAtEverySize) {
  // Each pixel is opaque, with its low 24 bits taken from its index times a large constant, so
  // neighbouring indices get unlike colours and a misplaced pixel shows; index 0 gives 0xFF000000.
  const auto valueAt = [](int64_t at) { return 0xFF000000u | static_cast<uint32_t>(at * 2654435761u & 0xFFFFFFu); };
  // The sizes run from six pixels through two megapixels to 4097 x 4096, just over sixteen
  // megapixels with an odd width.
  for (const auto& [width, height] : {std::pair{3, 2}, std::pair{2048, 1024}, std::pair{4097, 4096}}) {
    SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
    int32_t fills = 0;
    auto picture = NewPictureFilledBy(width, height, [&](std::span<uint32_t> pixels) {
      ++fills;
      // The span must cover exactly width * height pixels, computed in 64 bits like the indices it
      // is compared with.
      EXPECT_EQ(pixels.size(), static_cast<size_t>(int64_t{width} * height));
      for (size_t at = 0; at < pixels.size(); ++at) pixels[at] = valueAt(static_cast<int64_t>(at));
      return true;
    });
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(fills, 1);
    const QImage shared = picture->Image();
    // Resetting drops the last Picture, leaving only the QImage copy to hold the pixels that are
    // checked next.
    picture.reset();
    ASSERT_EQ(shared.size(), QSize(width, height));
    // Corners and centre are enough to catch a wrong row stride: for 3 x 2, pixel (2, 1) must hold
    // index 1 * 3 + 2 = 5.
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{width - 1, 0}, std::pair{0, height - 1},
                               std::pair{width - 1, height - 1}, std::pair{width / 2, height / 2}})
      EXPECT_EQ(shared.pixel(x, y), valueAt(int64_t{y} * width + x)) << x << ", " << y;
  }
}

TEST(Picture, APictureFilledInPlaceIsNoneWhenItCannotBeMadeOrFilled) {
  bool asked = false;
  // The fill records that it ran and returns true, so the first two refusals must come before any
  // fill is asked for.
  const auto fill = [&](std::span<uint32_t>) { return asked = true; };
  EXPECT_EQ(NewPictureFilledBy(0, 5, fill), nullptr);
  // 8193 * 8192 is 67,117,056 pixels, just past 64 * 1024 * 1024 = 67,108,864.
  EXPECT_EQ(NewPictureFilledBy(8193, 8192, fill), nullptr);  // above 64 megapixels
  EXPECT_FALSE(asked);
  // A size that can be made still gives no picture when the fill answers false.
  EXPECT_EQ(NewPictureFilledBy(2048, 2048, [](std::span<uint32_t>) { return false; }), nullptr);
}

TEST(Picture, AnEmptyPictureHasNoPixels) {
  // Constructed directly rather than through NewPicture, a zero size gives an empty object, not
  // null; its surface ignores writes and reads black.
  Picture empty(0, 0);
  EXPECT_EQ(empty.Width(), 0);
  EXPECT_EQ(empty.Height(), 0);
  auto surface = empty.Surface();
  surface.Pixel(0, 0, kWhite);
  EXPECT_EQ(surface.Pixel(0, 0), kBlack);
  // A negative width is held as zero.
  EXPECT_EQ(Picture(-3, 4).Width(), 0);
}

// Distinct corners show a swapped or mirrored coordinate.
TEST(Picture, PixelsAreSetAndReadWhereTheyAre) {
  // The middle column is never written, so it must stay white between the corners in the row-major
  // expectation.
  auto picture = NewPicture(3, 2);
  auto surface = picture->Surface();
  const Color topLeft = Color::RGB(1, 2, 3), topRight = Color::RGB(40, 50, 60),
              bottomLeft = Color::RGB(200, 100, 0), bottomRight = Color::RGB(0, 255, 128);
  surface.Pixel(0, 0, topLeft);
  surface.Pixel(2, 0, topRight);
  surface.Pixel(0, 1, bottomLeft);
  surface.Pixel(2, 1, bottomRight);
  EXPECT_EQ(allPixels(*picture),
            (std::vector<Color>{topLeft, kWhite, topRight, bottomLeft, kWhite, bottomRight}));
  EXPECT_EQ(qAlpha(picture->Image().pixel(0, 1)), 255);
}

// Parameters are an x, y pair tested against a 3 x 2 picture.
class PictureOutside : public testing::TestWithParam<std::pair<int32_t, int32_t>> {};

TEST_P(PictureOutside, ReadsBlackAndWritesNothing) {
  auto picture = NewPicture(3, 2);
  auto surface = picture->Surface();
  auto [x, y] = GetParam();
  // Out-of-range reads give black, and the write below must leave all six pixels white.
  EXPECT_EQ(surface.Pixel(x, y), kBlack);
  surface.Pixel(x, y, Color::RGB(9, 9, 9));
  EXPECT_EQ(allPixels(*picture), std::vector<Color>(6, kWhite));
}

// One step past each edge, both past the far corner, and the int32_t extremes.
INSTANTIATE_TEST_SUITE_P(Coordinates, PictureOutside,
                         testing::Values(std::pair{-1, 0}, std::pair{0, -1}, std::pair{3, 0},
                                         std::pair{0, 2}, std::pair{3, 2},
                                         std::pair{std::numeric_limits<int32_t>::min(), 0},
                                         std::pair{0, std::numeric_limits<int32_t>::max()}));

// Blending over white gives c * a / 255 + 255 * (255 - a) / 255 per channel; for red at alpha 128
// that is 255 for red and 127 for green and blue, give or take rounding.
TEST(Picture, TransparentPartsOfAnImageAreLaidOverWhite) {
  QImage image(2, 1, QImage::Format_ARGB32);
  image.setPixel(0, 0, qRgba(0, 0, 0, 0));
  image.setPixel(1, 0, qRgba(255, 0, 0, 128));
  Picture picture(image);
  auto surface = picture.Surface();
  EXPECT_EQ(surface.Pixel(0, 0), kWhite);
  // The tolerance of 1 allows either rounding direction of the 128 / 255 blend.
  expectCloseTo(surface.Pixel(1, 0), Color::RGB(255, 127, 127), 1);
  EXPECT_EQ(qAlpha(picture.Image().pixel(0, 0)), 255);
  EXPECT_EQ(qAlpha(picture.Image().pixel(1, 0)), 255);
}

TEST(Picture, AnImageOfAnotherLayoutIsStillReadAndWrittenSafely) {
  QImage gray(2, 2, QImage::Format_Grayscale8);
  gray.fill(100);
  Picture picture(gray);
  // Assigning through Image() skips the constructor, leaving 8-bit gray data in the picture.
  picture.Image() = gray;  // put back behind the picture's back
  auto surface = picture.Surface();
  EXPECT_EQ(surface.Pixel(1, 1), Color::RGB(100, 100, 100));
  surface.Pixel(1, 1, Color::RGB(10, 20, 30));
  // The exact read-back of a coloured write shows it was not reduced to one gray level.
  EXPECT_EQ(surface.Pixel(1, 1), Color::RGB(10, 20, 30));
  EXPECT_EQ(surface.Pixel(0, 0), Color::RGB(100, 100, 100));
}

// The picture is built by a factory so each run gets a fresh one; samples is the expected byte
// string.
struct SamplesCase {
  std::string name;
  std::function<Picture()> picture;
  std::string samples;
};

// Lets gtest show the case name instead of dumping the object's bytes.
void PrintTo(const SamplesCase& c, std::ostream* out) { *out << c.name; }

class PictureRGBSamples : public testing::TestWithParam<SamplesCase> {};

// RGBSamples gives three bytes per pixel in red, green, blue order, rows from the top.
TEST_P(PictureRGBSamples, AreRedGreenBluePerPixelRowByRowFromTheTop) {
  EXPECT_EQ(GetParam().picture().RGBSamples(), GetParam().samples);
}

// Pixels are given row-major and must number at least width * height.
Picture pictureOf(int32_t width, int32_t height, const std::vector<Color>& pixels) {
  Picture picture(width, height);
  auto surface = picture.Surface();
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) surface.Pixel(x, y, pixels[static_cast<size_t>(y * width + x)]);
  return picture;
}

// The cases cover horizontal and vertical order, no pixels, an ARGB32 source and a layout swapped
// in afterwards.
INSTANTIATE_TEST_SUITE_P(
    Layouts, PictureRGBSamples,
    testing::Values(
        SamplesCase{"RedBesideBlue",
                    [] { return pictureOf(2, 1, {Color::RGB(255, 0, 0), Color::RGB(0, 0, 255)}); },
                    "\xFF\x00\x00\x00\x00\xFF"s},
        SamplesCase{"WhiteAboveBlack", [] { return pictureOf(1, 2, {kWhite, kBlack}); },
                    "\xFF\xFF\xFF\x00\x00\x00"s},
        SamplesCase{"Empty", [] { return Picture(0, 0); }, ""},
        // An ARGB32 picture is read as it is; its transparency was laid over white.
        SamplesCase{"FromATransparentImage",
                    [] {
                      // The transparent black pixel becomes white and the opaque one keeps its
                      // channels.
                      QImage image(2, 1, QImage::Format_ARGB32);
                      image.setPixel(0, 0, qRgba(0, 0, 0, 0));
                      image.setPixel(1, 0, qRgba(10, 20, 30, 255));
                      return Picture(image);
                    },
                    "\xFF\xFF\xFF\x0A\x14\x1E"s},
        // Put back behind the picture's back: any other layout is converted first.
        SamplesCase{"AnotherLayout",
                    [] {
                      QImage gray(2, 1, QImage::Format_Grayscale8);
                      gray.setPixel(0, 0, qRgb(100, 100, 100));
                      gray.setPixel(1, 0, qRgb(200, 200, 200));
                      // The picture is made 1 x 1 but its image is replaced by a 2 x 1 gray one,
                      // so the six expected bytes show the samples follow the current image, each
                      // gray level repeated in all three channels.
                      Picture picture(1, 1);
                      picture.Image() = gray;
                      return picture;
                    },
                    "\x64\x64\x64\xC8\xC8\xC8"s}),
    [](const testing::TestParamInfo<SamplesCase>& info) { return info.param.name; });

// Checks the first two bytes for the JPEG start-of-image marker, then reopens the file and samples
// each quarter's centre.
TEST(Picture, SaveAsJPEGWritesAJPEGThatOpensWithTheSameColours) {
  testsupport::TemporaryDirectory folder;
  FolderItem file(folder / "quarters.jpg");
  ASSERT_TRUE(quarteredPicture()->SaveAsJPEG(file));

  std::string bytes = contentOf(file.Path());
  ASSERT_GE(bytes.size(), 2u);
  EXPECT_EQ(static_cast<uint8_t>(bytes[0]), 0xFF);
  EXPECT_EQ(static_cast<uint8_t>(bytes[1]), 0xD8);

  auto opened = Picture::Open(file);
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(opened->Width(), 32);
  EXPECT_EQ(opened->Height(), 32);
  auto surface = opened->Surface();
  // Quarter q is sampled at (8 + (q % 2) * 16, 8 + (q / 2) * 16), so q = 3 gives (24, 24), eight
  // pixels from every colour boundary where JPEG ringing is worst; 12 absorbs the remaining loss.
  for (int quarter = 0; quarter < 4; ++quarter)
    expectCloseTo(surface.Pixel(8 + (quarter % 2) * 16, 8 + (quarter / 2) * 16), kQuarters[quarter],
                  12);
}

// Byte-for-byte equality with a QImageWriter JPEG at kDefaultJPEGQuality shows SaveAsJPEG encodes
// the same image with that quality and adds nothing; the constant itself is pinned to 90.
TEST(Picture, SaveAsJPEGUsesTheDefaultQuality) {
  testsupport::TemporaryDirectory folder;
  FolderItem file(folder / "quarters.jpg");
  auto picture = quarteredPicture();
  ASSERT_TRUE(picture->SaveAsJPEG(file));
  QImage image = picture->Image();
  QByteArray expected;
  QBuffer buffer(&expected);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "jpeg");
  writer.setQuality(Picture::kDefaultJPEGQuality);
  ASSERT_TRUE(writer.write(image));
  EXPECT_EQ(contentOf(file.Path()), expected.toStdString());
  EXPECT_EQ(Picture::kDefaultJPEGQuality, 90);
}

// Root may write anywhere the mode bits forbid, but not below a file or into /proc.
TEST(Picture, SaveAsJPEGWhereNoFileCanBeWrittenAnswersFalse) {
  // The targets are below a regular file, in a missing folder, under /proc, and the folder itself;
  // the plain file must keep its bytes afterwards.
  testsupport::TemporaryDirectory folder;
  encodedpictures::WriteFile(folder / "plain", "not a folder");
  auto picture = quarteredPicture();
  for (const std::filesystem::path& path :
       {folder / "plain" / "out.jpg", folder / "missing" / "out.jpg",
        std::filesystem::path("/proc/out.jpg"), folder.Path()}) {
    EXPECT_FALSE(picture->SaveAsJPEG(FolderItem(path))) << path;
  }
  EXPECT_EQ(contentOf(folder / "plain"), "not a folder");
}

// An empty picture is refused before any file is created.
TEST(Picture, SaveAsJPEGOfAnEmptyPictureAnswersFalse) {
  testsupport::TemporaryDirectory folder;
  EXPECT_FALSE(Picture(0, 0).SaveAsJPEG(FolderItem(folder / "empty.jpg")));
  EXPECT_FALSE(std::filesystem::exists(folder / "empty.jpg"));
}

// The second pixel keeps its colour channels but has alpha 0, so only white may come back, not 10,
// 20, 30.
TEST(Picture, OpenReadsAPNGAndLaysItsTransparencyOverWhite) {
  testsupport::TemporaryDirectory folder;
  QImage image(2, 1, QImage::Format_ARGB32);
  image.setPixel(0, 0, qRgba(10, 20, 30, 255));
  image.setPixel(1, 0, qRgba(10, 20, 30, 0));
  encodedpictures::WriteFile(folder / "picture.png", encodedpictures::Encoded(image, "png"));
  auto picture = Picture::Open(FolderItem(folder / "picture.png"));
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->Surface().Pixel(0, 0), Color::RGB(10, 20, 30));
  EXPECT_EQ(picture->Surface().Pixel(1, 0), kWhite);
}

// An APP1 segment holding a thumbnail with its own end-of-image marker, put in front of
// the real image as cameras do.
std::string withThumbnailSegment(const std::string& jpeg) {
  // The s suffix keeps the embedded NUL bytes; the payload is a four-letter tag, two NULs and a
  // bare start and end marker pair, ten bytes in all.
  std::string thumbnail = "Exif\0\0\xFF\xD8\xFF\xD9"s;
  std::string segment = "\xFF\xE1"s;
  // The segment length is big-endian and counts its own two bytes but not the marker: 10 + 2 = 12,
  // written as 0x00 then 0x0C.
  segment += static_cast<char>(((thumbnail.size() + 2) >> 8) & 0xFF);
  segment += static_cast<char>((thumbnail.size() + 2) & 0xFF);
  // The segment goes right after the file's first two bytes, the start marker.
  return jpeg.substr(0, 2) + segment + thumbnail + jpeg.substr(2);
}

// A captureless lambda converts to this pointer; it gets a valid JPEG and PNG of detailedImage to
// damage.
struct UnreadableCase {
  const char* name;
  std::string (*bytes)(const std::string& jpeg, const std::string& png);
};

void PrintTo(const UnreadableCase& c, std::ostream* out) { *out << c.name; }

class PictureOpenRefused : public testing::TestWithParam<UnreadableCase> {};

TEST_P(PictureOpenRefused, AnswersNil) {
  testsupport::TemporaryDirectory folder;
  std::string jpeg = encodedpictures::Encoded(detailedImage(), "jpeg");
  std::string png = encodedpictures::Encoded(detailedImage(), "png");
  // The file has no extension, so the name gives no hint of its type.
  encodedpictures::WriteFile(folder / "file", GetParam().bytes(jpeg, png));
  EXPECT_EQ(Picture::Open(FolderItem(folder / "file")), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Files, PictureOpenRefused,
    testing::Values(
        UnreadableCase{"Text", [](const std::string&, const std::string&) {
                         return std::string("%PDF-1.4 not a picture at all\n");
                       }},
        UnreadableCase{"Empty", [](const std::string&, const std::string&) { return std::string(); }},
        UnreadableCase{"JPEGHeaderOnly",
                       [](const std::string& jpeg, const std::string&) { return jpeg.substr(0, 20); }},
        UnreadableCase{"JPEGCutInTheScan",
                       [](const std::string& jpeg, const std::string&) {
                         // A quarter is cut from the end, landing inside the scan data since most
                         // of this JPEG is scan.
                         return jpeg.substr(0, jpeg.size() - jpeg.size() / 4);
                       }},
        UnreadableCase{"JPEGWithThumbnailCutInTheScan",
                       [](const std::string& jpeg, const std::string&) {
                         // The cut length comes from the original JPEG size, so the thumbnailed
                         // file also loses the 14 inserted bytes; the thumbnail's own end marker
                         // must not make the truncated file pass.
                         return withThumbnailSegment(jpeg).substr(0, jpeg.size() - jpeg.size() / 4);
                       }},
        UnreadableCase{"JPEGWithASegmentLongerThanTheFile",
                       [](const std::string& jpeg, const std::string&) {
                         // An APP1 length of 0xFFFF claims 65,535 bytes, but at most 100 bytes
                         // follow.
                         return jpeg.substr(0, 2) + "\xFF\xE1\xFF\xFF" + jpeg.substr(2, 100);
                       }},
        UnreadableCase{"JPEGWithoutItsEndMarker",
                       [](const std::string& jpeg, const std::string&) {
                         // Only the final two bytes, the end-of-image marker, are removed.
                         return jpeg.substr(0, jpeg.size() - 2);
                       }},
        UnreadableCase{"PNGCutInHalf",
                       [](const std::string&, const std::string& png) {
                         return png.substr(0, png.size() / 2);
                       }}),
    [](const testing::TestParamInfo<UnreadableCase>& info) { return info.param.name; });

// The thumbnail's end marker must not stop the reader before the real image; the top-left quarter
// centre must still match.
TEST(Picture, OpenAcceptsAJPEGWithAThumbnailSegment) {
  testsupport::TemporaryDirectory folder;
  encodedpictures::WriteFile(folder / "camera.jpg",
                             withThumbnailSegment(encodedpictures::Encoded(quarteredPicture()->Image(), "jpeg")));
  auto picture = Picture::Open(FolderItem(folder / "camera.jpg"));
  ASSERT_NE(picture, nullptr);
  expectCloseTo(picture->Surface().Pixel(8, 8), kQuarters[0], 12);
}

TEST(Picture, OpenOfSomethingOtherThanAFileAnswersNil) {
  testsupport::TemporaryDirectory folder;
  // A FIFO, a folder and a missing path must each give no picture.
  ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0600), 0);
  EXPECT_EQ(Picture::Open(FolderItem(folder / "pipe")), nullptr);
  EXPECT_EQ(Picture::Open(FolderItem(folder.Path())), nullptr);
  EXPECT_EQ(Picture::Open(FolderItem(folder / "missing.jpg")), nullptr);
}

// Every channel value in every position, so that a swapped or rounded sample shows.
std::shared_ptr<Picture> everyValuePicture() {
  // The 37 * 23 = 851 pixels get channel values wrapped modulo 256 by the casts; the multipliers 7
  // and 13 are odd, so over 256 consecutive pixels each channel takes every value. Pixel 1 is (1,
  // 10, 242).
  auto picture = NewPicture(37, 23);
  auto surface = picture->Surface();
  for (int32_t y = 0; y < 23; ++y)
    for (int32_t x = 0; x < 37; ++x) {
      const int32_t i = y * 37 + x;
      surface.Pixel(x, y, Color::RGB(static_cast<uint8_t>(i), static_cast<uint8_t>(i * 7 + 3),
                                     static_cast<uint8_t>(255 - i * 13)));
    }
  return picture;
}

TEST(Picture, TheStoreFormatIsBinaryPPMWhateverTheFileIsCalled) {
  testsupport::TemporaryDirectory folder;
  auto picture = NewPicture(2, 1);
  picture->Surface().Pixel(1, 0, Color::RGB(1, 2, 3));
  // The .jpg name is ignored: the store format writes "P6", width and height, a maximum of 255,
  // then raw red, green, blue bytes; the constant is pinned to 350.
  ASSERT_TRUE(picture->SaveAsPicture(FolderItem(folder / "Bild0.jpg"), Picture::kStoreFormat));
  EXPECT_EQ(contentOf(folder / "Bild0.jpg"), "P6\n2 1\n255\n\xFF\xFF\xFF\x01\x02\x03"s);
  EXPECT_EQ(Picture::kStoreFormat, 350);
}

TEST(Picture, AStoreFileWithoutExtensionOpensPixelForPixel) {
  testsupport::TemporaryDirectory folder;
  FolderItem file(folder / "Bild12");
  auto picture = everyValuePicture();
  // With no format given, the written file reopens pixel for pixel, which a lossy format would
  // not.
  ASSERT_TRUE(picture->SaveAsPicture(file));
  auto opened = Picture::Open(file);
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(opened->Width(), 37);
  EXPECT_EQ(opened->Height(), 23);
  EXPECT_EQ(allPixels(*opened), allPixels(*picture));
}

TEST(Picture, SaveAsPictureReplacesAnExistingFile) {
  testsupport::TemporaryDirectory folder;
  encodedpictures::WriteFile(folder / "Bild7", "older content that is longer than the new picture's file");
  ASSERT_TRUE(NewPicture(1, 1)->SaveAsPicture(FolderItem(folder / "Bild7")));
  // No tail of the longer old content may remain, so the file is replaced or truncated.
  EXPECT_EQ(contentOf(folder / "Bild7"), "P6\n1 1\n255\n\xFF\xFF\xFF"s);
}

TEST(Picture, SaveAsPictureInAnotherFormatOrWithoutPixelsWritesNothing) {
  testsupport::TemporaryDirectory folder;
  // Neighbours of the store format and its negation are all refused.
  for (int32_t format : {0, 349, 351, -350}) {
    EXPECT_FALSE(everyValuePicture()->SaveAsPicture(FolderItem(folder / "Bild0"), format)) << format;
  }
  EXPECT_FALSE(Picture(0, 0).SaveAsPicture(FolderItem(folder / "Bild0")));
  EXPECT_FALSE(std::filesystem::exists(folder / "Bild0"));
  // The folder must stay empty, so a refused save leaves no partial or temporary file either.
  EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
}

TEST(Picture, SaveAsPictureWhereNoFileCanBeWrittenAnswersFalse) {
  testsupport::TemporaryDirectory folder;
  // The parent folder is missing, and then the path names the folder itself.
  EXPECT_FALSE(everyValuePicture()->SaveAsPicture(FolderItem(folder / "missing" / "Bild0")));
  EXPECT_FALSE(everyValuePicture()->SaveAsPicture(FolderItem(folder.Path())));
}

// The store's own entry is replaced, a link there as an entry; the file it leads to and a
// stamp that no longer matches keep their bytes.
TEST(Picture, SaveInStoreReplacesALinkedEntryAndNeverItsTarget) {
  testsupport::TemporaryDirectory folder;
  // The store is opened over the temporary folder; Bild0 is a symlink to a file outside the
  // store's names.
  const auto store = fw::PrivateFolder::Open(folder.Path());
  encodedpictures::WriteFile(folder / "holiday.jpg", "the user's photo");
  std::filesystem::create_symlink(folder / "holiday.jpg", folder / "Bild0");
  const std::string expected = "P6\n1 1\n255\n\xFF\xFF\xFF"s;

  encodedpictures::WriteFile(folder / "Bild1", "read");
  // The stamp is taken between two writes, so by the save it no longer matches Bild1.
  const auto read = FolderItem(folder / "Bild1").Stamp();
  ASSERT_TRUE(read.has_value());
  encodedpictures::WriteFile(folder / "Bild1", "changed after the read");
  // A stale stamp refuses the save and leaves the newer content alone; the current stamp lets it
  // through.
  EXPECT_FALSE(NewPicture(1, 1)->SaveInStoreOver(*store, "Bild1", *read));
  EXPECT_EQ(contentOf(folder / "Bild1"), "changed after the read");
  const auto changed = FolderItem(folder / "Bild1").Stamp();
  ASSERT_TRUE(changed.has_value());
  EXPECT_TRUE(NewPicture(1, 1)->SaveInStoreOver(*store, "Bild1", *changed));
  EXPECT_EQ(contentOf(folder / "Bild1"), expected);

  // Saving over the link must replace the link with a regular file and leave holiday.jpg
  // untouched.
  ASSERT_TRUE(NewPicture(1, 1)->SaveInStore(*store, "Bild0"));
  EXPECT_FALSE(std::filesystem::is_symlink(folder / "Bild0"));
  EXPECT_EQ(contentOf(folder / "Bild0"), expected);
  EXPECT_EQ(contentOf(folder / "holiday.jpg"), "the user's photo");
}

// The function receives a complete store file of everyValuePicture and returns a damaged version.
struct BrokenStoreFileCase {
  const char* name;
  std::string (*bytes)(const std::string& complete);
};

void PrintTo(const BrokenStoreFileCase& c, std::ostream* out) { *out << c.name; }

class PictureOpenRefusesStoreFile : public testing::TestWithParam<BrokenStoreFileCase> {};

TEST_P(PictureOpenRefusesStoreFile, AnswersNil) {
  testsupport::TemporaryDirectory folder;
  // A valid file is written first so the damaged cases can be cut from real bytes.
  ASSERT_TRUE(everyValuePicture()->SaveAsPicture(FolderItem(folder / "Bild0")));
  encodedpictures::WriteFile(folder / "Bild1", GetParam().bytes(contentOf(folder / "Bild0")));
  EXPECT_EQ(Picture::Open(FolderItem(folder / "Bild1")), nullptr);
}

// The cases cover a missing or cut header, missing samples, sizes far beyond the data, zero and
// negative sizes, a zero maximum and a garbled header.
INSTANTIATE_TEST_SUITE_P(
    Files, PictureOpenRefusesStoreFile,
    testing::Values(
        BrokenStoreFileCase{"Empty", [](const std::string&) { return std::string(); }},
        BrokenStoreFileCase{"HeaderOnly", [](const std::string&) { return "P6\n37 23\n255\n"s; }},
        BrokenStoreFileCase{"OneSampleShort",
                            [](const std::string& complete) {
                              // The complete file has 37 * 23 * 3 = 2553 sample bytes after its
                              // header, so one byte short leaves 2552.
                              return complete.substr(0, complete.size() - 1);
                            }},
        BrokenStoreFileCase{"CutInHalf",
                            [](const std::string& complete) {
                              // Halving cuts into the sample data, well past the header.
                              return complete.substr(0, complete.size() / 2);
                            }},
        BrokenStoreFileCase{"HeaderCutShort", [](const std::string&) { return "P6\n37 2"s; }},
        // A size far beyond the data must not make the reader allocate it first.
        BrokenStoreFileCase{"HugeSizeFewBytes",
                            [](const std::string&) { return "P6\n2000000000 2000000000\n255\n\x01\x02\x03"s; }},
        BrokenStoreFileCase{"LargeSizeFewBytes",
                            [](const std::string&) { return "P6\n20000 20000\n255\n\x01\x02\x03"s; }},
        BrokenStoreFileCase{"ZeroSize", [](const std::string&) { return "P6\n0 0\n255\n"s; }},
        BrokenStoreFileCase{"NegativeSize",
                            [](const std::string&) { return "P6\n-2 1\n255\n\x01\x02\x03\x04\x05\x06"s; }},
        BrokenStoreFileCase{"NoMaximum",
                            [](const std::string&) { return "P6\n1 1\n0\n\x01\x02\x03"s; }},
        BrokenStoreFileCase{"Garbage",
                            [](const std::string&) { return "P6 garbage \x01\x02\x03\x04\x05\x06"s; }}),
    [](const testing::TestParamInfo<BrokenStoreFileCase>& info) { return info.param.name; });

// Each case holds a 2 x 1 pixmap and the two colours it must read as.
struct ForeignPixmapCase {
  const char* name;
  std::string bytes;
  Color first, second;
};

void PrintTo(const ForeignPixmapCase& c, std::ostream* out) { *out << c.name; }

class PictureOpenPixmap : public testing::TestWithParam<ForeignPixmapCase> {};

// Pixmaps from elsewhere: comments in the header, other sample scales, the text variant.
TEST_P(PictureOpenPixmap, ReadsItsTwoPixels) {
  testsupport::TemporaryDirectory folder;
  // The file has no extension, so its type comes only from its content.
  encodedpictures::WriteFile(folder / "picture", GetParam().bytes);
  auto picture = Picture::Open(FolderItem(folder / "picture"));
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(allPixels(*picture), (std::vector<Color>{GetParam().first, GetParam().second}));
}

// Header comments sit between fields, bytes after the last sample are ignored, a maximum of 15
// scales 15 up to 255 and leaves 0 at 0, and P3 gives samples as decimal text.
INSTANTIATE_TEST_SUITE_P(
    Files, PictureOpenPixmap,
    testing::Values(
        ForeignPixmapCase{"Comments", "P6 # made elsewhere\n2 # wide\n1\n255\n\x0A\x14\x1E\xFF\x00\x80"s,
                          Color::RGB(10, 20, 30), Color::RGB(255, 0, 128)},
        ForeignPixmapCase{"TrailingBytes", "P6\n2 1\n255\n\x0A\x14\x1E\xFF\x00\x80more"s,
                          Color::RGB(10, 20, 30), Color::RGB(255, 0, 128)},
        ForeignPixmapCase{"FifteenLevels", "P6\n2 1\n15\n\x0F\x00\x0F\x00\x0F\x00"s,
                          Color::RGB(255, 0, 255), Color::RGB(0, 255, 0)},
        ForeignPixmapCase{"Text", "P3\n2 1\n255\n10 20 30 255 0 128\n"s, Color::RGB(10, 20, 30),
                          Color::RGB(255, 0, 128)}),
    [](const testing::TestParamInfo<ForeignPixmapCase>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// An icon drawn onto a new (white) picture that lets its white through: drawn over red,
// the red shows where the picture is white and the icon covers the rest.
TEST(Picture, WhiteTransparentPictureLetsWhatLiesUnderItShowThroughItsWhite) {
  // The icon is white except pixel 1, black, and pixel 2, a near-white that must not count as
  // white; new pictures start opaque.
  auto icon = fw::NewPicture(4, 1);
  icon->Image().setPixel(1, 0, qRgb(0, 0, 0));
  icon->Image().setPixel(2, 0, qRgb(254, 255, 255));
  EXPECT_EQ(icon->Transparent(), Picture::kOpaque);
  auto under = fw::NewPicture(4, 1);
  under->Image().fill(qRgb(200, 0, 0));

  auto covered = fw::NewPicture(4, 1);
  covered->Image().fill(qRgb(200, 0, 0));
  // Drawn opaque, the icon's white covers the red.
  covered->Graphics().DrawPicture(icon.get(), 0, 0);
  EXPECT_EQ(covered->Image().pixel(0, 0), qRgb(255, 255, 255));

  icon->Transparent(Picture::kWhiteTransparent);
  under->Graphics().DrawPicture(icon.get(), 0, 0);
  // Only exact white lets the red through, at pixels 0 and 3; black and near-white are drawn as
  // they are.
  EXPECT_EQ(under->Image().pixel(0, 0), qRgb(200, 0, 0));
  EXPECT_EQ(under->Image().pixel(1, 0), qRgb(0, 0, 0));
  EXPECT_EQ(under->Image().pixel(2, 0), qRgb(254, 255, 255));
  EXPECT_EQ(under->Image().pixel(3, 0), qRgb(200, 0, 0));
  // The picture's own pixels stay opaque white.
  EXPECT_EQ(icon->Image().pixel(0, 0) | 0xff000000u, qRgb(255, 255, 255));
  EXPECT_EQ(qAlpha(icon->Image().pixel(0, 0)), 255);
}

}  // namespace
