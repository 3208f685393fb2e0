#include "framework/media/RGBSurface.h"

#include <utility>

#include "framework/media/Picture.h"

namespace fw {

namespace {

bool holdsQRgbPixels(const QImage& image) {
  return image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32;
}

}  // namespace

bool RGBSurface::contains(int32_t x, int32_t y) const {
  return x >= 0 && y >= 0 && x < mPicture->Width() && y < mPicture->Height();
}

Color RGBSurface::Pixel(int32_t x, int32_t y) const {
  if (!contains(x, y)) return Color{};
  const QImage& image = std::as_const(*mPicture).Image();
  QRgb value = holdsQRgbPixels(image)
                   ? reinterpret_cast<const QRgb*>(image.constScanLine(y))[x]
                   : image.pixel(x, y);
  return Color::RGB(static_cast<uint8_t>(qRed(value)), static_cast<uint8_t>(qGreen(value)),
                    static_cast<uint8_t>(qBlue(value)));
}

void RGBSurface::Pixel(int32_t x, int32_t y, Color color) {
  if (!contains(x, y)) return;
  QImage& image = mPicture->Image();
  // Someone may have put an image of another layout into the picture.
  if (!holdsQRgbPixels(image)) image = Picture(image).Image();
  reinterpret_cast<QRgb*>(image.scanLine(y))[x] = qRgb(color.Red, color.Green, color.Blue);
}

}  // namespace fw
