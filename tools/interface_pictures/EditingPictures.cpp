#include <QConicalGradient>
#include <QLinearGradient>
#include <QPainterPath>
#include <QTransform>
#include <cmath>
#include <functional>

#include "Drawing.h"
#include "Pictures.h"

namespace {

// Tool window: icons laid over the picture thumbnails of its 48 x 48 buttons, at (0, 0)
// (delete) and (8, 8) (rotations), small enough to leave the thumbnail in view.
constexpr int kOverlaySize = 18;
// Its icon buttons are 48 x 48; their normal look is the icon shrunk to 36 x 36 in the
// middle, as the thumbnails grow from 36 to 48 under the mouse.
constexpr int kToolButton = 48;
constexpr int kToolButtonNormal = 36;
// Colour window: slider track 110 x 20, knob 19 x 20, icons 17 x 17, undo 32 x 32.
constexpr int kTrackWidth = 110;
constexpr int kTrackHeight = 20;
constexpr int kKnobWidth = 19;
constexpr int kKnobHeight = 20;
constexpr int kEffectIcon = 17;
constexpr int kSmallButton = 32;
// Crop window handles: bars across the rectangle's edges and a square in its centre. They
// lie over the photo, so they are square-cornered and carry no backdrop colour.
constexpr int kHandleLength = 24;
constexpr int kHandleThickness = 10;
constexpr int kMoveHandle = 20;

using Glyph = std::function<void(QPainter&)>;

QImage overlay(const QColor& fill, const QColor& border, const Glyph& glyph) {
  QImage image = Look::blank(kOverlaySize, kOverlaySize, fill);
  QPainter painter(&image);
  Look::badge(painter, image.rect(), fill, border);
  Look::smooth(painter);
  glyph(painter);
  return image;
}

QImage del1() {
  return overlay(Look::alert, Look::alert.darker(130), [](QPainter& painter) {
    painter.setPen(QPen(Look::paper, 2.0, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(5.5, 5.5), QPointF(12.5, 12.5));
    painter.drawLine(QPointF(12.5, 5.5), QPointF(5.5, 12.5));
  });
}

// Three quarters of a circle run clockwise from the top round to the left, where the
// arrowhead points on upwards.
QImage rotateR() {
  return overlay(Look::paper, Look::tileBorder, [](QPainter& painter) {
    const QRectF circle(5.5, 4.5, 10, 10);
    QPainterPath arc;
    arc.arcMoveTo(circle, 90);
    arc.arcTo(circle, 90, -265);
    painter.setPen(QPen(Look::accent, 2.0, Qt::SolidLine, Qt::FlatCap));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(arc);
    QPainterPath head;
    head.moveTo(5.5, 4.0);
    head.lineTo(8.8, 9.6);
    head.lineTo(2.2, 9.6);
    head.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(Look::accent);
    painter.drawPath(head);
  });
}

QImage rotateL() { return rotateR().mirrored(true, false); }

// The icon buttons' face in 48 x 48 units, drawn full size or shrunk for the normal look.
QImage toolButton(const Glyph& glyph, bool shrunk) {
  QImage image = Look::blank(kToolButton, kToolButton);
  QPainter painter(&image);
  Look::smooth(painter);
  if (shrunk) {
    const double margin = (kToolButton - kToolButtonNormal) / 2.0;
    painter.translate(margin, margin);
    painter.scale(double(kToolButtonNormal) / kToolButton, double(kToolButtonNormal) / kToolButton);
  }
  Look::tile(painter, QRectF(0.5, 0.5, kToolButton - 1, kToolButton - 1), 7, false);
  glyph(painter);
  return image;
}

// A photo with its caption under it.
void captionGlyph(QPainter& painter) {
  const QRectF photo(11, 9, 26, 18);
  Look::landscape(painter, photo, Look::accentLight, Look::accent, Look::sun);
  painter.setPen(QPen(Look::ink, 1.0));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(photo.adjusted(-0.5, -0.5, 0.5, 0.5));
  painter.setPen(Look::ink);
  painter.setFont(Look::font(11, true));
  Look::centredText(painter, QStringLiteral("Abc"), 24, 40);
}

// Two crop corners meeting around the part that is kept.
void cropGlyph(QPainter& painter) {
  painter.fillRect(QRectF(17, 17, 14, 14), Look::accentLight);
  painter.setBrush(Qt::NoBrush);
  QPainterPath lower;
  lower.moveTo(16, 8);
  lower.lineTo(16, 32);
  lower.lineTo(40, 32);
  painter.setPen(QPen(Look::ink, 3.0, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
  painter.drawPath(lower);
  QPainterPath upper;
  upper.moveTo(8, 16);
  upper.lineTo(32, 16);
  upper.lineTo(32, 40);
  painter.setPen(QPen(Look::accent, 3.0, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
  painter.drawPath(upper);
}

// A ring of every hue around the untouched centre.
void colourGlyph(QPainter& painter) {
  QConicalGradient hues(24, 24, 90);
  const QColor stops[] = {Qt::red, Qt::yellow, Qt::green, Qt::cyan, Qt::blue, Qt::magenta, Qt::red};
  for (int i = 0; i < 7; ++i) hues.setColorAt(i / 6.0, stops[i]);
  painter.setPen(QPen(Look::ink, 1.0));
  painter.setBrush(hues);
  painter.drawEllipse(QRectF(8, 8, 32, 32));
  painter.setBrush(Look::paper);
  painter.drawEllipse(QRectF(17, 17, 14, 14));
}

QImage tex() { return toolButton(captionGlyph, false); }
QImage reg1() { return toolButton(colourGlyph, false); }
QImage cut1() { return toolButton(cropGlyph, false); }
QImage cut2() { return toolButton(cropGlyph, true); }

// A groove with a mark at its middle, where the knob sits while nothing is changed.
QImage regler1() {
  QImage image = Look::blank(kTrackWidth, kTrackHeight);
  QPainter painter(&image);
  Look::smooth(painter);
  painter.setPen(QPen(QColor(0xA9, 0xB3, 0xBE), 1.0));
  painter.setBrush(QColor(0xD3, 0xD9, 0xE0));
  painter.drawRoundedRect(QRectF(3.5, 8.5, kTrackWidth - 7, 4), 2, 2);
  painter.setPen(QPen(Look::inkSoft, 1.0));
  const double middle = kTrackWidth / 2.0;
  painter.drawLine(QPointF(middle, 2), QPointF(middle, 6));
  painter.drawLine(QPointF(middle, 15), QPointF(middle, 19));
  painter.setPen(QPen(Look::hairline, 1.0));
  for (double end : {6.5, kTrackWidth - 6.5}) {
    painter.drawLine(QPointF(end, 4), QPointF(end, 6));
    painter.drawLine(QPointF(end, 15), QPointF(end, 17));
  }
  return image;
}

QImage knob(bool hover) {
  QImage image = Look::blank(kKnobWidth, kKnobHeight);
  QPainter painter(&image);
  Look::smooth(painter);
  painter.setPen(QPen(hover ? Look::accentDark : QColor(0x8C, 0x96, 0xA1), 1.0));
  painter.setBrush(hover ? Look::accent : Look::paper);
  painter.drawRoundedRect(QRectF(1.5, 1.5, kKnobWidth - 3, kKnobHeight - 3), 4, 4);
  painter.setPen(QPen(hover ? Look::paper : Look::tileBorder, 1.0));
  for (double x : {6.5, 9.5, 12.5}) painter.drawLine(QPointF(x, 6), QPointF(x, 14));
  return image;
}

QImage ledC() { return knob(false); }
QImage ledC1() { return knob(true); }

QImage effectIcon(const Glyph& glyph) {
  QImage image = Look::blank(kEffectIcon, kEffectIcon);
  QPainter painter(&image);
  Look::smooth(painter);
  glyph(painter);
  return image;
}

QImage ein1() {  // brightness: the sun
  return effectIcon([](QPainter& painter) {
    const QPointF centre(8.5, 8.5);
    painter.setPen(QPen(Look::ink, 1.3, Qt::SolidLine, Qt::RoundCap));
    for (int ray = 0; ray < 8; ++ray) {
      const double angle = ray * M_PI / 4.0;
      painter.drawLine(centre + QPointF(std::cos(angle) * 5.6, std::sin(angle) * 5.6),
                       centre + QPointF(std::cos(angle) * 7.6, std::sin(angle) * 7.6));
    }
    painter.setPen(QPen(Look::ink, 1.0));
    painter.setBrush(Look::sun);
    painter.drawEllipse(centre, 3.6, 3.6);
  });
}

QImage ein2() {  // contrast: a circle half dark, half light
  return effectIcon([](QPainter& painter) {
    const QRectF circle(2, 2, 13, 13);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Look::paper);
    painter.drawEllipse(circle);
    painter.setBrush(Look::ink);
    painter.drawPie(circle, 90 * 16, 180 * 16);
    painter.setPen(QPen(Look::ink, 1.2));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(circle);
  });
}

QImage ein3() {  // saturation: a drop going from grey to full colour
  return effectIcon([](QPainter& painter) {
    QPainterPath drop;
    drop.moveTo(8.5, 1.5);
    drop.cubicTo(11, 5.5, 14, 8, 14, 10.5);
    drop.cubicTo(14, 13.6, 11.5, 15.5, 8.5, 15.5);
    drop.cubicTo(5.5, 15.5, 3, 13.6, 3, 10.5);
    drop.cubicTo(3, 8, 6, 5.5, 8.5, 1.5);
    QLinearGradient fill(3, 0, 14, 0);
    fill.setColorAt(0.0, QColor(0xB8, 0xBE, 0xC4));
    fill.setColorAt(1.0, Look::alert);
    painter.setPen(QPen(Look::ink, 1.0));
    painter.setBrush(fill);
    painter.drawPath(drop);
  });
}

QImage ein4() {  // hue: the colour ring
  return effectIcon([](QPainter& painter) {
    QConicalGradient hues(8.5, 8.5, 90);
    const QColor stops[] = {Qt::red, Qt::yellow, Qt::green, Qt::cyan, Qt::blue, Qt::magenta, Qt::red};
    for (int i = 0; i < 7; ++i) hues.setColorAt(i / 6.0, stops[i]);
    painter.setPen(QPen(Look::ink, 1.0));
    painter.setBrush(hues);
    painter.drawEllipse(QRectF(1.5, 1.5, 14, 14));
    painter.setBrush(Look::band);
    painter.drawEllipse(QRectF(5.5, 5.5, 6, 6));
  });
}

QImage smallButton(bool hover, const QColor& hoverFill, const std::function<void(QPainter&, QColor)>& glyph) {
  QImage image = Look::blank(kSmallButton, kSmallButton);
  QPainter painter(&image);
  Look::smooth(painter);
  Look::tile(painter, QRectF(0.5, 0.5, kSmallButton - 1, kSmallButton - 1), 6, hover, hoverFill);
  glyph(painter, hover ? Look::paper : Look::ink);
  return image;
}

// An arrow bending back to the left: return to where the window started.
void undoGlyph(QPainter& painter, QColor colour) {
  QPainterPath bend;
  bend.moveTo(11, 12);
  bend.lineTo(19, 12);
  bend.cubicTo(23.5, 12, 25.5, 15, 25.5, 18.5);
  bend.cubicTo(25.5, 22, 23.5, 25, 19, 25);
  bend.lineTo(13, 25);
  painter.setPen(QPen(colour, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(bend);
  QPainterPath head;
  head.moveTo(6, 12);
  head.lineTo(12.5, 6.5);
  head.lineTo(12.5, 17.5);
  head.closeSubpath();
  painter.setPen(Qt::NoPen);
  painter.setBrush(colour);
  painter.drawPath(head);
}

void checkGlyph(QPainter& painter, QColor colour) {
  QPainterPath check;
  check.moveTo(8.5, 16.5);
  check.lineTo(13.5, 21.5);
  check.lineTo(23.5, 10.5);
  painter.setPen(QPen(colour, 3.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(check);
}

QImage undo() { return smallButton(false, Look::accent, undoGlyph); }
QImage undo1() { return smallButton(true, Look::accent, undoGlyph); }
QImage ok() {
  return smallButton(false, Look::confirm, [](QPainter& painter, QColor) { checkGlyph(painter, Look::confirm); });
}
QImage ok1() { return smallButton(true, Look::confirm, checkGlyph); }

// An edge handle: a bar along the edge with an arrowhead pointing out of the rectangle,
// drawn for the left and the top edge and mirrored for the others.
QImage edgeHandle(bool upright, bool hover) {
  const int width = upright ? kHandleThickness : kHandleLength;
  const int height = upright ? kHandleLength : kHandleThickness;
  const QColor fill = hover ? Look::accent : Look::paper;
  QImage image = Look::blank(width, height, fill);
  QPainter painter(&image);
  Look::badge(painter, image.rect(), fill, hover ? Look::accentDark : Look::ink);
  Look::smooth(painter);
  // The arrow is drawn for the left edge and turned for the top edge.
  if (!upright) painter.setTransform(QTransform(0, 1, 1, 0, 0, 0));
  const double middle = kHandleLength / 2.0;
  QPainterPath head;
  head.moveTo(2.5, middle);
  head.lineTo(7.0, middle - 5.0);
  head.lineTo(7.0, middle + 5.0);
  head.closeSubpath();
  painter.setPen(Qt::NoPen);
  painter.setBrush(hover ? Look::paper : Look::ink);
  painter.drawPath(head);
  return image;
}

// The centre handle moves the whole rectangle: arrows to all four sides.
QImage moveHandle(bool hover) {
  const QColor fill = hover ? Look::accent : Look::paper;
  QImage image = Look::blank(kMoveHandle, kMoveHandle, fill);
  QPainter painter(&image);
  Look::badge(painter, image.rect(), fill, hover ? Look::accentDark : Look::ink);
  Look::smooth(painter);
  const QColor colour = hover ? Look::paper : Look::ink;
  painter.setPen(QPen(colour, 1.4));
  const QPointF centre(kMoveHandle / 2.0, kMoveHandle / 2.0);
  painter.drawLine(QPointF(centre.x(), 5), QPointF(centre.x(), kMoveHandle - 5));
  painter.drawLine(QPointF(5, centre.y()), QPointF(kMoveHandle - 5, centre.y()));
  painter.setPen(Qt::NoPen);
  painter.setBrush(colour);
  for (int quarter = 0; quarter < 4; ++quarter) {
    QPainterPath head;
    head.moveTo(0, -7.5);
    head.lineTo(3, -4.2);
    head.lineTo(-3, -4.2);
    head.closeSubpath();
    painter.drawPath(QTransform().translate(centre.x(), centre.y()).rotate(90.0 * quarter).map(head));
  }
  return image;
}

}  // namespace

std::vector<InterfacePicture> EditingPictures() {
  return {
      {"del1.png", del1},
      {"rotateR.png", rotateR},
      {"rotateL.png", rotateL},
      {"tex.png", tex},
      {"reg1.png", reg1},
      {"cut1.png", cut1},
      {"cut2.png", cut2},
      {"regler1.png", regler1},
      {"ledC.png", ledC},
      {"ledC1.png", ledC1},
      {"ein1.png", ein1},
      {"ein2.png", ein2},
      {"ein3.png", ein3},
      {"ein4.png", ein4},
      {"undo.png", undo},
      {"undo1.png", undo1},
      {"ok.png", ok},
      {"ok1.png", ok1},
      {"pl.png", [] { return edgeHandle(true, false); }},
      {"pl1.png", [] { return edgeHandle(true, true); }},
      {"pr.png", [] { return edgeHandle(true, false).mirrored(true, false); }},
      {"pr1.png", [] { return edgeHandle(true, true).mirrored(true, false); }},
      {"po.png", [] { return edgeHandle(false, false); }},
      {"po1.png", [] { return edgeHandle(false, true); }},
      {"pu.png", [] { return edgeHandle(false, false).mirrored(false, true); }},
      {"pu1.png", [] { return edgeHandle(false, true).mirrored(false, true); }},
      {"ver.png", [] { return moveHandle(false); }},
      {"ver1.png", [] { return moveHandle(true); }},
  };
}
