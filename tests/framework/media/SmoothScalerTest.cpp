#include "framework/media/SmoothScaler.h"

#include <gtest/gtest.h>

#include <QImage>
#include <cstdint>
#include <random>
#include <string>

namespace {

QImage noise(int width, int height, uint32_t seed, QImage::Format format = QImage::Format_RGB32) {
  QImage image(width, height, format);
  std::mt19937 random(seed);
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < width; ++x) row[x] = qRgb(int(random() % 256), int(random() % 256), int(random() % 256));
  }
  return image;
}

QImage qtScaled(const QImage& image, QSize size) {
  return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

void expectSameAsQt(const QImage& image, QSize size) {
  const QImage ours = fw::SmoothScaler::Scaled(image, size);
  const QImage theirs = qtScaled(image, size);
  ASSERT_EQ(ours.format(), theirs.format());
  ASSERT_EQ(ours.size(), theirs.size());
  for (int y = 0; y < ours.height(); ++y) {
    for (int x = 0; x < ours.width(); ++x) {
      ASSERT_EQ(ours.pixel(x, y), theirs.pixel(x, y)) << "at " << x << "," << y;
    }
  }
}

struct SizeCase {
  int width, height, toWidth, toHeight;
};

TEST(SmoothScalerTest, ShrinksToQtsPixelsAtTheSizesThePageUses) {
  const SizeCase cases[] = {
      {500, 500, 27, 27},   {500, 500, 188, 188}, {376, 532, 188, 266}, {380, 560, 26, 34},
      {500, 375, 378, 283}, {2, 2, 1, 1},         {3, 700, 2, 9},       {700, 3, 9, 2},
      {500, 500, 499, 499}, {1000, 17, 999, 1},   {33, 1000, 1, 999},
  };
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " to " +
                 std::to_string(c.toWidth) + "x" + std::to_string(c.toHeight));
    expectSameAsQt(noise(c.width, c.height, static_cast<uint32_t>(c.width * 7 + c.height)),
                   QSize(c.toWidth, c.toHeight));
  }
}

TEST(SmoothScalerTest, ShrinksToQtsPixelsAtRandomSizes) {
  std::mt19937 random(20240601);
  for (int i = 0; i < 300; ++i) {
    const int width = 2 + int(random() % 400);
    const int height = 2 + int(random() % 400);
    const QSize size(1 + int(random() % uint32_t(width - 1)), 1 + int(random() % uint32_t(height - 1)));
    SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height) + " to " +
                 std::to_string(size.width()) + "x" + std::to_string(size.height()));
    expectSameAsQt(noise(width, height, static_cast<uint32_t>(random())), size);
  }
}

// A part cut from a larger picture keeps the larger one's row length.
TEST(SmoothScalerTest, ShrinksAPartWithItsOwnRowLength) {
  const QImage whole = noise(300, 200, 5);
  const QImage part = whole.copy(17, 9, 211, 150);
  expectSameAsQt(part, QSize(40, 31));
  const QImage shared(whole.constBits() + 4 * 17, 211, 150, whole.bytesPerLine(), QImage::Format_RGB32);
  expectSameAsQt(shared, QSize(40, 31));
}

// Enlarging, stretching one way and other formats are Qt's own.
TEST(SmoothScalerTest, LeavesEverythingElseToQt) {
  const SizeCase cases[] = {{20, 30, 40, 60}, {20, 30, 10, 60}, {20, 30, 40, 15}, {20, 30, 20, 30}};
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.toWidth) + "x" + std::to_string(c.toHeight));
    expectSameAsQt(noise(c.width, c.height, 9), QSize(c.toWidth, c.toHeight));
  }
  expectSameAsQt(noise(60, 50, 3, QImage::Format_ARGB32), QSize(13, 7));
  EXPECT_TRUE(fw::SmoothScaler::Scaled(noise(20, 30, 1), QSize(0, 5)).isNull());
}

}  // namespace
