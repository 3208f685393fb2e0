#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QString>

// The few colours and shapes every interface picture is made of, so that the windows
// look like one program.
namespace Look {

// The toolbar band of the backdrop. Every small picture is opaque (the program lays any
// transparency over white), so the pictures that stand on the backdrop are filled with
// this colour around their shape and blend into it.
inline const QColor band{0xEC, 0xEF, 0xF3};
inline const QColor backdropBottom{0xD8, 0xDD, 0xE4};
inline const QColor desk{0xE2, 0xE6, 0xEB};
inline const QColor paper{0xFF, 0xFF, 0xFF};
inline const QColor tileBorder{0xB6, 0xBF, 0xCA};
inline const QColor ink{0x3B, 0x46, 0x52};
inline const QColor inkSoft{0x76, 0x83, 0x90};
inline const QColor hairline{0xC9, 0xD0, 0xD8};
inline const QColor accent{0x2E, 0x6F, 0xA3};
inline const QColor accentDark{0x22, 0x57, 0x83};
inline const QColor accentLight{0xDA, 0xE8, 0xF4};
inline const QColor alert{0xC8, 0x44, 0x3D};
inline const QColor confirm{0x3A, 0x8A, 0x58};
inline const QColor sun{0xE3, 0xA5, 0x2B};

// A picture filled with one colour, ready to be painted on.
QImage blank(int width, int height, const QColor& fill = band);

// A painter with smooth edges.
void smooth(QPainter& painter);

// The default family of the machine that draws the pictures, at a pixel size.
QFont font(int pixelSize, bool bold = false);

// A rounded button face: a white one for the normal look, an accent one for the hover look.
void tile(QPainter& painter, const QRectF& area, double radius, bool hover,
          const QColor& hoverFill = accent);

// A square face without rounding, for pictures that lie over a photo: nothing of the
// backdrop colour may show at their corners there.
void badge(QPainter& painter, const QRectF& area, const QColor& fill, const QColor& border);

// Text centred on a horizontal position with its baseline at y.
void centredText(QPainter& painter, const QString& text, double centreX, double baseline);

// A small landscape: sky, sun and hill, the program's sign for a photo.
void landscape(QPainter& painter, const QRectF& area, const QColor& sky, const QColor& hill,
               const QColor& sunColour);

}  // namespace Look
