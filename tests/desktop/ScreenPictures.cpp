/*
 * Reads and compares screen pictures for the desktop tests. It compares two images channel by
 * channel, counts black pixels and reads a rectangle straight from the X window dump that Xvfb
 * keeps in a file. FromScreenFile is the only reader of that file. ColourAt and RowShows build on
 * it, and each call opens the file again, so it sees the screen as it is at that moment.
 */
#include "desktop/ScreenPictures.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <fstream>

namespace screenpictures {

double MeanDifference(const QImage& a, const QImage& b) {
  // Converting both pictures to RGB32 lets each scan line be read as a QRgb array, whatever format
  // they came in. Example: (10,20,30) against (13,20,27) sums to 6, and dividing by three channels
  // gives 2.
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
    // The mask drops the alpha byte, so a pixel counts as black by its colour alone.
    for (int x = 0; x < pixels.width(); ++x) black += (row[x] & 0xffffffu) == 0 ? 1 : 0;
  }
  return static_cast<double>(black) / (static_cast<double>(pixels.width()) * pixels.height());
}

QImage FromScreenFile(const QRect& area) {
  const char* name = std::getenv("BILDSEITE_SCREEN_FILE");
  if (name == nullptr) return {};
  std::ifstream file(name, std::ios::binary);
  // The file is an X window dump: a header of 25 big-endian 32-bit fields, the screen's
  // name, its colours, then the pixels.
  std::array<unsigned char, 100> header{};
  if (!file.read(reinterpret_cast<char*>(header.data()), header.size())) return {};
  const auto field = [&header](size_t i) {
    return uint32_t{header[4 * i]} << 24 | uint32_t{header[4 * i + 1]} << 16 |
           uint32_t{header[4 * i + 2]} << 8 | uint32_t{header[4 * i + 3]};
  };
  // These indices are fixed positions in the header's 25 fields; the header size also covers the
  // window name that follows them.
  const uint32_t headerSize = field(0), width = field(4), height = field(5), byteOrder = field(7),
                 bitsPerPixel = field(11), bytesPerLine = field(12), colours = field(19);
  // Xvfb's 24-bit screen, as under-window-manager.sh makes it, on this machine's byte order.
  if (bitsPerPixel != 32 || byteOrder != (Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? 0u : 1u)) return {};
  const QRect screen(0, 0, static_cast<int>(width), static_cast<int>(height));
  // The whole area must lie on the screen, and an empty area gives a null picture.
  if (!screen.contains(area) || area.isEmpty()) return {};
  constexpr uint32_t kColourSize = 12;
  // The pixels follow the header and 12 bytes per colour. Example: a header size of 108 and 256
  // colours put them at 3180.
  const std::streamoff pixels = std::streamoff{headerSize} + std::streamoff{colours} * kColourSize;
  QImage part(area.size(), QImage::Format_RGB32);
  for (int y = 0; y < area.height(); ++y) {
    // Each row gets its own seek, because bytesPerLine may exceed four bytes per pixel of width.
    file.seekg(pixels + std::streamoff{bytesPerLine} * (area.y() + y) + std::streamoff{4} * area.x());
    if (!file.read(reinterpret_cast<char*>(part.scanLine(y)), std::streamsize{4} * area.width()))
      return {};
  }
  return part;
}

bool Near(const QColor& a, const QColor& b, int tolerance) {
  // The test is strict: a summed difference equal to the tolerance does not count as near.
  return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
             std::abs(a.blue() - b.blue()) <
         tolerance;
}

QColor ColourAt(QPoint point) {
  const QImage pixel = FromScreenFile(QRect(point, QSize(1, 1)));
  return pixel.isNull() ? QColor() : QColor(pixel.pixel(0, 0));
}

bool RowShows(const QRect& area, int row, const QColor& colour, int tolerance) {
  const QImage shown = FromScreenFile(area);
  if (shown.isNull()) return false;
  // The row is counted within the area, not the screen.
  for (int x = 0; x < shown.width(); ++x)
    if (Near(QColor(shown.pixel(x, row)), colour, tolerance)) return true;
  return false;
}

}  // namespace screenpictures
