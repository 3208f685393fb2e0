#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "framework/media/Color.h"
#include "framework/media/EncodedPictures.h"
#include "framework/media/Picture.h"
#include "support/ProcStatus.h"
#include "support/TemporaryDirectory.h"

namespace {

using fw::Color;
using fw::FolderItem;
using fw::Picture;

const Color kLeft = Color::RGB(220, 30, 30);
const Color kRight = Color::RGB(20, 40, 210);

// Two flat halves, red on the left and blue on the right: a turn shows in which side
// each colour lands.
QImage twoColoured(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < width; ++x) {
      const Color c = x < width / 2 ? kLeft : kRight;
      line[x] = qRgb(c.Red, c.Green, c.Blue);
    }
  }
  return image;
}

std::string bigEndian(uint32_t value, int width) {
  std::string bytes;
  for (int i = width - 1; i >= 0; --i) bytes += static_cast<char>(value >> (8 * i) & 0xFF);
  return bytes;
}

std::string littleEndian(uint32_t value, int width) {
  std::string bytes;
  for (int i = 0; i < width; ++i) bytes += static_cast<char>(value >> (8 * i) & 0xFF);
  return bytes;
}

// A JPEG with an EXIF segment (big-endian TIFF, one entry: Orientation) right after its
// start, as a phone writes it.
std::string jpegWithOrientation(const QImage& image, uint16_t orientation) {
  const std::string jpeg = encodedpictures::Encoded(image, "jpeg");
  std::string exif = std::string("Exif\0\0", 6) + "MM" + bigEndian(42, 2) + bigEndian(8, 4) +
                     bigEndian(1, 2) +                                      // one entry
                     bigEndian(0x0112, 2) + bigEndian(3, 2) + bigEndian(1, 4) +  // SHORT x 1
                     bigEndian(orientation, 2) + bigEndian(0, 2) + bigEndian(0, 4);
  const std::string segment = "\xFF\xE1" + bigEndian(static_cast<uint32_t>(exif.size() + 2), 2) + exif;
  return jpeg.substr(0, 2) + segment + jpeg.substr(2);
}

void expectColour(Picture& picture, int32_t x, int32_t y, Color expected, const char* where) {
  const Color c = picture.Surface().Pixel(x, y);
  EXPECT_NEAR(c.Red, expected.Red, 10) << where;
  EXPECT_NEAR(c.Green, expected.Green, 10) << where;
  EXPECT_NEAR(c.Blue, expected.Blue, 10) << where;
}

enum class Side { Left, Right, Top, Bottom };

struct OrientationCase {
  const char* name;
  uint16_t orientation;
  // Where the stored picture's left (red) half shows once upright.
  Side red;
  bool turned;
};

void PrintTo(const OrientationCase& c, std::ostream* out) { *out << c.name; }

// Checks the middle of the side where red lies and of the opposite side.
void expectRedOn(Picture& picture, Side red) {
  const int32_t w = picture.Width(), h = picture.Height();
  const int32_t left[2] = {w / 8, h / 2}, right[2] = {w - 1 - w / 8, h / 2};
  const int32_t top[2] = {w / 2, h / 8}, bottom[2] = {w / 2, h - 1 - h / 8};
  const int32_t* redAt = red == Side::Left ? left : red == Side::Right ? right : red == Side::Top ? top : bottom;
  const int32_t* blueAt = red == Side::Left ? right : red == Side::Right ? left : red == Side::Top ? bottom : top;
  expectColour(picture, redAt[0], redAt[1], kLeft, "red side");
  expectColour(picture, blueAt[0], blueAt[1], kRight, "blue side");
}

class PictureOrientation : public testing::TestWithParam<OrientationCase> {
protected:
  testsupport::TemporaryDirectory folder;
};

TEST_P(PictureOrientation, OpenShowsThePhotoUprightAsItsCameraTaggedIt) {
  const OrientationCase& c = GetParam();
  const auto path = folder / "photo.jpg";
  encodedpictures::WriteFile(path, jpegWithOrientation(twoColoured(64, 32), c.orientation));
  auto picture = Picture::Open(FolderItem(path));
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->Width(), c.turned ? 32 : 64);
  EXPECT_EQ(picture->Height(), c.turned ? 64 : 32);
  expectRedOn(*picture, c.red);
}

