/*
 * Painting helpers the interface pictures are built from: an opaque canvas, smoothing render
 * hints, a sized font, and shapes (a rounded tile, a square badge, centred text and a landscape).
 * Each shape helper except centredText saves the painter before changing its pen, brush, hints or
 * clip, and restores it afterwards, so the caller's settings survive. centredText draws with the
 * painter's current font and pen.
 */
#include "Drawing.h"

#include <QFontMetricsF>
#include <QPainterPath>

namespace Look {

QImage blank(int width, int height, const QColor& fill) {
  // Format_RGB32 has no alpha channel, so every picture is opaque.
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(fill);
  return image;
}

void smooth(QPainter& painter) {
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
}

QFont font(int pixelSize, bool bold) {
  QFont chosen;
  chosen.setPixelSize(pixelSize);
  chosen.setBold(bold);
  return chosen;
}

void tile(QPainter& painter, const QRectF& area, double radius, bool hover,
          const QColor& hoverFill) {
  painter.save();
  // The hover border is a darker shade of the hover fill; the normal look uses paper with
  // tileBorder.
  painter.setPen(QPen(hover ? hoverFill.darker(125) : tileBorder, 1.0));
  painter.setBrush(hover ? hoverFill : paper);
  painter.drawRoundedRect(area, radius, radius);
  painter.restore();
}

void badge(QPainter& painter, const QRectF& area, const QColor& fill, const QColor& border) {
  painter.save();
  // Antialiasing is off so the edges fill whole pixels and no blend with the backdrop shows.
  // Adjusting by -1 keeps the 1-pixel outline inside area, since drawRect covers one pixel past
  // the right and bottom.
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.fillRect(area, fill);
  painter.setPen(border);
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(area.adjusted(0, 0, -1, -1));
  painter.restore();
}

void centredText(QPainter& painter, const QString& text, double centreX, double baseline) {
  // The width is measured in the painter's current font: text 30 wide, centred at 24, starts at x
  // 9.
  const double width = QFontMetricsF(painter.font()).horizontalAdvance(text);
  painter.drawText(QPointF(centreX - width / 2.0, baseline), text);
}

void landscape(QPainter& painter, const QRectF& area, const QColor& sky, const QColor& hill,
               const QColor& sunColour) {
  painter.save();
  // The clip keeps the sun and the hills within area.
  painter.setClipRect(area);
  painter.fillRect(area, sky);
  painter.setPen(Qt::NoPen);
  painter.setBrush(sunColour);
  // The sun is 28% of the height across, with its left edge 32% of the width in from the right: a
  // 26 x 18 area gets a sun about 5 across.
  const double sunSize = area.height() * 0.28;
  painter.drawEllipse(QRectF(area.right() - area.width() * 0.32, area.top() + area.height() * 0.16,
                             sunSize, sunSize));
  QPainterPath hills;
  // The outline starts at the bottom-left corner, runs along a skyline set by fractions of the
  // height, and closes along the bottom.
  hills.moveTo(area.left(), area.bottom());
  hills.lineTo(area.left(), area.top() + area.height() * 0.72);
  hills.lineTo(area.left() + area.width() * 0.36, area.top() + area.height() * 0.38);
  hills.lineTo(area.left() + area.width() * 0.62, area.top() + area.height() * 0.66);
  hills.lineTo(area.left() + area.width() * 0.78, area.top() + area.height() * 0.52);
  hills.lineTo(area.right(), area.top() + area.height() * 0.76);
  hills.lineTo(area.right(), area.bottom());
  hills.closeSubpath();
  painter.setBrush(hill);
  painter.drawPath(hills);
  painter.restore();
}

}  // namespace Look
