#include "framework/media/PictureHeader.h"

#include <gtest/gtest.h>

#include <QImage>
#include <string>

#include "framework/media/EncodedPictures.h"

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

}  // namespace
