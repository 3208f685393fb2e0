// PDFPictureImage.LoadTGA with files that another program wrote (ImageMagick's convert), and
// a TGA picture through a whole PDF file as real readers see it.
#include <gtest/gtest.h>

#include <QImage>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/FolderItem.h"
#include "framework/media/Picture.h"
#include "framework/media/RGBSurface.h"
#include "pdf/document/PDFDocument.h"
#include "pdf/document/PDFPage.h"
#include "pdf/document/PDFPictureImage.h"
#include "pdf/document/TGAPicture.h"
#include "support/PDFReaders.h"
#include "support/ResourceLimit.h"
#include "support/RunProgram.h"
#include "support/TemporaryDirectory.h"

namespace {

using testsupport::RunProgram;
using testsupport::TemporaryDirectory;

constexpr size_t kImageTypeOffset = 2, kDepthOffset = 16, kDescriptorOffset = 17;
constexpr uint8_t kTopDown = 0x20;

// 11 x 7 pixels: runs of one colour on the left (which run-length files pack), distinct
// colours on the right, every row different, so a row or channel mix-up shows.
QImage SourceImage() {
  QImage image(11, 7, QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      image.setPixel(x, y, x < 5 ? qRgb(200, 30 * y, 10) : qRgb(23 * x, 255 - 31 * y, (x * 7 + y * 13) % 256));
    }
  }
  return image;
}

std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// ImageMagick writes a picture's rows in the order they lie in its memory and takes the TGA
// row-order bit from the picture's orientation, which a PNG leaves undefined (written as
// bottom-up). So a bottom-up file is asked for as the flipped picture, oriented bottom-left:
// its last row comes first in the file, as the format wants.
std::vector<std::string> ConvertArguments(const std::filesystem::path& png, const std::filesystem::path& tga,
                                          bool runLength, int depth, bool topDown) {
  std::vector<std::string> arguments{png.string()};
  if (!topDown) arguments.push_back("-flip");
  for (const std::string& argument : {std::string("-orient"), std::string(topDown ? "TopLeft" : "BottomLeft"),
                                      std::string("-type"), std::string(depth == 32 ? "TrueColorAlpha" : "TrueColor"),
                                      std::string("-compress"), std::string(runLength ? "RLE" : "None"), tga.string()})
    arguments.push_back(argument);
  return arguments;
}

void ExpectSamePixels(const fw::Picture& picture, const QImage& expected) {
  ASSERT_EQ(picture.Width(), expected.width());
  ASSERT_EQ(picture.Height(), expected.height());
  fw::RGBSurface surface = const_cast<fw::Picture&>(picture).Surface();
  for (int y = 0; y < expected.height(); ++y) {
    for (int x = 0; x < expected.width(); ++x) {
      const QRgb want = expected.pixel(x, y);
      EXPECT_EQ(surface.Pixel(x, y),
                fw::Color::RGB(static_cast<uint8_t>(qRed(want)), static_cast<uint8_t>(qGreen(want)),
                               static_cast<uint8_t>(qBlue(want))))
          << x << ", " << y;
    }
  }
}

struct ConvertCase {
  std::string name;
  bool runLength;
  int depth;
  bool topDown;
};

void PrintTo(const ConvertCase& c, std::ostream* out) { *out << c.name; }

class ImageMagickTGATest : public ::testing::TestWithParam<ConvertCase> {
protected:
  TemporaryDirectory mFolder;
};

TEST_P(ImageMagickTGATest, LoadTGAEqualsThePNGPixelForPixel) {
  const ConvertCase& c = GetParam();
  const QImage source = SourceImage();
  const auto png = mFolder / "source.png";
  ASSERT_TRUE(source.save(QString::fromStdString(png.string()), "PNG"));
  const auto tga = mFolder / "converted.tga";
  const auto made = RunProgram("convert", ConvertArguments(png, tga, c.runLength, c.depth, c.topDown));
  ASSERT_EQ(made.exitCode, 0) << made.err;

  // The file is of the kind the case names, so every kind is really read.
  const std::string bytes = ReadBytes(tga);
  ASSERT_GE(bytes.size(), 18u);
  EXPECT_EQ(static_cast<uint8_t>(bytes[kImageTypeOffset]), c.runLength ? 10 : 2);
  EXPECT_EQ(static_cast<uint8_t>(bytes[kDepthOffset]), c.depth);
  EXPECT_EQ((static_cast<uint8_t>(bytes[kDescriptorOffset]) & kTopDown) != 0, c.topDown);

  PDFPictureImage image(nullptr, 0, 0, 0, 0);
  ASSERT_EQ(image.LoadTGA(fw::FolderItem(tga)), TGAPicture::kLoaded);
  ASSERT_NE(image.Image, nullptr);
  ExpectSamePixels(*image.Image, source);
}

