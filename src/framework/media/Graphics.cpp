#include "framework/media/Graphics.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPen>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QString>
#include <algorithm>
#include <iterator>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "framework/media/Picture.h"
#include "framework/media/SmoothScaler.h"

namespace fw {

namespace {

constexpr double kDefaultTextSize = 12;
constexpr const char* kSystemFont = "System";
// Lines longer than this (in pixels along their main direction) cannot lie within a picture
// anyway; they are not stepped pixel by pixel.
constexpr int64_t kLongestSteppedLine = int64_t{1} << 20;

QColor qtColor(Color color) { return QColor(color.Red, color.Green, color.Blue); }

QString qtText(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Qt's font database aborts the program when it is asked for fonts before a GUI
// application exists; without one there is no text to draw or measure.
bool fontsAvailable() {
  return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

QFont fontFor(const std::string& family, double size) {
  QFont font;
  if (!family.empty() && family != kSystemFont) font.setFamily(QString::fromStdString(family));
  const double pixels = size > 0 ? size : kDefaultTextSize;
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(pixels))));
  return font;
}

}  // namespace

Graphics::Graphics(QImage& target, std::function<void()> changed)
    : mImage(&target), mChanged(std::move(changed)), mWidth(target.width()), mHeight(target.height()) {}

Graphics::Graphics(QPainter& painter, int32_t width, int32_t height)
    : mPainter(&painter), mWidth(width), mHeight(height) {}

// Coordinates and sizes arrive as 32-bit numbers whose sums may not fit in 32 bits; the
// rectangle is cut to the drawing area in 64 bits before Qt sees it.
QRect Graphics::visiblePart(int64_t x, int64_t y, int64_t width, int64_t height) const {
  if (width <= 0 || height <= 0) return QRect();
  const int64_t left = std::max<int64_t>(x, 0);
  const int64_t top = std::max<int64_t>(y, 0);
  const int64_t right = std::min<int64_t>(x + width, mWidth);
  const int64_t bottom = std::min<int64_t>(y + height, mHeight);
  if (left >= right || top >= bottom) return QRect();
  return QRect(static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
               static_cast<int>(bottom - top));
}

// A painter on an image lives for one call only, so that several Graphics (and the
// picture's own pixel access) can share an image. A borrowed painter keeps its state
// for its owner: whatever a call sets is undone afterwards.
template <class Draw>
void Graphics::paint(Draw&& draw) {
  if (mImage != nullptr) {
    if (mImage->isNull()) return;
    {
      QPainter painter(mImage);
      draw(painter);
    }
    if (mChanged) mChanged();
  } else if (mPainter != nullptr) {
    mPainter->save();
    draw(*mPainter);
    mPainter->restore();
  }
}

void Graphics::DrawRect(int32_t x, int32_t y, int32_t width, int32_t height) {
  if (width <= 0 || height <= 0) return;
  // A pen wider than half the rectangle fills it; the edges then simply overlap.
  const int64_t side = std::clamp(mPenWidth, 0, width);
  const int64_t band = std::clamp(mPenHeight, 0, height);
  if (side == 0 && band == 0) return;
  const QColor color = qtColor(mForeColor);
  // Filled integer rectangles cover exactly their pixels, where an outlined rectangle
  // would follow the pen's half-pixel geometry.
  const QRect edges[] = {
      visiblePart(x, y, width, band),
      visiblePart(x, int64_t{y} + height - band, width, band),
      visiblePart(x, y, side, height),
      visiblePart(int64_t{x} + width - side, y, side, height),
  };
  if (std::all_of(std::begin(edges), std::end(edges), [](const QRect& edge) { return edge.isEmpty(); }))
    return;
  paint([&](QPainter& painter) {
    for (const QRect& edge : edges)
      if (!edge.isEmpty()) painter.fillRect(edge, color);
  });
}

void Graphics::FillRect(int32_t x, int32_t y, int32_t width, int32_t height) {
  const QRect area = visiblePart(x, y, width, height);
  if (area.isEmpty()) return;
  const QColor color = qtColor(mForeColor);
  paint([&](QPainter& painter) { painter.fillRect(area, color); });
}

