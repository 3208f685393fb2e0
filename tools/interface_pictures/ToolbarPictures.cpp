#include <QFontMetricsF>
#include <QPainterPath>

#include "Drawing.h"
#include "Pictures.h"

namespace {

// The close button is 16 x 16.
constexpr int kLightSize = 16;
// Title canvas 150 x 30; the help window shows the same picture in a canvas 134 wide, so
// the wordmark keeps to the left 134 pixels.
constexpr int kTitleWidth = 150;
constexpr int kTitleHeight = 30;
constexpr int kWordmarkWidth = 134;
// The link strip is 150 x 15; its normal look is drawn 10 pixels in, its hover look at 0.
constexpr int kLinkWidth = 150;
constexpr int kLinkIndent = 10;
constexpr int kLinkHeight = 15;
const QString kProductAddress = QStringLiteral("www.bildseite.example");
// Button icons are drawn at (5, 10) in their 50 x 50 buttons (Help: 42 x 50) and fill them
// stretched while hovered, so they end flush with the buttons' lower edge.
constexpr int kIconSize = 40;
constexpr int kHelpWidth = 32;
// The New icon lies over the page thumbnail (26 x 34 at (12, 13)): only a corner badge.
constexpr int kNewBadgeSize = 16;

QImage light(bool hover) {
  QImage image = Look::blank(kLightSize, kLightSize);
  QPainter painter(&image);
  Look::smooth(painter);
  const QRectF dot(2, 2, 12, 12);
  painter.setPen(QPen(hover ? Look::alert.darker(125) : QColor(0x8C, 0x96, 0xA1), 1.0));
  painter.setBrush(hover ? Look::alert : QColor(0xAE, 0xB7, 0xC1));
  painter.drawEllipse(dot);
  if (hover) {
    painter.setPen(QPen(Look::paper, 1.6, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(5.5, 5.5), QPointF(10.5, 10.5));
    painter.drawLine(QPointF(10.5, 5.5), QPointF(5.5, 10.5));
  } else {
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 110));
    painter.drawEllipse(QRectF(4.5, 4, 5, 3.5));
  }
  return image;
}

QImage ledA() { return light(false); }
QImage ledB() { return light(true); }

// The wordmark: a small grid of photos and the name, "Bild" in ink, "seite" in the accent.
QImage titel1() {
  QImage image = Look::blank(kTitleWidth, kTitleHeight);
  QPainter painter(&image);
  Look::smooth(painter);
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column) {
      const bool lit = (row + column) % 2 == 0;
      painter.fillRect(QRectF(2 + column * 6.5, 6 + row * 6.5, 5.5, 5.5), lit ? Look::accent : Look::hairline);
    }
  }
  const QString first = QStringLiteral("Bild");
  const QString second = QStringLiteral("seite");
  const double left = 26;
  const double baseline = 22;
  // The machine's default family decides the width; the name must stay inside the mark.
  int pixelSize = 20;
  while (pixelSize > 10 && left + QFontMetricsF(Look::font(pixelSize, true)).horizontalAdvance(first + second) >
                               kWordmarkWidth - 2)
    --pixelSize;
  const QFont wordFont = Look::font(pixelSize, true);
  painter.setFont(wordFont);
  const QFontMetricsF metrics(wordFont);
  painter.setPen(Look::ink);
  painter.drawText(QPointF(left, baseline), first);
  painter.setPen(Look::accent);
  painter.drawText(QPointF(left + metrics.horizontalAdvance(first), baseline), second);
  return image;
}

QImage t3() {
  QImage image = Look::blank(kLinkWidth - kLinkIndent, kLinkHeight);
  QPainter painter(&image);
  Look::smooth(painter);
  painter.setFont(Look::font(10));
  painter.setPen(Look::inkSoft);
  painter.drawText(QPointF(0, 11), kProductAddress);
  return image;
}

