/*
 * Reads and writes the red, green and blue of a picture's pixels and leaves alpha as it is. Reads
 * index the scan line directly when the image holds one QRgb per pixel, and use QImage::pixel
 * otherwise. Writes first pass the picture through writableImage, which replaces an image of
 * another layout, and then change pixels in place.
 */
#include "framework/media/RGBSurface.h"

#include <utility>

#include "framework/media/Picture.h"

namespace fw {

namespace {

// Only these formats store one QRgb per pixel, so only then can a scan line be indexed as a QRgb
// array.
bool holdsQRgbPixels(const QImage& image) {
  return image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32;
}

// The picture's image in a layout of whole QRgb pixels, for writing in place.
QImage& writableImage(Picture& picture) {
  QImage& image = picture.Image();
  // Someone may have put an image of another layout into the picture.
  if (!holdsQRgbPixels(image)) image = Picture(image).Image();
  return image;
}

// Keeps the old alpha: pixel 0x80102030 with red 255 becomes 0x80FF2030.
QRgb withColour(QRgb pixel, uint8_t red, uint8_t green, uint8_t blue) {
  return qRgba(red, green, blue, qAlpha(pixel));
}

}  // namespace

bool RGBSurface::contains(int32_t x, int32_t y) const {
  return x >= 0 && y >= 0 && x < mPicture->Width() && y < mPicture->Height();
}

Color RGBSurface::Pixel(int32_t x, int32_t y) const {
  if (!contains(x, y)) return Color{};
  // Taking the const picture means reads never go through writableImage's replacement of the
  // image.
  const QImage& image = std::as_const(*mPicture).Image();
  QRgb value = holdsQRgbPixels(image)
                   ? reinterpret_cast<const QRgb*>(image.constScanLine(y))[x]
                   : image.pixel(x, y);
  return Color{static_cast<uint8_t>(qRed(value)), static_cast<uint8_t>(qGreen(value)),
               static_cast<uint8_t>(qBlue(value))};
}

void RGBSurface::Pixel(int32_t x, int32_t y, Color color) {
  if (!contains(x, y)) return;
  QRgb& pixel = reinterpret_cast<QRgb*>(writableImage(*mPicture).scanLine(y))[x];
  pixel = withColour(pixel, color.Red, color.Green, color.Blue);
}

void RGBSurface::Transform(const std::array<int32_t, 256>& map) {
  if (mPicture->Width() <= 0 || mPicture->Height() <= 0) return;
  std::array<uint8_t, 256> limited{};
  // Each entry is limited once, before the loop, so the pixel loop only has to index the table.
  for (size_t i = 0; i < limited.size(); ++i) limited[i] = Color::component(map[i]);

  QImage& image = writableImage(*mPicture);
  const int width = image.width();
  for (int y = 0; y < image.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < width; ++x) {
      const QRgb pixel = row[x];
      row[x] = withColour(pixel, limited[static_cast<size_t>(qRed(pixel))],
                          limited[static_cast<size_t>(qGreen(pixel))],
                          limited[static_cast<size_t>(qBlue(pixel))]);
    }
  }
}

}  // namespace fw