// The reduced decode fits the upright picture into the box: a 1600 x 800 photo turned to
// 800 x 1600 fits 500 x 300 as 150 x 300, not as the unturned 500 x 250 turned afterwards.
TEST_P(PictureOrientation, OpenToFitFitsTheUprightPhotoIntoTheBox) {
  const OrientationCase& c = GetParam();
  const auto path = folder / "photo.jpg";
  encodedpictures::WriteFile(path, jpegWithOrientation(twoColoured(1600, 800), c.orientation));
  struct Box {
    int32_t width, height, expectedWidth, expectedHeight, turnedWidth, turnedHeight;
  };
  for (const Box& box : {Box{500, 500, 500, 250, 250, 500}, Box{500, 300, 500, 250, 150, 300}}) {
    SCOPED_TRACE(std::to_string(box.width) + " x " + std::to_string(box.height));
    auto picture = Picture::OpenToFit(FolderItem(path), box.width, box.height);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->Width(), c.turned ? box.turnedWidth : box.expectedWidth);
    EXPECT_EQ(picture->Height(), c.turned ? box.turnedHeight : box.expectedHeight);
    expectRedOn(*picture, c.red);
  }
}

INSTANTIATE_TEST_SUITE_P(
    ExifTags, PictureOrientation,
    testing::Values(OrientationCase{"AsStored", 1, Side::Left, false},
                    OrientationCase{"HalfTurn", 3, Side::Right, false},
                    // 6: the camera was turned clockwise; the picture is turned back by a
                    // quarter clockwise, so its stored left edge becomes the top.
                    OrientationCase{"QuarterClockwise", 6, Side::Top, true},
                    OrientationCase{"QuarterAnticlockwise", 8, Side::Bottom, true}),
    [](const testing::TestParamInfo<OrientationCase>& info) { return std::string(info.param.name); });

struct FormatCase {
  const char* name;
  std::function<std::string()> bytes;
  int32_t width, height;
};

void PrintTo(const FormatCase& c, std::ostream* out) { *out << c.name; }

// A GIF of 1 x 1 pixel, its one colour red. Qt writes no GIF, so it is made by hand:
// a two-colour table and the LZW codes clear, 0, end at 3 bits each.
std::string oneRedPixelGIF() {
  return std::string("GIF89a") + littleEndian(1, 2) + littleEndian(1, 2) +
         std::string("\x80\x00\x00", 3) + std::string("\xDC\x1E\x1E\x00\x00\x00", 6) +
         std::string("\x2C", 1) + littleEndian(0, 2) + littleEndian(0, 2) + littleEndian(1, 2) +
         littleEndian(1, 2) + std::string("\x00", 1) + std::string("\x02\x02\x44\x01\x00", 5) +
         "\x3B";
}

class PictureFormats : public testing::TestWithParam<FormatCase> {
protected:
  testsupport::TemporaryDirectory folder;
};

// The name says nothing: every file is told by its first bytes.
TEST_P(PictureFormats, OpenWhateverTheFileIsCalled) {
  const FormatCase& c = GetParam();
  const auto path = folder / "Bild.txt";
  encodedpictures::WriteFile(path, c.bytes());
  for (const auto& picture : {Picture::Open(FolderItem(path)), Picture::OpenToFit(FolderItem(path), 500, 500)}) {
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->Width(), c.width);
    EXPECT_EQ(picture->Height(), c.height);
    expectColour(*picture, 0, 0, kLeft, "left");
    if (c.width > 1) expectColour(*picture, c.width - 1, c.height - 1, kRight, "right");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Desktop, PictureFormats,
    testing::Values(FormatCase{"JPEG", [] { return encodedpictures::Encoded(twoColoured(40, 20), "jpeg"); }, 40, 20},
                    FormatCase{"PNG", [] { return encodedpictures::Encoded(twoColoured(40, 20), "png"); }, 40, 20},
                    FormatCase{"BMP", [] { return encodedpictures::Encoded(twoColoured(40, 20), "bmp"); }, 40, 20},
                    FormatCase{"TIFF", [] { return encodedpictures::Encoded(twoColoured(40, 20), "tiff"); }, 40, 20},
                    FormatCase{"WebP", [] { return encodedpictures::Encoded(twoColoured(40, 20), "webp"); }, 40, 20},
                    FormatCase{"GIF", oneRedPixelGIF, 1, 1},
                    FormatCase{"Netpbm", [] { return encodedpictures::Encoded(twoColoured(40, 20), "ppm"); }, 40, 20}),
    [](const testing::TestParamInfo<FormatCase>& info) { return std::string(info.param.name); });