// The hover look keeps the address where the normal look has it and marks it as a link.
QImage t4() {
  QImage image = Look::blank(kLinkWidth, kLinkHeight);
  QPainter painter(&image);
  Look::smooth(painter);
  QFont linkFont = Look::font(10);
  linkFont.setUnderline(true);
  painter.setFont(linkFont);
  painter.setPen(Look::accent);
  painter.drawText(QPointF(kLinkIndent, 11), kProductAddress);
  QPainterPath pointer;
  pointer.moveTo(2, 4);
  pointer.lineTo(7, 7.5);
  pointer.lineTo(2, 11);
  painter.setPen(QPen(Look::accent, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(pointer);
  return image;
}

QImage buttonIcon(int width, int height) {
  QImage image = Look::blank(width, height);
  QPainter painter(&image);
  Look::smooth(painter);
  Look::tile(painter, QRectF(0.5, 0.5, width - 1, height - 1), 6, false);
  return image;
}

QImage d2() {
  QImage image = buttonIcon(kIconSize, kIconSize);
  QPainter painter(&image);
  Look::smooth(painter);
  // The sheet waiting at the back, the printer, the printed sheet coming out.
  painter.setPen(QPen(Look::ink, 1.4));
  painter.setBrush(Look::paper);
  painter.drawRect(QRectF(13, 7.5, 14, 8));
  painter.setBrush(Look::ink);
  painter.drawRoundedRect(QRectF(7.5, 14.5, 25, 12), 2.5, 2.5);
  painter.setPen(Qt::NoPen);
  painter.setBrush(Look::accentLight);
  painter.drawEllipse(QRectF(27, 17, 3, 3));
  painter.setPen(QPen(Look::ink, 1.4));
  painter.setBrush(Look::paper);
  painter.drawRect(QRectF(11.5, 22.5, 17, 11));
  Look::landscape(painter, QRectF(14, 25, 12, 6.5), Look::accentLight, Look::accent, Look::sun);
  return image;
}

QImage saveicon() {
  QImage image = buttonIcon(kIconSize, kIconSize);
  QPainter painter(&image);
  Look::smooth(painter);
  QPainterPath sheet;
  sheet.moveTo(11.5, 6.5);
  sheet.lineTo(23.5, 6.5);
  sheet.lineTo(29.5, 12.5);
  sheet.lineTo(29.5, 33.5);
  sheet.lineTo(11.5, 33.5);
  sheet.closeSubpath();
  painter.setPen(QPen(Look::ink, 1.4, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
  painter.setBrush(Look::paper);
  painter.drawPath(sheet);
  QPainterPath fold;
  fold.moveTo(23.5, 6.5);
  fold.lineTo(23.5, 12.5);
  fold.lineTo(29.5, 12.5);
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(fold);
  painter.fillRect(QRectF(7, 18, 20, 10), Look::alert);
  painter.setPen(Look::paper);
  painter.setFont(Look::font(8, true));
  Look::centredText(painter, QStringLiteral("PDF"), 17, 26);
  return image;
}

QImage he1() {
  QImage image = buttonIcon(kHelpWidth, kIconSize);
  QPainter painter(&image);
  Look::smooth(painter);
  painter.setPen(Qt::NoPen);
  painter.setBrush(Look::accent);
  painter.drawEllipse(QRectF(5, 9, 22, 22));
  painter.setPen(Look::paper);
  painter.setFont(Look::font(16, true));
  Look::centredText(painter, QStringLiteral("?"), 16, 26);
  return image;
}

QImage lo() {
  QImage image = Look::blank(kNewBadgeSize, kNewBadgeSize);
  QPainter painter(&image);
  Look::smooth(painter);
  painter.setPen(QPen(Look::paper, 1.0));
  painter.setBrush(Look::accent);
  painter.drawEllipse(QRectF(0.5, 0.5, 15, 15));
  painter.setPen(QPen(Look::paper, 2.0, Qt::SolidLine, Qt::FlatCap));
  painter.drawLine(QPointF(8, 4), QPointF(8, 12));
  painter.drawLine(QPointF(4, 8), QPointF(12, 8));
  return image;
}

}  // namespace

std::vector<InterfacePicture> ToolbarPictures() {
  return {{"ledA.png", ledA},         {"ledB.png", ledB}, {"titel1.png", titel1},
          {"t3.png", t3},             {"t4.png", t4},     {"lo.png", lo},
          {"saveicon.png", saveicon}, {"d2.png", d2},     {"he1.png", he1}};
}
