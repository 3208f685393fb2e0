#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <QPoint>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "editing/CropGeometry.h"
#include "gui_support/FakeDesktop.h"
#include "support/TemporaryDirectory.h"

namespace fw {
class Canvas;
class Picture;
}  // namespace fw
class fenster5;

namespace editingtest {

// The crop window over a main window on the fake desktop, with picture 1 of the store as
// the picture under edit. Every window is closed at the end.
class CropWindowFixture : public ::testing::Test {
protected:
  CropWindowFixture();
  ~CropWindowFixture() override;

  std::filesystem::path storeFile(int32_t number) const;
  // Writes store file Bild<number>.
  void storePicture(int32_t number, const std::shared_ptr<fw::Picture>& picture) const;
  std::shared_ptr<fw::Picture> storedPicture(int32_t number) const;
  std::string storedBytes(int32_t number) const;

  // Stores a width x height picture whose every pixel differs from its neighbours as
  // picture 1, opens the main window on it and hands the crop window the preview (the
  // stored picture fitted into 350 x 350) the way the tool window does: `bild` a dark
  // copy of one colour, `bild1` the plain preview, the window 62 higher than the preview.
  // Then the mouse moves once over the window's top strip, as it does coming from the
  // tool window's crop button, unless told to go straight to the canvas.
  fenster5& openOn(int32_t width, int32_t height, bool overTheTopStrip = true);

  // The rectangle as the handles show it after the canvas's paint.
  CropGeometry::Rect shownRectangle();

  // A press on the handle's centre, one move of the held mouse to `to` (window
  // coordinates) and the release there.
  void dragHandle(fw::Canvas& handle, QPoint to);
  void press(fw::Canvas& control);
  void press(QPoint at);
  // A drag event straight to the control that holds the press, as Qt hands it over; unlike
  // a mouse move, it is sent also when the mouse stands where it stood.
  void dragEvent(fw::Canvas& holder, QPoint at);
  // Whether the control's centre lies on the window, where a person can press it.
  bool reachable(const fw::Canvas& control);
  void moveHeld(QPoint to);
  void release(QPoint at);
  void hover(QPoint at);
  // The pointer leaving the crop window.
  void leaveWindow();
  void enter(fw::Canvas& control);
  void leave(fw::Canvas& control);

  static void settle();

  fenster5& window() const;
  std::shared_ptr<fw::Picture> original;  // what the store held at opening
  std::shared_ptr<fw::Picture> preview;   // bild1's pixels

  testsupport::TemporaryDirectory folder;
  testsupport::FakeDesktopScope desktop;
};

// A picture whose pixel (x, y) has the colour (x, y, x + y), each modulo 256.
std::shared_ptr<fw::Picture> patternPicture(int32_t width, int32_t height);
// Whether `part` equals the rectangle of `whole` at (x, y) of part's size, pixel for pixel.
testing::AssertionResult samePixels(const fw::Picture& part, const fw::Picture& whole,
                                    int32_t x, int32_t y);

}  // namespace editingtest
