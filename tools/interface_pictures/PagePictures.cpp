#include <QLinearGradient>
#include <QPainterPath>

#include "Drawing.h"
#include "Pictures.h"

namespace {

// Larger than the main window (422 x 672), the largest of the windows that show it.
constexpr int kBackdropWidth = 480;
constexpr int kBackdropHeight = 720;
// The main window's toolbar; the window draws its own line under it.
constexpr int kToolbarHeight = 70;

// The page canvas of the main window, and the sheet the title page shows on it.
constexpr int kPageCanvasWidth = 420;
constexpr int kPageCanvasHeight = 600;
const QRectF kSheet(20, 20, 380, 560);
// Where the main window draws the illustration over the title page, and its size.
constexpr int kIllustrationX = 100;
constexpr int kIllustrationY = 350;
constexpr int kIllustrationWidth = 220;
constexpr int kIllustrationHeight = 168;

// The band stays flat, so that the opaque buttons standing on it blend in; below it the
// colour deepens so slowly that controls just under the band still match it.
QImage hinter() {
  QImage image = Look::blank(kBackdropWidth, kBackdropHeight);
  QPainter painter(&image);
  QLinearGradient body(0, kToolbarHeight, 0, kBackdropHeight);
  body.setColorAt(0.0, Look::band);
  body.setColorAt(1.0, Look::backdropBottom);
  painter.fillRect(QRect(0, kToolbarHeight, kBackdropWidth, kBackdropHeight - kToolbarHeight), body);
  return image;
}

void sheetWithShadow(QPainter& painter) {
  painter.setPen(Qt::NoPen);
  for (int spread = 6; spread >= 1; --spread) {
    painter.setBrush(QColor(0x3B, 0x46, 0x52, 10));
    painter.drawRoundedRect(kSheet.translated(1.5, 2.5).adjusted(-spread, -spread, spread, spread),
                            spread, spread);
  }
  painter.setBrush(Look::paper);
  painter.setPen(QPen(Look::hairline, 1.0));
  painter.drawRect(kSheet.adjusted(0.5, 0.5, -0.5, -0.5));
}

// A faint grid of empty cells: this is where the photos will go.
void gridHint(QPainter& painter) {
  constexpr int columns = 3;
  constexpr int rows = 2;
  constexpr double gap = 12;
  const QRectF area(kSheet.left() + 34, kSheet.top() + 40, kSheet.width() - 68, 190);
  const double cellWidth = (area.width() - gap * (columns - 1)) / columns;
  const double cellHeight = (area.height() - gap * (rows - 1)) / rows;
  QPen dashed(Look::hairline, 1.0, Qt::DashLine);
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      const QRectF cell(area.left() + column * (cellWidth + gap), area.top() + row * (cellHeight + gap),
                        cellWidth, cellHeight);
      painter.setPen(dashed);
      painter.setBrush(QColor(0xF5, 0xF7, 0xF9));
      painter.drawRoundedRect(cell.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
      const QRectF photo(cell.center().x() - 22, cell.center().y() - 15, 44, 30);
      Look::landscape(painter, photo, QColor(0xEE, 0xF2, 0xF6), QColor(0xDC, 0xE2, 0xE8),
                      QColor(0xE8, 0xEC, 0xF0));
    }
  }
}

QImage titelbild() {
  QImage image = Look::blank(kPageCanvasWidth, kPageCanvasHeight, Look::desk);
  QPainter painter(&image);
  Look::smooth(painter);
  QLinearGradient deskShade(0, 0, 0, kPageCanvasHeight);
  deskShade.setColorAt(0.0, Look::desk);
  deskShade.setColorAt(1.0, Look::desk.darker(106));
  painter.fillRect(image.rect(), deskShade);
  sheetWithShadow(painter);
  gridHint(painter);

  const double centreX = kSheet.center().x();
  painter.setPen(Look::ink);
  painter.setFont(Look::font(21, true));
  Look::centredText(painter, QStringLiteral("Bilder oder einen Ordner"), centreX, 288);
  Look::centredText(painter, QStringLiteral("hierher ziehen"), centreX, 316);

  // The illustration is drawn over the white sheet between the invitation and the hint.
  painter.setPen(Look::inkSoft);
  painter.setFont(Look::font(13));
  Look::centredText(painter, QStringLiteral("Bis zu 245 Fotos auf einer Seite –"), centreX, 544);
  Look::centredText(painter, QStringLiteral("drucken oder als PDF sichern"), centreX, 562);
  return image;
}

void photoCard(QPainter& painter, const QPointF& centre, double angle) {
  painter.save();
  painter.translate(centre);
  painter.rotate(angle);
  const QRectF card(-27, -20, 54, 40);
  painter.setPen(QPen(Look::tileBorder, 1.0));
  painter.setBrush(Look::paper);
  painter.drawRect(card);
  Look::landscape(painter, card.adjusted(4, 4, -4, -4), Look::accentLight, Look::accent, Look::sun);
  painter.restore();
}

// A photo dropping into a page: what the empty window asks for.
QImage Fliege() {
  QImage image = Look::blank(kIllustrationWidth, kIllustrationHeight, Look::paper);
  QPainter painter(&image);
  Look::smooth(painter);
  painter.setPen(QPen(QColor(0x9D, 0xBD, 0xD9), 2.0, Qt::DashLine));
  painter.setBrush(Qt::NoBrush);
  painter.drawRoundedRect(QRectF(4, 4, kIllustrationWidth - 8, kIllustrationHeight - 8), 14, 14);

  // The page: portrait, with a grid of cells, one of them already holding a photo.
  const QRectF page(82, 78, 56, 74);
  painter.setPen(QPen(Look::ink, 1.5));
  painter.setBrush(Look::paper);
  painter.drawRect(page);
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 2; ++column) {
      const QRectF cell(page.left() + 6 + column * 23, page.top() + 6 + row * 21.5, 20, 18);
      if (row == 2 && column == 1) {
        Look::landscape(painter, cell, Look::accentLight, Look::accent, Look::sun);
      } else {
        painter.fillRect(cell, QColor(0xE9, 0xEE, 0xF3));
      }
    }
  }

  photoCard(painter, QPointF(74, 40), -9);
  photoCard(painter, QPointF(148, 36), 7);

  // The arrow from the photos into the page.
  QPainterPath arrow;
  arrow.moveTo(105, 30);
  arrow.lineTo(115, 30);
  arrow.lineTo(115, 56);
  arrow.lineTo(124, 56);
  arrow.lineTo(110, 72);
  arrow.lineTo(96, 56);
  arrow.lineTo(105, 56);
  arrow.closeSubpath();
  painter.setPen(QPen(Look::paper, 2.0));
  painter.setBrush(Look::accent);
  painter.drawPath(arrow);
  return image;
}

}  // namespace

std::vector<InterfacePicture> PagePictures() {
  return {{"hinter.png", hinter}, {"titelbild.png", titelbild}, {"Fliege.bmp", Fliege}};
}
