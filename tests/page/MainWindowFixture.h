#pragma once

#include <gtest/gtest.h>

#include <QEvent>
#include <QRgb>
#include <cstdint>
#include <filesystem>
#include <memory>

#include "framework/media/Color.h"
#include "gui_support/FakeDesktop.h"
#include "support/TemporaryDirectory.h"

namespace fw {
class Canvas;
class Picture;
}  // namespace fw

namespace pagetest {

// The main window's surroundings as the program finds them at its start, on the fake
// desktop: the interface pictures from the source tree and the file type "All" that drops
// and saves name. The window itself comes with a test's first reference to it, so that a
// test can prepare the store or the desktop before it opens; every window is closed at
// the end.
class MainWindowFixture : public ::testing::Test {
protected:
  MainWindowFixture();
  ~MainWindowFixture() override;

  std::filesystem::path store() const;
  std::filesystem::path storeFile(int32_t number) const;
  // Where the fake Trash keeps what was moved to it.
  std::filesystem::path trash() const;

  // Removes every entry of the store folder, where there is one. The folder itself stays: an
  // open window holds it, and a folder made anew in its place would not be its store.
  void emptyStore() const;
  // Writes store file Bild<number>, making the store folder where it is missing.
  void storePicture(int32_t number, const std::shared_ptr<fw::Picture>& picture) const;
  // Store file Bild<number> holds a picture whose middle has about the colour.
  void expectStored(int32_t number, fw::Color colour) const;

  // A mouse event on the main window's own surface, at window coordinates.
  static void sendMouse(QEvent::Type type, int x, int y, Qt::MouseButtons held);
  static void enter(fw::Canvas& canvas);
  static void leave(fw::Canvas& canvas);
  // A click inside the canvas, shown first as a person only clicks what they see.
  static void click(fw::Canvas& canvas);
  // A real drop of the file or folder on the main window, and what the event loop runs
  // after it: the load it starts, to its end.
  static void dropOnWindow(const std::filesystem::path& item);

  testsupport::TemporaryDirectory folder;
  testsupport::FakeDesktopScope desktop;
};

// A picture of one colour all over.
std::shared_ptr<fw::Picture> solidPicture(int32_t width, int32_t height, QRgb colour);
std::shared_ptr<fw::Picture> solidPicture(int32_t width, int32_t height, fw::Color colour);

}  // namespace pagetest