INSTANTIATE_TEST_SUITE_P(PDFPictureImage, ImageMagickTGATest,
                         ::testing::Values(ConvertCase{"Uncompressed24BottomUp", false, 24, false},
                                           ConvertCase{"Uncompressed24TopDown", false, 24, true},
                                           ConvertCase{"Uncompressed32BottomUp", false, 32, false},
                                           ConvertCase{"Uncompressed32TopDown", false, 32, true},
                                           ConvertCase{"RunLength24BottomUp", true, 24, false},
                                           ConvertCase{"RunLength24TopDown", true, 24, true},
                                           ConvertCase{"RunLength32BottomUp", true, 32, false},
                                           ConvertCase{"RunLength32TopDown", true, 32, true}),
                         [](const ::testing::TestParamInfo<ConvertCase>& info) { return info.param.name; });

TEST(PDFPictureImage, FailedLoadTGAKeepsThePictureAndAnswersTheCode) {
  TemporaryDirectory folder;
  const auto picture = std::make_shared<fw::Picture>(3, 2);
  PDFPictureImage image(picture, 0, 0, 0, 0);
  const auto grey = folder / "grey.tga";
  std::ofstream(grey, std::ios::binary) << std::string("\0\0\3\0\0\0\0\0\0\0\0\0\1\0\1\0\x08\0\x7F", 19);

  EXPECT_EQ(image.LoadTGA(fw::FolderItem(grey)), TGAPicture::kUnsupportedType);
  EXPECT_EQ(image.Image, picture);
  EXPECT_EQ(image.LoadTGA(fw::FolderItem(folder / "missing.tga")), TGAPicture::kCannotOpen);
  EXPECT_EQ(image.Image, picture);
}

using testsupport::ResourceLimit;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitizerShadowMemory = true;
#else
constexpr bool kSanitizerShadowMemory = false;
#endif

// Pixels that cannot be held are pixel data that cannot be read: the reader's own code, and
// the image keeps its picture.
TEST(PDFPictureImage, ATGAWhosePixelsCannotBeHeldAnswersTheReadersCode) {
  if (kSanitizerShadowMemory)
    GTEST_SKIP() << "the sanitizer reserves its shadow memory up front: an address space limit cannot be set";
  TemporaryDirectory folder;
  // 8192 x 8192, the most pixels allowed, in runs of 128: 2 MB of file for 256 MB of pixels.
  std::string file("\0\0\x0A\0\0\0\0\0\0\0\0\0\0\x20\0\x20\x18\x20", 18);
  for (int i = 0; i < 8192 * 8192 / 128; ++i) file += std::string("\xFF\x0A\x14\x1E", 4);
  const auto tga = folder / "large.tga";
  std::ofstream(tga, std::ios::binary) << file;
  const auto picture = std::make_shared<fw::Picture>(3, 2);
  PDFPictureImage image(picture, 0, 0, 0, 0);

  int32_t result = -1;
  {
    const ResourceLimit limit(RLIMIT_AS, rlim_t{64} << 20);
    result = image.LoadTGA(fw::FolderItem(tga));
  }
  EXPECT_EQ(result, TGAPicture::kUnreadable);
  EXPECT_EQ(image.Image, picture);
  // With the memory back the same file loads.
  ASSERT_EQ(image.LoadTGA(fw::FolderItem(tga)), TGAPicture::kLoaded);
  EXPECT_EQ(image.Image->Width(), 8192);
}

// The picture of a run-length file, placed at its pixel size on a page of the same size:
// readers accept the file, and poppler draws the same pixels, as the raw samples are lossless.
TEST(PDFPictureImage, TGAPictureInAPDFFileRendersToTheSamePixels) {
  TemporaryDirectory folder;
  const QImage source = SourceImage();
  const auto png = folder / "source.png";
  ASSERT_TRUE(source.save(QString::fromStdString(png.string()), "PNG"));
  const auto tga = folder / "picture.tga";
  const auto made = RunProgram("convert", ConvertArguments(png, tga, true, 24, false));
  ASSERT_EQ(made.exitCode, 0) << made.err;

  auto image = std::make_shared<PDFPictureImage>(nullptr, 0, 0, 0, 0);
  ASSERT_EQ(image->LoadTGA(fw::FolderItem(tga)), TGAPicture::kLoaded);
  auto page = std::make_shared<PDFPage>(source.width(), source.height(), 0, 0, 0, 0);
  page->Append(image);
  auto document = std::make_shared<PDFDocument>();
  document->AppendPage(page);
  const auto pdf = folder / "tga.pdf";
  ASSERT_TRUE(document->SavePDF(fw::FolderItem(pdf)));

  testsupport::ExpectReadersAccept(pdf);
  // At 720 dpi every picture pixel is a block of 10 x 10; its centre is free of the blending
  // that poppler does where neighbouring pixels meet.
  constexpr int kScale = 10;
  const auto prefix = folder / "rendered";
  const auto rendered = RunProgram("pdftoppm", {"-r", "720", "-singlefile", pdf.string(), prefix.string()});
  ASSERT_EQ(rendered.exitCode, 0) << rendered.err;
  const QImage drawn(QString::fromStdString(prefix.string() + ".ppm"));
  ASSERT_EQ(drawn.size(), source.size() * kScale);
  for (int y = 0; y < source.height(); ++y)
    for (int x = 0; x < source.width(); ++x)
      EXPECT_EQ(drawn.pixel(x * kScale + kScale / 2, y * kScale + kScale / 2), source.pixel(x, y)) << x << ", " << y;
}

}  // namespace
