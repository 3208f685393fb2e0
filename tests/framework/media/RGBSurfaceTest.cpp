/*
 * Checks that Color::RGB clamps each component to 0..255 on its own, and that
 * RGBSurface::Transform maps the red, green and blue of every pixel through a 256-entry table.
 * Transform clamps table entries to the component range, does nothing on a picture without pixels
 * and leaves each pixel's alpha as it was.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <array>
#include <cstdint>
#include <ostream>
#include <string>

#include "framework/media/Color.h"
#include "framework/media/Picture.h"
#include "framework/media/RGBSurface.h"

namespace {

using fw::Color;

// given is passed to Color::RGB; kept is the clamped byte expected back.
struct ComponentCase {
  std::string name;
  int32_t given;
  uint8_t kept;
};

void PrintTo(const ComponentCase& c, std::ostream* out) { *out << c.name; }

class RGBComponent : public testing::TestWithParam<ComponentCase> {};

// A component never reaches into another channel: each is limited to 0..255 on its own.
TEST_P(RGBComponent, IsLimitedToItsOwnChannel) {
  // The same value is tried in each channel while the others stay 7 and 9, so a carry into a
  // neighbour shows.
  const ComponentCase& c = GetParam();
  EXPECT_EQ(Color::RGB(c.given, 7, 9), (Color{c.kept, 7, 9}));
  EXPECT_EQ(Color::RGB(7, c.given, 9), (Color{7, c.kept, 9}));
  EXPECT_EQ(Color::RGB(7, 9, c.given), (Color{7, 9, c.kept}));
}

// The cases run from just outside the range to the int32_t extremes.
INSTANTIATE_TEST_SUITE_P(
    Color, RGBComponent,
    testing::Values(ComponentCase{"Zero", 0, 0}, ComponentCase{"Inside", 130, 130},
                    ComponentCase{"Full", 255, 255}, ComponentCase{"JustAbove", 256, 255},
                    ComponentCase{"SumOfSaturation", 330, 255}, ComponentCase{"JustBelow", -1, 0},
                    ComponentCase{"NegativeSum", -75, 0}, ComponentCase{"Largest", INT32_MAX, 255},
                    ComponentCase{"Smallest", INT32_MIN, 0}),
    [](const testing::TestParamInfo<ComponentCase>& info) { return info.param.name; });

// Entry i is 255 - i, so 10 maps to 245.
std::array<int32_t, 256> inverted() {
  std::array<int32_t, 256> map{};
  for (int32_t i = 0; i < 256; ++i) map[static_cast<size_t>(i)] = 255 - i;
  return map;
}

TEST(RGBSurface, TransformMapsEveryComponentOfEveryPixel) {
  auto picture = fw::NewPicture(2, 2);
  auto surface = picture->Surface();
  surface.Pixel(0, 0, Color::RGB(0, 10, 255));
  surface.Pixel(1, 1, Color::RGB(100, 200, 1));
  surface.Transform(inverted());
  EXPECT_EQ(surface.Pixel(0, 0), Color::RGB(255, 245, 0));
  // The untouched white pixel inverts to black.
  EXPECT_EQ(surface.Pixel(1, 0), Color::RGB(0, 0, 0));
  EXPECT_EQ(surface.Pixel(1, 1), Color::RGB(155, 55, 254));
}

TEST(RGBSurface, TransformLimitsEntriesOutsideTheComponentRange) {
  auto picture = fw::NewPicture(1, 1);
  auto surface = picture->Surface();
  surface.Pixel(0, 0, Color::RGB(0, 1, 2));
  // Components 0, 1 and 2 pick entries 0, 1 and 2: -40 clamps to 0 and 300 to 255.
  std::array<int32_t, 256> map{};
  map[0] = -40;
  map[1] = 300;
  map[2] = 17;
  surface.Transform(map);
  EXPECT_EQ(surface.Pixel(0, 0), Color::RGB(0, 255, 17));
}

TEST(RGBSurface, TransformOfAPictureWithoutPixelsDoesNothing) {
  fw::Picture empty(0, 0);
  empty.Surface().Transform(inverted());
  // The image stays null rather than being allocated.
  EXPECT_TRUE(empty.Image().isNull());
}

TEST(RGBSurface, WritesTheColourAndKeepsThePixelsAlpha) {
  auto picture = fw::NewPicture(2, 1);
  QImage image(2, 1, QImage::Format_ARGB32);
  image.setPixel(0, 0, qRgba(1, 2, 3, 0));
  image.setPixel(1, 0, qRgba(4, 5, 6, 77));
  picture->Image() = image;  // an alpha channel put in behind the picture's back
  auto surface = picture->Surface();
  surface.Pixel(0, 0, Color::RGB(10, 20, 30));
  surface.Transform(inverted());
  // Inverting gives 255 - 10 = 245 and so on, while alpha 0 and 77 survive both the write and the
  // transform.
  EXPECT_EQ(picture->Image().pixel(0, 0), qRgba(245, 235, 225, 0));
  EXPECT_EQ(picture->Image().pixel(1, 0), qRgba(251, 250, 249, 77));
}

}  // namespace
