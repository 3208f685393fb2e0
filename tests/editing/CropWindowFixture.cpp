/*
 * Supports crop-window tests on a fake desktop rooted in a temporary folder. Store files are
 * written and read under the desktop's temporary folder. openOn prepares a picture, its 350 x 350
 * preview and the dark and plain copies the crop window takes. The mouse helpers drive the window
 * through QTest or through events sent directly. press and moveHeld do not process events, while
 * release, hover and leaveWindow end with settle, so a drag's effects show only after its release.
 * Points are in window coordinates, and shownRectangle turns the handle positions back into canvas
 * coordinates.
 */
#include "CropWindowFixture.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QRect>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <fstream>
#include <iterator>

#include "editing/fenster5.h"
#include "framework/core/FolderItem.h"
#include "framework/gui/Canvas.h"
#include "framework/gui/FileType.h"
#include "framework/media/Picture.h"
#include "gui_support/Pointer.h"
#include "page/Window1.h"

namespace editingtest {

namespace {

// The one colour that fills the dark copy in openOn.
constexpr QRgb kDark = 0xff282828;

// QTest's mouse calls take the native window and points relative to it.
QWindow* screenOf(fenster5& window) { return window.Widget()->windowHandle(); }

QPoint centreOf(const fw::Canvas& control) {
  // Halves round down, so a 7-pixel-wide control whose left edge is at 10 has its centre at 13.
  return QPoint(control.Left() + control.Width() / 2, control.Top() + control.Height() / 2);
}

}  // namespace

// folder is declared before desktop, so it already exists when desktop is built from its path.
CropWindowFixture::CropWindowFixture() : desktop(folder.Path()) {
  desktop->resourceFolder = std::filesystem::path(BILDSEITE_SOURCE_DIR) / "resources";
  desktop->tickStep = 200;  // a retry's wait passes at once
  auto all = std::make_shared<fw::FileType>();
  all->Name = "All";
  // A file type named All is registered for the test's duration; the destructor removes every
  // registered type.
  fw::FileType::Register(all);
}

CropWindowFixture::~CropWindowFixture() {
  // Windows are closed before the file types are removed.
  fw::Window::CloseAll();
  fw::FileType::UnregisterAll();
}

std::filesystem::path CropWindowFixture::storeFile(int32_t number) const {
  return desktop->temporaryFolder / "Tempo" / ("Bild" + std::to_string(number));
}

void CropWindowFixture::storePicture(int32_t number,
                                     const std::shared_ptr<fw::Picture>& picture) const {
  // The Tempo folder may not exist yet, and saving into it needs it.
  std::filesystem::create_directories(storeFile(number).parent_path());
  // A failing ASSERT here ends only this helper; the calling test goes on.
  ASSERT_NE(picture, nullptr);
  ASSERT_TRUE(picture->SaveAsPicture(fw::FolderItem(storeFile(number))));
}

std::shared_ptr<fw::Picture> CropWindowFixture::storedPicture(int32_t number) const {
  return fw::Picture::Open(fw::FolderItem(storeFile(number)));
}

std::string CropWindowFixture::storedBytes(int32_t number) const {
  std::ifstream in(storeFile(number), std::ios::binary);
  // A missing file reads as an empty string.
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

fenster5& CropWindowFixture::openOn(int32_t width, int32_t height, bool overTheTopStrip) {
  // The picture is stored as store file 0 and then scaled into the preview the crop window shows.
  original = patternPicture(width, height);
  storePicture(0, original);
  Window1& main = Window1::instance();
  main.wo = 1;
  preview = main.skalieren(original, 350, 350);

  fenster5& crop = fenster5::instance();
  // The dark copy has the preview's size and 32 bits per pixel.
  auto dark = fw::NewPicture(preview->Width(), preview->Height(), 32);
  dark->Image().fill(kDark);
  crop.bild = dark;
  auto plain = fw::NewPicture(preview->Width(), preview->Height(), 32);
  // The plain copy is a separate picture holding the preview's pixels, so preview stays available
  // for later comparisons.
  plain->Graphics().DrawPicture(preview.get(), 0, 0);
  crop.bild1 = plain;
  crop.Top(100);
  crop.Left(100);
  crop.Canvas1().Height(preview->Height());
  // As in the hand-over, a 300 x 200 picture gives a 350 x 233 preview, so the canvas is 233 high
  // and the window 233 + kCanvasTop.
  crop.Height(preview->Height() + CropGeometry::kCanvasTop);
  crop.Show();
  // Events are processed so that the shown window is laid out before the mouse arrives.
  settle();
  // The first point lies on the top strip, the second lower, on the canvas.
  hover(overTheTopStrip ? QPoint(20, 30) : QPoint(20, 100));
  return crop;
}

fenster5& CropWindowFixture::window() const { return fenster5::instance(); }

CropGeometry::Rect CropWindowFixture::shownRectangle() {
  // Settled first so that the handles stand where the last paint put them.
  settle();
  fenster5& crop = window();
  const int32_t a = crop.cpl().Left();
  // Handle tops are in window coordinates; subtracting kCanvasTop gives canvas coordinates.
  const int32_t b = crop.cpo().Top() - CropGeometry::kCanvasTop;
  // Width and height run to the far side of the right and bottom handles. With cpl at 10, cpr at
  // 200 and a handle side of s, the width is 190 + s.
  return {a, b, crop.cpr().Left() + CropGeometry::kEdgeHandleSide - a,
          crop.cpu().Top() + CropGeometry::kEdgeHandleSide - CropGeometry::kCanvasTop - b};
}

void CropWindowFixture::press(fw::Canvas& control) { press(centreOf(control)); }

void CropWindowFixture::press(QPoint at) {
  QTest::mousePress(screenOf(window()), Qt::LeftButton, {}, at);
}

void CropWindowFixture::dragEvent(fw::Canvas& holder, QPoint at) {
  QWidget* widget = holder.Widget();
  // The window point is mapped into the holder's own coordinates, which a mouse event for that
  // widget needs.
  const QPointF local = widget->mapFrom(window().Widget(), QPointF(at));
  // No button changes while the left button is held, as in a drag. Sent directly, the event
  // reaches the holder even when the position has not changed.
  QMouseEvent event(QEvent::MouseMove, local, widget->mapToGlobal(local), Qt::NoButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &event);
}

bool CropWindowFixture::reachable(const fw::Canvas& control) {
  // The rectangle's right and bottom edges are excluded: a centre at an x equal to the window's
  // width is not reachable.
  return QRect(0, 0, window().Width(), window().Height()).contains(centreOf(control));
}

// No settle here: the move's effects wait for the release that follows.
void CropWindowFixture::moveHeld(QPoint to) { QTest::mouseMove(screenOf(window()), to); }

void CropWindowFixture::release(QPoint at) {
  QTest::mouseRelease(screenOf(window()), Qt::LeftButton, {}, at);
  settle();
}

void CropWindowFixture::hover(QPoint at) {
  QTest::mouseMove(screenOf(window()), at);
  settle();
}

void CropWindowFixture::dragHandle(fw::Canvas& handle, QPoint to) {
  press(handle);
  // Only the release settles, so the press, the move and the release are all handled together
  // afterwards.
  moveHeld(to);
  release(to);
}

void CropWindowFixture::leaveWindow() {
  testsupport::PointerLeaves(window().Widget());
  settle();
}

void CropWindowFixture::enter(fw::Canvas& control) {
  testsupport::PointerEnters(control.Widget());
}

void CropWindowFixture::leave(fw::Canvas& control) {
  testsupport::PointerLeaves(control.Widget());
}

void CropWindowFixture::settle() {
  // Three rounds let events posted while handling earlier ones be handled too.
  for (int round = 0; round < 3; ++round) QCoreApplication::processEvents();
}

std::shared_ptr<fw::Picture> patternPicture(int32_t width, int32_t height) {
  auto picture = fw::NewPicture(width, height, 32);
  // For example, pixel (300, 10) gets red 44, green 10 and blue 128 + 54 = 182.
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      // The blue channel tells the 256-pixel tiles apart, which red and green repeat.
      const int blue = (x >> 8) * 128 + (y >> 8) * 64 + ((x + y) & 63);
      // The blue sum can pass 255 on larger pictures, so it is cut to its low byte.
      picture->Image().setPixel(x, y, qRgb(x & 255, y & 255, blue & 255));
    }
  return picture;
}

testing::AssertionResult samePixels(const fw::Picture& part, const fw::Picture& whole, int32_t x,
                                    int32_t y) {
  // Bounds are checked first so that no pixel outside whole is read; a negative offset fails too.
  if (x < 0 || y < 0 || x + part.Width() > whole.Width() || y + part.Height() > whole.Height())
    return testing::AssertionFailure() << "the part reaches past the whole picture";
  for (int32_t row = 0; row < part.Height(); ++row)
    for (int32_t column = 0; column < part.Width(); ++column) {
      // Alpha is forced on in both images, so only colour decides.
      const QRgb got = part.Image().pixel(column, row) | 0xff000000;
      const QRgb want = whole.Image().pixel(x + column, y + row) | 0xff000000;
      // Only the first differing pixel is reported, in hex.
      if (got != want)
        return testing::AssertionFailure()
               << "pixel (" << column << ", " << row << ") is " << std::hex << got << ", not "
               << want;
    }
  return testing::AssertionSuccess();
}

}  // namespace editingtest
