/*
 * Makes seeded, repeatable pictures for the benchmarks. GradientPicture sets each pixel from a red
 * ramp across, a green ramp down and a blue checkerboard of tiles, adds seeded noise to each
 * channel and clamps it. StorePhoto makes the square store size and shifts the red ramp by the
 * seed. CameraPhoto paints a vertical two-colour gradient with forty radial glows, then adds
 * grain.
 */
#include "bench/support/PhotoLikePictures.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <algorithm>
#include <random>

namespace benchsupport {

std::shared_ptr<fw::Picture> GradientPicture(const GradientsUnderNoise& look) {
  auto picture = std::make_shared<fw::Picture>(look.width, look.height);
  QImage& image = picture->Image();
  std::mt19937 random(look.seed);
  std::uniform_int_distribution<int> noise(-look.noise, look.noise);
  for (int y = 0; y < look.height; ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < look.width; ++x) {
      // One draw per channel in this order, so a seed gives the same picture every run.
      const int red = (x + look.redShift) * look.redRise / look.width + noise(random);
      const int green = y * look.greenRise / look.height + noise(random);
      // Blue alternates by tile parity: with tiles of 240 x 297, pixel (250, 10) lies in tile (1,
      // 0), which is odd, so it gets blueBase + blueStep.
      const int blue = ((x / look.tileWidth + y / look.tileHeight) % 2) * look.blueStep +
                       look.blueBase + noise(random);
      row[x] = qRgb(std::clamp(red, 0, 255), std::clamp(green, 0, 255), std::clamp(blue, 0, 255));
    }
  }
  return picture;
}

std::shared_ptr<fw::Picture> StorePhoto(uint32_t seed) {
  GradientsUnderNoise look;
  look.width = kStoreSide;
  look.height = kStoreSide;
  look.seed = seed;
  // The shift of 0 to 96 moves each photo's red ramp, so seeds differ in more than their noise.
  look.redShift = static_cast<int>(seed % 97);
  return GradientPicture(look);
}

std::shared_ptr<fw::Picture> CameraPhoto(uint32_t seed, int32_t width, int32_t height) {
  auto picture = std::make_shared<fw::Picture>(width, height);
  QImage& image = picture->Image();
  std::mt19937 random(seed);
  {
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, height);
    sky.setColorAt(0, QColor::fromHsv(static_cast<int>(random() % 360), 90, 230));
    sky.setColorAt(1, QColor::fromHsv(static_cast<int>(random() % 360), 160, 90));
    painter.fillRect(image.rect(), sky);
    painter.setPen(Qt::NoPen);
    const auto across = static_cast<uint32_t>(width);
    const auto down = static_cast<uint32_t>(height);
    for (int blob = 0; blob < 40; ++blob) {
      const QPointF centre(static_cast<double>(random() % across),
                           static_cast<double>(random() % down));
      const double radius = static_cast<double>(100 + random() % 700);
      QRadialGradient glow(centre, radius);
      glow.setColorAt(0, QColor::fromHsv(static_cast<int>(random() % 360), 200, 220, 200));
      glow.setColorAt(1, QColor(0, 0, 0, 0));
      painter.setBrush(glow);
      painter.drawEllipse(centre, radius, radius);
    }
  }
  // A separate xorshift draw gives noise from -8 to 8, added equally to all three channels of a
  // pixel.
  uint32_t state = seed * 2654435761u + 1u;
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < width; ++x) {
      state ^= state << 13;
      state ^= state >> 17;
      state ^= state << 5;
      const int noise = static_cast<int>(state % 17) - 8;
      const QRgb p = row[x];
      row[x] = qRgb(std::clamp(qRed(p) + noise, 0, 255), std::clamp(qGreen(p) + noise, 0, 255),
                    std::clamp(qBlue(p) + noise, 0, 255));
    }
  }
  return picture;
}

}  // namespace benchsupport
