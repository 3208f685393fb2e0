#include "editing/ImagePlayEffectsLibrary.h"

#include <algorithm>
#include <array>

#include "framework/core/BackgroundTasks.h"
#include "framework/core/Conv.h"
#include "framework/media/Color.h"
#include "framework/media/RGBSurface.h"

namespace ImagePlayEffectsLibrary {

namespace {

using fw::Color;

// A whole turn of Hue.
constexpr int32_t kHueTurn = 300;

// Each pixel replaced by newColour(old), rows outer and columns inner, each written back
// before the next is read. The size is read once, before the loops.
template <class NewColour>
void changeEveryPixel(fw::Picture& picture, NewColour&& newColour) {
  const int32_t width = picture.Width();
  const int32_t height = picture.Height();
  fw::RGBSurface surface = picture.Surface();
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) surface.Pixel(x, y, newColour(surface.Pixel(x, y)));
  }
}

// The integer mean of a pixel's components: the sum is never negative, so it rounds down.
int32_t meanOf(Color c) { return (int32_t{c.Red} + c.Green + c.Blue) / 3; }

// The two factors of Hue's channel mix, one entry per component value, so that the pixel
// loop does no floating-point arithmetic.
struct HueTables {
  std::array<int32_t, 256> a{};  // i * f
  std::array<int32_t, 256> b{};  // i * (1 - f)

  explicit HueTables(double f) {
    for (size_t i = 0; i < 256; ++i) {
      a[i] = fw::conv(static_cast<double>(i) * f);
      b[i] = fw::conv(static_cast<double>(i) * (1.0 - f));
    }
  }
};

// One segment of Hue: every pixel as the segments before this one left it (`turned`: each
// whole segment moves red to green, green to blue and blue to red), then each component
// moved the fraction f of the way towards the one before it. At f = 1 the tables would
// give the next whole turn; it is taken straight.
template <class Turned>
void mixWithinSegment(fw::Picture& picture, double f, Turned&& turned) {
  if (f == 1.0) {
    changeEveryPixel(picture, [&turned](Color c) {
      const Color p = turned(c);
      return Color::RGB(p.Blue, p.Red, p.Green);
    });
    return;
  }
  const HueTables t(f);
  changeEveryPixel(picture, [&t, &turned](Color c) {
    const Color p = turned(c);
    return Color::RGB(t.b[p.Red] + t.a[p.Blue], t.b[p.Green] + t.a[p.Red],
                      t.b[p.Blue] + t.a[p.Green]);
  });
}

}  // namespace

void Saturation(const std::shared_ptr<fw::Picture>& picture, int32_t amount) {
  if (!picture || amount == 0) return;
  if (amount == -100) {
    Greyscale(picture);
    return;
  }
  const double f = amount / 100.0;
  // Indexed by a component's distance from the pixel's mean (-170..170), shifted by 255.
  std::array<int32_t, 511> t{};
  for (int32_t i = 0; i < 511; ++i) t[static_cast<size_t>(i)] = fw::conv(double(i - 255) * f);

  // In 64 bits: for amounts far beyond the slider's the table saturates at the Int32 limits.
  auto moved = [&t](int32_t component, int32_t mean) {
    const int64_t sum = int64_t{component} + t[static_cast<size_t>(component - mean + 255)];
    return static_cast<int32_t>(std::clamp<int64_t>(sum, 0, 255));
  };
  changeEveryPixel(*picture, [&](Color c) {
    const int32_t m = meanOf(c);
    return Color::RGB(moved(c.Red, m), moved(c.Green, m), moved(c.Blue, m));
  });
}

void Greyscale(const std::shared_ptr<fw::Picture>& picture) {
  if (!picture) return;
  std::array<Color, 256> greys{};
  for (int32_t i = 0; i < 256; ++i) greys[static_cast<size_t>(i)] = Color::RGB(i, i, i);
  changeEveryPixel(*picture, [&greys](Color c) { return greys[static_cast<size_t>(meanOf(c))]; });
}

void Brightness(const std::shared_ptr<fw::Picture>& picture, int32_t amount) {
  if (amount == 0 || !picture) return;
  std::array<int32_t, 256> map{};
  for (int32_t i = 0; i < 256; ++i) {
    // In 64 bits: an amount near the Int32 limit must not overflow the sum.
    const double sum = static_cast<double>(int64_t{i} + amount);
    map[static_cast<size_t>(i)] = fw::conv(std::max(std::min(sum, 255.0), 0.0));
    fw::YieldToBackgroundTasks();
  }
  picture->Surface().Transform(map);
}

void Contrast(const std::shared_ptr<fw::Picture>& picture, int32_t amount, int32_t centre) {
  if (amount == 0 || !picture) return;
  const double f = amount / 100.0;
  std::array<int32_t, 256> map{};
  for (int32_t i = 0; i < 256; ++i) {
    const double distance = static_cast<double>(int64_t{i} - centre);
    map[static_cast<size_t>(i)] =
        fw::conv(std::min(std::max(double(i) + distance * f, 0.0), 255.0));
  }
  picture->Surface().Transform(map);
}

void Hue(const std::shared_ptr<fw::Picture>& picture, int32_t amount) {
  if (!picture || amount == 0 || amount == kHueTurn || amount == -kHueTurn) return;
  // One turn up, once: amounts beyond a turn are not folded further.
  const int64_t turned = amount < 0 ? int64_t{amount} + kHueTurn : int64_t{amount};
  const double f1 = static_cast<double>(turned) / 100.0;
  // The segment divides by 101: with truncation, 100 and 200 end their segments at f = 1.
  const int32_t seg = fw::conv(static_cast<double>(turned) / 101.0);
  const double f = f1 - double(seg);

  // Segment by segment the order of the components turns on by one.
  switch (seg) {
    case 0: mixWithinSegment(*picture, f, [](Color c) { return c; }); return;
    case 1:
      mixWithinSegment(*picture, f, [](Color c) { return Color{c.Blue, c.Red, c.Green}; });
      return;
    case 2:
      mixWithinSegment(*picture, f, [](Color c) { return Color{c.Green, c.Blue, c.Red}; });
      return;
    default: return;  // beyond two segments: the picture stays as it is
  }
}

}  // namespace ImagePlayEffectsLibrary
