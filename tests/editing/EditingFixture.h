#pragma once

#include <QEvent>
#include <QImage>
#include <QRect>
#include <QRgb>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "page/MainWindowFixture.h"

class Window1;

namespace fw {
class Canvas;
class Picture;
class Window;
}  // namespace fw

namespace editingtest {

// The main window on the fake desktop with the click's real way into the tool window
// installed, as the program's start-up installs it.
class EditingFixture : public pagetest::MainWindowFixture {
protected:
  EditingFixture();
  ~EditingFixture() override;

  // The main window after the first display of a page of these store pictures (Bild0 for
  // the first), at 100, 100 on the desktop.
  Window1& pageOf(const std::vector<std::shared_ptr<fw::Picture>>& pictures);

  // Mouse events on a control or window, at its own coordinates.
  static void mouse(QWidget* widget, QEvent::Type type, int x, int y, Qt::MouseButtons held);
  static void moveOver(fw::Canvas& canvas, int x, int y);
  static void press(fw::Canvas& canvas, int x, int y);
  static void release(fw::Canvas& canvas, int x, int y);
  // A move to the point, then press and release there.
  static void clickAt(fw::Canvas& canvas, int x, int y);
  static void activate(fw::Window& window);
  static void leaveWindow(fw::Window& window);
};

// The pixels of the image that match, and the rectangle around them.
struct Match {
  int count = 0;
  QRect extent;
};
Match find(const QImage& image, const std::function<bool(QRgb)>& matches, QRect area = {});
std::function<bool(QRgb)> exactly(QRgb colour);
bool isDark(QRgb pixel);

// A picture with a distinct colour in each corner pixel and one colour elsewhere.
std::shared_ptr<fw::Picture> cornered(int32_t width, int32_t height, QRgb fill);
extern const QRgb kTopLeft, kTopRight, kBottomLeft, kBottomRight;

}  // namespace editingtest
