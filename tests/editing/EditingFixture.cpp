/*
 * Gives the editing tests a main window that shows store pictures, synthetic mouse input on
 * controls and windows, and image searches. The constructor installs fenster2::OpenFor as the main
 * window's tool-window opener, and the destructor removes it again. pageOf writes the pictures to
 * the store and fires the main window's timer, so the page is displayed at once. Each mouse event
 * first moves the fake pointer to the event's global position, so code that asks where the pointer
 * is sees the same point.
 */
#include "EditingFixture.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include "editing/fenster2.h"
#include "framework/gui/Canvas.h"
#include "framework/media/Picture.h"
#include "gui_support/Pointer.h"
#include "page/Window1.h"

namespace editingtest {

const QRgb kTopLeft = qRgb(255, 0, 0);
const QRgb kTopRight = qRgb(0, 255, 0);
const QRgb kBottomLeft = qRgb(0, 0, 255);
const QRgb kBottomRight = qRgb(255, 255, 0);

EditingFixture::EditingFixture() { Window1::SetToolWindowOpener(&fenster2::OpenFor); }

// Removed so that no later test runs with this fixture's opener.
EditingFixture::~EditingFixture() { Window1::SetToolWindowOpener({}); }

Window1& EditingFixture::pageOf(const std::vector<std::shared_ptr<fw::Picture>>& pictures) {
  // Picture i goes to store file i, so the first goes to file 0.
  for (size_t i = 0; i < pictures.size(); ++i) storePicture(static_cast<int32_t>(i), pictures[i]);
  Window1& window = Window1::instance();
  window.Left(100);
  window.Top(100);
  window.z = static_cast<int32_t>(pictures.size());
  // The timer fires at once instead of waiting.
  window.Timer1().FireNow();
  return window;
}

void EditingFixture::mouse(QWidget* widget, QEvent::Type type, int x, int y,
                           Qt::MouseButtons held) {
  QPointF local(x, y);
  testsupport::PointerAt(widget->mapToGlobal(local).toPoint());
  QMouseEvent event(type, local, widget->mapToGlobal(local),
                    type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
                    Qt::NoModifier);
  QApplication::sendEvent(widget, &event);
}

void EditingFixture::moveOver(fw::Canvas& canvas, int x, int y) {
  mouse(canvas.Widget(), QEvent::MouseMove, x, y, Qt::NoButton);
}

void EditingFixture::press(fw::Canvas& canvas, int x, int y) {
  mouse(canvas.Widget(), QEvent::MouseButtonPress, x, y, Qt::LeftButton);
}

void EditingFixture::release(fw::Canvas& canvas, int x, int y) {
  mouse(canvas.Widget(), QEvent::MouseButtonRelease, x, y, Qt::NoButton);
}

void EditingFixture::clickAt(fw::Canvas& canvas, int x, int y) {
  // The move comes first so that hover handling sees the pointer before the press.
  moveOver(canvas, x, y);
  press(canvas, x, y);
  release(canvas, x, y);
}

void EditingFixture::activate(fw::Window& window) {
  QEvent event(QEvent::WindowActivate);
  QApplication::sendEvent(window.Widget(), &event);
}

void EditingFixture::leaveWindow(fw::Window& window) {
  testsupport::PointerLeaves(window.Widget());
}

Match find(const QImage& image, const std::function<bool(QRgb)>& matches, QRect area) {
  // A default, null area means the whole image, and the intersection keeps the scan inside the
  // image.
  if (area.isNull()) area = image.rect();
  area &= image.rect();
  // Converted so that each scan line can be read as QRgb values.
  const QImage pixels = image.convertToFormat(QImage::Format_ARGB32);
  Match match;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
    for (int x = area.left(); x <= area.right(); ++x) {
      // Pixels that are not fully opaque never match.
      if (qAlpha(row[x]) < 255 || !matches(row[x])) continue;
      ++match.count;
      // The 1 x 1 rectangles are united: matches at (2, 3) and (5, 1) give count 2 and an extent
      // from (2, 1) to (5, 3).
      match.extent |= QRect(x, y, 1, 1);
    }
  }
  return match;
}

std::function<bool(QRgb)> exactly(QRgb colour) {
  // Alpha is ignored on both sides.
  return [colour](QRgb pixel) { return (pixel | 0xff000000u) == (colour | 0xff000000u); };
}

bool isDark(QRgb pixel) { return qRed(pixel) < 100 && qGreen(pixel) < 100 && qBlue(pixel) < 100; }

std::shared_ptr<fw::Picture> cornered(int32_t width, int32_t height, QRgb fill) {
  auto picture = pagetest::solidPicture(width, height, fill);
  QImage& image = picture->Image();
  image.setPixel(0, 0, kTopLeft);
  // With a width of 1 the two top corners are one pixel, and the top-right colour wins.
  image.setPixel(width - 1, 0, kTopRight);
  image.setPixel(0, height - 1, kBottomLeft);
  image.setPixel(width - 1, height - 1, kBottomRight);
  return picture;
}

}  // namespace editingtest