// The process's peak resident memory while the action runs, above what it held before, in
// MiB: the kernel's peak is reset to the present first.
int64_t peakGrowthMiB(const std::function<void()>& action) {
  const auto peakKiB = [] { return testsupport::StatusNumber(::getpid(), "VmHWM:"); };
  testsupport::ResetPeakMemory();
  const int64_t before = peakKiB();
  action();
  const int64_t after = peakKiB();
  EXPECT_GE(before, 0);
  return (after - before) / 1024;
}

// 16000 x 16000 in 34 bytes: a screen and one frame of that size, its LZW data clear, end.
std::string gifBomb() {
  return std::string("GIF89a") + littleEndian(16000, 2) + littleEndian(16000, 2) +
         std::string("\x80\x00\x00", 3) + std::string(6, '\0') + std::string("\x2C", 1) +
         littleEndian(0, 2) + littleEndian(0, 2) + littleEndian(16000, 2) + littleEndian(16000, 2) +
         std::string("\x00", 1) + std::string("\x02\x01\x2C\x00", 4) + "\x3B";
}

std::string pngChunk(const std::string& type, const std::string& data) {
  const std::string typed = type + data;
  const uLong crc = crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(typed.data()),
                          static_cast<uInt>(typed.size()));
  return bigEndian(static_cast<uint32_t>(data.size()), 4) + typed + bigEndian(static_cast<uint32_t>(crc), 4);
}

// 23000 x 23000 grey pixels, all black, complete and valid: about half a MiB of deflate.
std::string pngBomb() {
  constexpr uint32_t kSide = 23000;
  const std::string header = bigEndian(kSide, 4) + bigEndian(kSide, 4) + std::string("\x08\x00\x00\x00\x00", 5);
  z_stream stream{};
  EXPECT_EQ(deflateInit(&stream, Z_BEST_COMPRESSION), Z_OK);
  std::string row(kSide + 1, '\0'), compressed, out(1 << 16, '\0');
  for (uint32_t y = 0; y < kSide; ++y) {
    stream.next_in = reinterpret_cast<Bytef*>(row.data());
    stream.avail_in = static_cast<uInt>(row.size());
    const int flush = y + 1 == kSide ? Z_FINISH : Z_NO_FLUSH;
    do {
      stream.next_out = reinterpret_cast<Bytef*>(out.data());
      stream.avail_out = static_cast<uInt>(out.size());
      deflate(&stream, flush);
      compressed.append(out.data(), out.size() - stream.avail_out);
    } while (stream.avail_out == 0);
  }
  deflateEnd(&stream);
  return std::string("\x89PNG\r\n\x1A\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", compressed) +
         pngChunk("IEND", "");
}

// A tiny progressive JPEG whose frame header claims `side` x `side`: libjpeg would keep
// the coefficients of that whole image, at any scale it outputs.
std::string progressiveJPEGClaiming(int side) {
  QImage image(16, 16, QImage::Format_RGB32);
  image.fill(qRgb(90, 140, 30));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "jpeg");
  writer.setProgressiveScanWrite(true);
  EXPECT_TRUE(writer.write(image));
  std::string jpeg = bytes.toStdString();
  const size_t frame = jpeg.find("\xFF\xC2");
  EXPECT_NE(frame, std::string::npos);
  if (frame == std::string::npos) return jpeg;
  for (size_t at : {frame + 5, frame + 7}) {
    jpeg[at] = static_cast<char>(side >> 8);
    jpeg[at + 1] = static_cast<char>(side & 0xFF);
  }
  return jpeg;
}

struct BombCase {
  const char* name;
  std::function<void(const std::filesystem::path&)> make;
};

void PrintTo(const BombCase& c, std::ostream* out) { *out << c.name; }

class PictureBombs : public testing::TestWithParam<BombCase> {
protected:
  testsupport::TemporaryDirectory folder;
};

TEST_P(PictureBombs, AreRefusedWithoutALargeAllocation) {
  const auto path = folder / "bomb";
  GetParam().make(path);
  std::shared_ptr<Picture> opened, fitted;
  const int64_t growth = peakGrowthMiB([&] {
    opened = Picture::Open(FolderItem(path));
    fitted = Picture::OpenToFit(FolderItem(path), 500, 500);
  });
  EXPECT_EQ(opened, nullptr);
  EXPECT_EQ(fitted, nullptr);
  EXPECT_LT(growth, 16);
}

