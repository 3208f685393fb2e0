#include "desktop/ScreenPictures.h"

#include <cstdint>
#include <cstdlib>

namespace screenpictures {

double MeanDifference(const QImage& a, const QImage& b) {
  const QImage first = a.convertToFormat(QImage::Format_RGB32);
  const QImage second = b.convertToFormat(QImage::Format_RGB32);
  if (first.size() != second.size() || first.isNull()) return 255.0;
  double sum = 0;
  for (int y = 0; y < first.height(); ++y) {
    const auto* p = reinterpret_cast<const QRgb*>(first.constScanLine(y));
    const auto* q = reinterpret_cast<const QRgb*>(second.constScanLine(y));
    for (int x = 0; x < first.width(); ++x) {
      sum += std::abs(qRed(p[x]) - qRed(q[x])) + std::abs(qGreen(p[x]) - qGreen(q[x])) +
             std::abs(qBlue(p[x]) - qBlue(q[x]));
    }
  }
  return sum / (3.0 * first.width() * first.height());
}

double BlackShare(const QImage& image) {
  const QImage pixels = image.convertToFormat(QImage::Format_RGB32);
  if (pixels.isNull()) return 1.0;
  int64_t black = 0;
  for (int y = 0; y < pixels.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
    for (int x = 0; x < pixels.width(); ++x) black += (row[x] & 0xffffffu) == 0 ? 1 : 0;
  }
  return static_cast<double>(black) / (static_cast<double>(pixels.width()) * pixels.height());
}

}  // namespace screenpictures