void Graphics::DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  const int64_t penWidth = std::max(mPenWidth, 1);
  const int64_t penHeight = std::max(mPenHeight, 1);
  const QColor color = qtColor(mForeColor);
  if (x1 == x2 || y1 == y2) {
    const QRect line = visiblePart(std::min(x1, x2), std::min(y1, y2),
                                   std::llabs(int64_t{x2} - x1) + penWidth,
                                   std::llabs(int64_t{y2} - y1) + penHeight);
    if (!line.isEmpty()) paint([&](QPainter& painter) { painter.fillRect(line, color); });
    return;
  }
  if (std::max(std::llabs(int64_t{x2} - x1), std::llabs(int64_t{y2} - y1)) > kLongestSteppedLine) {
    // Far beyond any picture: Qt clips the line before it rasterises it.
    paint([&](QPainter& painter) {
      painter.setRenderHint(QPainter::Antialiasing, false);
      painter.setPen(QPen(color, 1));
      painter.drawLine(QPointF(x1 + 0.5, y1 + 0.5), QPointF(x2 + 0.5, y2 + 0.5));
    });
    return;
  }
  // Bresenham's line, stamped with the pen (which hangs right and down from each pixel)
  // and painted as runs of filled rectangles, so every pixel is exactly the one the line
  // passes, whatever the painter's raster rules.
  paint([&](QPainter& painter) {
    const int64_t dx = std::llabs(int64_t{x2} - x1);
    const int64_t dy = -std::llabs(int64_t{y2} - y1);
    const int64_t stepX = x1 < x2 ? 1 : -1;
    const int64_t stepY = y1 < y2 ? 1 : -1;
    const bool steep = -dy > dx;
    int64_t error = dx + dy;
    int64_t x = x1;
    int64_t y = y1;
    int64_t runX = x;
    int64_t runY = y;
    auto flush = [&](int64_t endX, int64_t endY) {
      const QRect run = visiblePart(std::min(runX, endX), std::min(runY, endY),
                                    std::llabs(endX - runX) + penWidth, std::llabs(endY - runY) + penHeight);
      if (!run.isEmpty()) painter.fillRect(run, color);
    };
    while (x != x2 || y != y2) {
      const int64_t doubled = 2 * error;
      const int64_t lastX = x;
      const int64_t lastY = y;
      bool movedX = false;
      bool movedY = false;
      if (doubled >= dy) {
        error += dy;
        x += stepX;
        movedX = true;
      }
      if (doubled <= dx) {
        error += dx;
        y += stepY;
        movedY = true;
      }
      // A run follows the line's main direction; a step across it starts the next one.
      if (steep ? movedX : movedY) {
        flush(lastX, lastY);
        runX = x;
        runY = y;
      }
    }
    flush(x, y);
  });
}

void Graphics::DrawPicture(const Picture* picture, int32_t x, int32_t y) {
  if (picture == nullptr || picture->Image().isNull()) return;
  const QImage image = picture->DrawnImage();
  if (visiblePart(x, y, image.width(), image.height()).isEmpty()) return;
  paint([&](QPainter& painter) {
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawImage(QPoint(x, y), image);
  });
}

void Graphics::DrawPicture(const Picture* picture, int32_t x, int32_t y, int32_t width,
                           int32_t height, int32_t sourceX, int32_t sourceY, int32_t sourceWidth,
                           int32_t sourceHeight) {
  if (picture == nullptr || picture->Image().isNull()) return;
  if (width <= 0 || height <= 0 || sourceWidth <= 0 || sourceHeight <= 0) return;
  const QImage image = picture->DrawnImage();
  const int64_t partLeft = std::max<int64_t>(sourceX, 0);
  const int64_t partTop = std::max<int64_t>(sourceY, 0);
  const int64_t partRight = std::min<int64_t>(int64_t{sourceX} + sourceWidth, image.width());
  const int64_t partBottom = std::min<int64_t>(int64_t{sourceY} + sourceHeight, image.height());
  if (partLeft >= partRight || partTop >= partBottom) return;
  const QRect part(static_cast<int>(partLeft), static_cast<int>(partTop),
                   static_cast<int>(partRight - partLeft), static_cast<int>(partBottom - partTop));

  // Where the source reaches past the picture, only the part inside is drawn, at the
  // place it would have had in the destination.
  const double scaleX = double(width) / sourceWidth;
  const double scaleY = double(height) / sourceHeight;
  const QRectF target(x + double(partLeft - sourceX) * scaleX, y + double(partTop - sourceY) * scaleY,
                      part.width() * scaleX, part.height() * scaleY);
  const QRectF area(0, 0, mWidth, mHeight);
  if (!target.intersects(area)) return;

  paint([&](QPainter& painter) {
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (!area.contains(target)) {
      // Only part of the destination shows: the painter resamples just that part instead
      // of a scaled copy of the whole.
      painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
      painter.drawImage(target, image, QRectF(part));
      return;
    }
    const QRect exact = target.toRect();
    if (exact.size() == part.size()) {
      painter.drawImage(exact.topLeft(), image, part);
    } else if (!exact.isEmpty()) {
      // Qt's smooth scaling of an image averages every source pixel when it shrinks,
      // where the painter's filter samples only the nearest four; and it never blends in
      // the pixels around the source part.
      const QImage source = part == image.rect() ? image : image.copy(part);
      painter.drawImage(exact.topLeft(), SmoothScaler::Scaled(source, exact.size()));
    }
  });
}

void Graphics::DrawString(const std::string& text, int32_t x, int32_t y) {
  if (text.empty() || !fontsAvailable()) return;
  const QFont font = fontFor(mTextFont, mTextSize);
  const QColor color = qtColor(mForeColor);
  paint([&](QPainter& painter) {
    painter.setFont(font);
    painter.setPen(color);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.drawText(QPoint(x, y), qtText(text));
  });
}

int32_t Graphics::StringWidth(const std::string& text) const {
  if (text.empty() || !fontsAvailable()) return 0;
  const QFontMetrics metrics(fontFor(mTextFont, mTextSize));
  return metrics.horizontalAdvance(qtText(text));
}

}  // namespace fw
