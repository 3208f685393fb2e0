#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QImage>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "framework/media/Color.h"
#include "framework/media/EncodedPictures.h"
#include "framework/media/Picture.h"
#include "support/TemporaryDirectory.h"

namespace {

using fw::Color;
using fw::FolderItem;
using fw::Picture;

// Four flat quarters; JPEG keeps flat areas close to exact at any decoding scale.
const Color kQuarters[4] = {Color::RGB(220, 30, 30), Color::RGB(30, 200, 40),
                            Color::RGB(20, 40, 210), Color::RGB(240, 220, 20)};

QImage quartered(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < width; ++x) {
      const Color c = kQuarters[(y < height / 2 ? 0 : 2) + (x < width / 2 ? 0 : 1)];
      line[x] = qRgb(c.Red, c.Green, c.Blue);
    }
  }
  return image;
}

// A small, complete JPEG whose frame header claims another size: the scan data stays that
// of the small picture, so only a decoder that trusts the header allocates for the claim.
std::string jpegClaiming(uint16_t width, uint16_t height) {
  std::string bytes = encodedpictures::Encoded(quartered(16, 16), "jpeg");
  const size_t frame = bytes.find("\xFF\xC0", 2);
  EXPECT_NE(frame, std::string::npos);
  // marker (2), length (2), precision (1), then height and width, big-endian.
  bytes[frame + 5] = static_cast<char>(height >> 8);
  bytes[frame + 6] = static_cast<char>(height & 0xFF);
  bytes[frame + 7] = static_cast<char>(width >> 8);
  bytes[frame + 8] = static_cast<char>(width & 0xFF);
  return bytes;
}

void expectQuartersAtCorners(Picture& picture) {
  auto surface = picture.Surface();
  const int32_t right = picture.Width() - 3, bottom = picture.Height() - 3;
  const int32_t corners[4][2] = {{2, 2}, {right, 2}, {2, bottom}, {right, bottom}};
  for (int i = 0; i < 4; ++i) {
    const Color c = surface.Pixel(corners[i][0], corners[i][1]);
    EXPECT_NEAR(c.Red, kQuarters[i].Red, 8) << "corner " << i;
    EXPECT_NEAR(c.Green, kQuarters[i].Green, 8) << "corner " << i;
    EXPECT_NEAR(c.Blue, kQuarters[i].Blue, 8) << "corner " << i;
  }
}

struct FitCase {
  const char* name;
  const char* format;
  int width, height;
  int32_t boxWidth, boxHeight;
  int32_t readWidth, readHeight;
};

void PrintTo(const FitCase& c, std::ostream* out) { *out << c.name; }

class PictureOpenToFit : public testing::TestWithParam<FitCase> {
protected:
  testsupport::TemporaryDirectory folder;
};

TEST_P(PictureOpenToFit, ReadsAJPEGAtItsFitAndEverythingElseWhole) {
  const FitCase& c = GetParam();
  const auto path = folder / "picture";
  encodedpictures::WriteFile(path, encodedpictures::Encoded(quartered(c.width, c.height), c.format));
  auto picture = Picture::OpenToFit(FolderItem(path), c.boxWidth, c.boxHeight);
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->Width(), c.readWidth);
  EXPECT_EQ(picture->Height(), c.readHeight);
  expectQuartersAtCorners(*picture);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, PictureOpenToFit,
    testing::Values(
        // A camera's 4000 x 3000 is read at an eighth, its fit into 500 x 500.
        FitCase{"CameraJPEG", "jpeg", 4000, 3000, 500, 500, 500, 375},
        FitCase{"UprightCameraJPEG", "jpeg", 3000, 4000, 500, 500, 375, 500},
        // 67.5 million pixels, more than Qt's readers allocate whole: only the fit is made.
        FitCase{"LargeSensorJPEG", "jpeg", 9000, 7500, 500, 500, 500, 416},
        // Not a multiple of 8: the truncated fit, as the store computes it.
        FitCase{"OddJPEG", "jpeg", 4001, 3001, 500, 500, 500, 375},
        FitCase{"PanoramaJPEG", "jpeg", 8000, 500, 500, 500, 500, 31},
        FitCase{"JPEGBelowHalf", "jpeg", 900, 600, 500, 500, 500, 333},
        // Never enlarged, also when it touches the box.
        FitCase{"SmallJPEG", "jpeg", 300, 200, 500, 500, 300, 200},
        FitCase{"JPEGOfTheBoxsSize", "jpeg", 500, 500, 500, 500, 500, 500},
        // A PNG at least twice its fit is read at the whole fraction that still covers it.
        FitCase{"PNG", "png", 1200, 900, 500, 500, 600, 450},
        FitCase{"LargePNG", "png", 5600, 4200, 500, 500, 510, 382},
        // Below twice its fit, and other formats: read whole, the store shrinks them.
        FitCase{"PNGBelowTwiceItsFit", "png", 900, 600, 500, 500, 900, 600},
        FitCase{"StoreFormat", "ppm", 1200, 900, 500, 500, 1200, 900}),
    [](const testing::TestParamInfo<FitCase>& info) { return std::string(info.param.name); });

struct RefusedCase {
  const char* name;
  std::function<void(const std::filesystem::path&)> make;
};

void PrintTo(const RefusedCase& c, std::ostream* out) { *out << c.name; }

class PictureOpenToFitRefused : public testing::TestWithParam<RefusedCase> {
protected:
  testsupport::TemporaryDirectory folder;
};

TEST_P(PictureOpenToFitRefused, AnswersNilAsOpenDoes) {
  const auto path = folder / "item";
  GetParam().make(path);
  EXPECT_EQ(Picture::OpenToFit(FolderItem(path), 500, 500), nullptr);
  EXPECT_EQ(Picture::Open(FolderItem(path)), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Items, PictureOpenToFitRefused,
    testing::Values(
        RefusedCase{"TruncatedJPEG",
                    [](const std::filesystem::path& p) {
                      const std::string whole = encodedpictures::Encoded(quartered(1600, 1200), "jpeg");
                      encodedpictures::WriteFile(p, whole.substr(0, whole.size() / 2));
                    }},
        RefusedCase{"ZeroBytes", [](const std::filesystem::path& p) { encodedpictures::WriteFile(p, ""); }},
        RefusedCase{"Garbage",
                    [](const std::filesystem::path& p) { encodedpictures::WriteFile(p, "not a picture at all"); }},
        RefusedCase{"JPEGClaiming60000By60000",
                    [](const std::filesystem::path& p) { encodedpictures::WriteFile(p, jpegClaiming(60000, 60000)); }},
        RefusedCase{"Folder",
                    [](const std::filesystem::path& p) { std::filesystem::create_directory(p); }},
        RefusedCase{"Missing", [](const std::filesystem::path&) {}},
        // Opening a pipe for reading would wait for a writer that never comes.
        RefusedCase{"FIFO",
                    [](const std::filesystem::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }}),
    [](const testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

TEST(PictureOpenToFitBox, ABoxThatIsNotPositiveReadsNothing) {
  testsupport::TemporaryDirectory folder;
  encodedpictures::WriteFile(folder / "p.jpg", encodedpictures::Encoded(quartered(64, 48), "jpeg"));
  const FolderItem file(folder / "p.jpg");
  ASSERT_NE(Picture::OpenToFit(file, 500, 500), nullptr);
  EXPECT_EQ(Picture::OpenToFit(file, 0, 500), nullptr);
  EXPECT_EQ(Picture::OpenToFit(file, 500, -1), nullptr);
}

}  // namespace