INSTANTIATE_TEST_SUITE_P(
    SmallFilesClaimingHugePictures, PictureBombs,
    testing::Values(BombCase{"GIF", [](const auto& p) { encodedpictures::WriteFile(p, gifBomb()); }},
                    BombCase{"PNG", [](const auto& p) { encodedpictures::WriteFile(p, pngBomb()); }},
                    // 1.5 GiB of coefficients, whatever the reduced size asked for.
                    BombCase{"ProgressiveJPEG",
                             [](const auto& p) { encodedpictures::WriteFile(p, progressiveJPEGClaiming(16384)); }},
                    // Sides whose product overflows 64 bits (found by fuzzing).
                    BombCase{"PNGOfTwoHugeSides",
                             [](const auto& p) {
                               encodedpictures::WriteFile(p, std::string("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR"
                                                        "\xF1\xFF\xFF\xFF\xFF\0\0\0\xFF\x99\r\r"
                                                        "\x0E\x1D\x15\x16\x11\x18",
                                                        34));
                             }},
                    // 1 GiB that is no picture: told by its first bytes, not read whole.
                    BombCase{"GibibyteOfNothing",
                             [](const auto& p) {
                               encodedpictures::WriteFile(p, "");
                               std::filesystem::resize_file(p, uintmax_t{1} << 30);
                             }}),
    [](const testing::TestParamInfo<BombCase>& info) { return std::string(info.param.name); });

struct LargeCase {
  const char* name;
  const char* format;
  // For TIFF 1, LZW: the file stays small.
  int compression;
  int width, height;
  // The width read to fit 500 x 500: a PNG is reduced while read.
  int fitWidth;
};

void PrintTo(const LargeCase& c, std::ostream* out) { *out << c.name; }

class PicturesUpToTheCap : public testing::TestWithParam<LargeCase> {
protected:
  testsupport::TemporaryDirectory folder;
};

// Qt's readers refuse more than 128 MB of pixels by themselves.
TEST_P(PicturesUpToTheCap, AreReadWholeAndToFit) {
  const LargeCase& c = GetParam();
  ASSERT_LE(int64_t{c.width} * c.height, Picture::kLargestWholePixels);
  const auto path = folder / "large";
  {
    QImage image = twoColoured(c.width, c.height);
    QImageWriter writer(QString::fromStdString(path.string()), c.format);
    writer.setCompression(c.compression);
    ASSERT_TRUE(writer.write(image));
  }
  auto picture = Picture::Open(FolderItem(path));
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->Width(), c.width);
  EXPECT_EQ(picture->Height(), c.height);
  expectColour(*picture, c.width - 1, c.height - 1, kRight, "right");
  picture.reset();
  picture = Picture::OpenToFit(FolderItem(path), 500, 500);
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->Width(), c.fitWidth);
}

INSTANTIATE_TEST_SUITE_P(
    Large, PicturesUpToTheCap,
    testing::Values(LargeCase{"PNGOf36Megapixels", "png", -1, 6000, 6000, 500},
                    LargeCase{"TIFFOf63Megapixels", "tiff", 1, 8000, 7900, 8000}),
    [](const testing::TestParamInfo<LargeCase>& info) { return std::string(info.param.name); });

// The load's large PNGs: a 5600 x 5600 one whole takes 120 MiB of pixels, read to fit
// 500 x 500 only some rows and a picture of 510 x 510.
TEST(PictureLargePNG, ReadToFitTakesFarLessMemoryThanItsWholeDecode) {
  testsupport::TemporaryDirectory folder;
  const auto path = folder / "large.png";
  ASSERT_TRUE(twoColoured(5600, 5600).save(QString::fromStdString(path.string()), "png"));
  std::shared_ptr<Picture> fitted, whole;
  const int64_t fittedGrowth = peakGrowthMiB([&] { fitted = Picture::OpenToFit(FolderItem(path), 500, 500); });
  ASSERT_NE(fitted, nullptr);
  EXPECT_EQ(fitted->Width(), 510);
  expectColour(*fitted, 509, 509, kRight, "right");
  fitted.reset();
  const int64_t wholeGrowth = peakGrowthMiB([&] { whole = Picture::Open(FolderItem(path)); });
  ASSERT_NE(whole, nullptr);
  EXPECT_GE(wholeGrowth, 100);
  EXPECT_LT(fittedGrowth, 12);
}

}  // namespace
