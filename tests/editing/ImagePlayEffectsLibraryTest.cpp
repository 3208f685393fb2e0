/*
 * Checks the picture effects of ImagePlayEffectsLibrary. One parameterized suite runs each effect
 * on a row of given colours and compares every resulting pixel. Another runs every effect on a
 * null picture, an empty one, one with alpha and a 1 x 500 one. The expected colours follow
 * per-channel arithmetic with truncation, limited to 0..255, and the hue cases treat amounts
 * modulo 300 in three segments of 100. Two single tests check that an effect changes the picture
 * it is given in place and that Brightness calls the background-task hook 256 times.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "editing/ImagePlayEffectsLibrary.h"
#include "framework/core/BackgroundTasks.h"
#include "framework/media/Color.h"
#include "framework/media/Picture.h"
#include "framework/media/RGBSurface.h"

namespace {

using fw::Color;
using fw::Picture;
namespace fx = ImagePlayEffectsLibrary;

using Effect = std::function<void(const std::shared_ptr<Picture>&)>;

// Each factory binds its arguments into an Effect, so one case field can hold any effect.
Effect saturation(int32_t amount) {
  return [amount](const std::shared_ptr<Picture>& p) { fx::Saturation(p, amount); };
}
Effect greyscale() {
  return [](const std::shared_ptr<Picture>& p) { fx::Greyscale(p); };
}
Effect brightness(int32_t amount) {
  return [amount](const std::shared_ptr<Picture>& p) { fx::Brightness(p, amount); };
}
Effect contrast(int32_t amount, int32_t centre) {
  return [amount, centre](const std::shared_ptr<Picture>& p) { fx::Contrast(p, amount, centre); };
}
Effect hue(int32_t amount) {
  return [amount](const std::shared_ptr<Picture>& p) { fx::Hue(p, amount); };
}

// One row of pixels.
std::shared_ptr<Picture> rowOf(const std::vector<Color>& colours) {
  // One pixel per colour in a single row; an empty list gives a picture 0 pixels wide.
  auto picture = fw::NewPicture(static_cast<int32_t>(colours.size()), 1);
  auto surface = picture->Surface();
  for (size_t x = 0; x < colours.size(); ++x) surface.Pixel(static_cast<int32_t>(x), 0, colours[x]);
  return picture;
}

std::vector<Color> pixelsOf(Picture& picture) {
  std::vector<Color> pixels;
  auto surface = picture.Surface();
  // Row by row, left to right, which for one row matches the order rowOf wrote.
  for (int32_t y = 0; y < picture.Height(); ++y)
    for (int32_t x = 0; x < picture.Width(); ++x) pixels.push_back(surface.Pixel(x, y));
  return pixels;
}

// Distinct components in every channel, so that a swap of channels shows.
const std::vector<Color> kMixed = {Color::RGB(200, 100, 50), Color::RGB(0, 128, 255),
                                   Color::RGB(17, 240, 3), Color::RGB(255, 255, 0)};
// In a grey every channel equals the mean, so saturation has nothing to move, and the cases expect
// these unchanged at any amount.
const std::vector<Color> kGreys = {Color::RGB(0, 0, 0), Color::RGB(1, 1, 1),
                                   Color::RGB(128, 128, 128), Color::RGB(255, 255, 255)};

// Each pixel's channels moved round: new (red, green, blue) from old (b, r, g) or (g, b, r).
std::vector<Color> blueRedGreen(const std::vector<Color>& colours) {
  // Hue 100 expects this. Hue 44 expects 0.56 of the colour plus 0.44 of this, each part
  // truncated: red 200·0.56 + 50·0.44 = 112 + 22 = 134.
  std::vector<Color> turned;
  for (Color c : colours) turned.push_back(Color::RGB(c.Blue, c.Red, c.Green));
  return turned;
}
// Hue 200 expects this. Hue -46, that is 254, expects 0.46 of this plus 0.54 of the unchanged
// colour: from (200, 100, 50), red 46 + 108 = 154, green 23 + 54 = 77, blue 92 + 27 = 119.
std::vector<Color> greenBlueRed(const std::vector<Color>& colours) {
  std::vector<Color> turned;
  for (Color c : colours) turned.push_back(Color::RGB(c.Green, c.Blue, c.Red));
  return turned;
}

struct EffectCase {
  std::string name;
  Effect effect;
  std::vector<Color> before;
  std::vector<Color> after;
};

// gtest prints the name in messages instead of the raw bytes of the case.
void PrintTo(const EffectCase& c, std::ostream* out) { *out << c.name; }

class EffectOnPixels : public testing::TestWithParam<EffectCase> {};

// The vector comparison checks the pixel count as well as every colour. For example, brightness
// -80 takes 80, 81 and 255 to 0, 1 and 175.
TEST_P(EffectOnPixels, GivesTheExpectedColours) {
  const EffectCase& c = GetParam();
  auto picture = rowOf(c.before);
  // The effect works in place, so the same picture is read back.
  c.effect(picture);
  EXPECT_EQ(pixelsOf(*picture), c.after);
}

// The case names become the test names, so each must be unique and a valid identifier. Saturation
// -46 moves (200, 100, 0) 46% towards its mean 100, giving 154 and 46. Saturation 44 moves red 250
// by 0.44·160 = 70 and green by -35, limited to 255 and 0. Greyscale of (10, 20, 31) is 61 / 3 =
// 20. Contrast 44 about 0 takes 100 to 144 and 200 to 288, held at 255. Contrast 100 about 128
// takes 28 to 128 − 200, held at 0.
INSTANTIATE_TEST_SUITE_P(
    ImagePlayEffectsLibrary, EffectOnPixels,
    testing::Values(
        EffectCase{"SaturationZeroChangesNothing", saturation(0), kMixed, kMixed},
        EffectCase{"BrightnessZeroChangesNothing", brightness(0), kMixed, kMixed},
        EffectCase{"ContrastZeroChangesNothing", contrast(0, 0), kMixed, kMixed},
        EffectCase{"ContrastZeroAboutAnotherCentreChangesNothing", contrast(0, 128), kMixed,
                   kMixed},
        EffectCase{"HueZeroChangesNothing", hue(0), kMixed, kMixed},
        EffectCase{"HueOfAWholeTurnChangesNothing", hue(300), kMixed, kMixed},
        EffectCase{"HueOfAWholeTurnBackChangesNothing", hue(-300), kMixed, kMixed},
        EffectCase{"HueBeyondTheThirdSegmentChangesNothing", hue(350), kMixed, kMixed},
        EffectCase{"Hue100TakesRedFromBlue", hue(100), kMixed, blueRedGreen(kMixed)},
        EffectCase{"HueMinus200TakesRedFromBlue", hue(-200), kMixed, blueRedGreen(kMixed)},
        EffectCase{"Hue200TakesRedFromGreen", hue(200), kMixed, greenBlueRed(kMixed)},
        EffectCase{"HueMinus100TakesRedFromGreen", hue(-100), kMixed, greenBlueRed(kMixed)},
        // -46 is 254: the third segment with f = 0.54, each part truncated on its own.
        EffectCase{"HueMinus46MixesTwoChannelsTruncated",
                   hue(-46),
                   {Color::RGB(200, 100, 50)},
                   {Color::RGB(154, 77, 119)}},
        // 44: the first segment with f = 0.44.
        EffectCase{"Hue44MixesTwoChannelsTruncated",
                   hue(44),
                   {Color::RGB(200, 100, 50)},
                   {Color::RGB(134, 144, 72)}},
        EffectCase{"SaturationMinus100IsGreyscale",
                   saturation(-100),
                   {Color::RGB(255, 0, 0), Color::RGB(1, 1, 0)},
                   {Color::RGB(85, 85, 85), Color::RGB(0, 0, 0)}},
        EffectCase{"GreyscaleTakesTheIntegerMean",
                   greyscale(),
                   {Color::RGB(10, 20, 31), Color::RGB(255, 255, 254)},
                   {Color::RGB(20, 20, 20), Color::RGB(254, 254, 254)}},
        EffectCase{"SaturationLeavesGreysAtPlus44", saturation(44), kGreys, kGreys},
        EffectCase{"SaturationLeavesGreysAtMinus46", saturation(-46), kGreys, kGreys},
        EffectCase{"SaturationLeavesGreysAtMinus100", saturation(-100), kGreys, kGreys},
        EffectCase{"SaturationLeavesGreysFarBeyondTheSlider", saturation(2000000000), kGreys,
                   kGreys},
        // Red 250 + 70 and green 10 - 35 stay in their own channels, limited to 0..255.
        EffectCase{"SaturationPlus44LimitsEachComponent",
                   saturation(44),
                   {Color::RGB(250, 10, 10)},
                   {Color::RGB(255, 0, 0)}},
        EffectCase{"SaturationMinus46MovesTowardsTheMean",
                   saturation(-46),
                   {Color::RGB(200, 100, 0)},
                   {Color::RGB(154, 100, 46)}},
        EffectCase{"BrightnessMinus80StopsAtBlack",
                   brightness(-80),
                   {Color::RGB(80, 81, 255)},
                   {Color::RGB(0, 1, 175)}},
        EffectCase{"Brightness300GivesWhite", brightness(300), kMixed,
                   std::vector<Color>(kMixed.size(), Color::RGB(255, 255, 255))},
        EffectCase{"Contrast44AboutZeroScalesAndStopsAtWhite",
                   contrast(44, 0),
                   {Color::RGB(200, 0, 100)},
                   {Color::RGB(255, 0, 144)}},
        EffectCase{"ContrastMinus46AboutZeroLeavesBlack",
                   contrast(-46, 0),
                   {Color::RGB(0, 0, 0), Color::RGB(255, 100, 1)},
                   {Color::RGB(0, 0, 0), Color::RGB(137, 54, 0)}},
        EffectCase{"ContrastAboutTheMiddleSpreadsBothWays",
                   contrast(100, 128),
                   {Color::RGB(28, 128, 200)},
                   {Color::RGB(0, 128, 255)}}),
    [](const testing::TestParamInfo<EffectCase>& info) { return info.param.name; });

struct NamedEffect {
  std::string name;
  Effect effect;
};

void PrintTo(const NamedEffect& e, std::ostream* out) { *out << e.name; }

class EveryEffect : public testing::TestWithParam<NamedEffect> {};

// The effect must return on an empty pointer and leave it empty.
TEST_P(EveryEffect, DoesNothingToANilPicture) {
  std::shared_ptr<Picture> none;
  GetParam().effect(none);
  EXPECT_EQ(none, nullptr);
}

TEST_P(EveryEffect, LeavesAPictureWithoutPixelsEmpty) {
  // A 0 x 0 picture has no pixels to walk.
  auto empty = std::make_shared<Picture>(0, 0);
  GetParam().effect(empty);
  EXPECT_EQ(empty->Width(), 0);
  EXPECT_EQ(empty->Height(), 0);
}

// The framework's pictures are opaque; one whose image was put in behind its back with an
// alpha channel keeps that alpha, also where it is fully transparent.
TEST_P(EveryEffect, LeavesAlphaAsItWas) {
  QImage image(3, 1, QImage::Format_ARGB32);
  image.setPixel(0, 0, qRgba(200, 100, 50, 0));
  image.setPixel(1, 0, qRgba(10, 250, 120, 128));
  image.setPixel(2, 0, qRgba(90, 30, 220, 255));
  auto picture = fw::NewPicture(3, 1);
  // The image is swapped in whole, so the picture holds the alphas 0, 128 and 255.
  picture->Image() = image;
  GetParam().effect(picture);
  EXPECT_EQ(qAlpha(picture->Image().pixel(0, 0)), 0);
  EXPECT_EQ(qAlpha(picture->Image().pixel(1, 0)), 128);
  EXPECT_EQ(qAlpha(picture->Image().pixel(2, 0)), 255);
  // The colours did change: the effect was not skipped.
  EXPECT_NE(picture->Surface().Pixel(2, 0), Color::RGB(90, 30, 220));
}

TEST_P(EveryEffect, ChangesOnePixelAndLongThinPicturesAsWideOnes) {
  const Color colour = Color::RGB(90, 30, 220);
  auto reference = rowOf({colour});
  GetParam().effect(reference);
  const Color expected = reference->Surface().Pixel(0, 0);
  // Asserted so that the tall picture's check cannot pass for an effect that changes nothing.
  ASSERT_NE(expected, colour);

  auto tall = fw::NewPicture(1, 500);
  for (int32_t y = 0; y < 500; ++y) tall->Surface().Pixel(0, y, colour);
  // Each of the 500 one-pixel rows must end as the reference pixel did.
  GetParam().effect(tall);
  EXPECT_EQ(pixelsOf(*tall), std::vector<Color>(500, expected));
}

// Each amount also appears in the pixel cases, and each changes (90, 30, 220), which the alpha and
// tall-picture tests need.
INSTANTIATE_TEST_SUITE_P(ImagePlayEffectsLibrary, EveryEffect,
                         testing::Values(NamedEffect{"Saturation", saturation(44)},
                                         NamedEffect{"Greyscale", greyscale()},
                                         NamedEffect{"Brightness", brightness(-80)},
                                         NamedEffect{"Contrast", contrast(44, 0)},
                                         NamedEffect{"Hue", hue(-46)}),
                         [](const testing::TestParamInfo<NamedEffect>& info) {
                           return info.param.name;
                         });

TEST(ImagePlayEffectsLibrary, ChangesThePictureItWasGivenInPlace) {
  auto picture = rowOf({Color::RGB(10, 20, 30)});
  const Picture* before = picture.get();
  // A second owner sees the change, so the effect did not swap in a new picture.
  auto alias = picture;
  fx::Brightness(picture, 5);
  EXPECT_EQ(picture.get(), before);
  // 10, 20 and 30, each raised by 5.
  EXPECT_EQ(alias->Surface().Pixel(0, 0), Color::RGB(15, 25, 35));
}

// Brightness builds its map while the program stays responsive; the pixels then go in one
// pass of the surface's transform, whatever the picture's size.
TEST(ImagePlayEffectsLibrary, BrightnessYieldsOncePerMapEntry) {
  int32_t yields = 0;
  // The hook counts each yield and is reset right after the call, so later tests run without it.
  fw::SetBackgroundTaskHook([&yields] { ++yields; });
  // The 1200 pixels of the 40 x 30 picture do not set the count: one yield comes per map entry,
  // for the channel values 0 to 255.
  fx::Brightness(fw::NewPicture(40, 30), 20);
  fw::SetBackgroundTaskHook({});
  EXPECT_EQ(yields, 256);
}

}  // namespace
