/*
 * Tests the hand-over from the tool window (fenster2) to the crop window (fenster5). A click on a
 * page picture opens the tool window. Its crop button closes that window and opens the crop window
 * in its place with two new pictures. Leaving the crop window writes the cropped picture to store
 * file 0. The helpers compare images pixel for pixel while ignoring alpha or format, so the checks
 * do not depend on the image format the windows produce.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "EditingFixture.h"
#include "editing/fenster2.h"
#include "editing/fenster5.h"
#include "framework/media/Picture.h"
#include "page/Window1.h"

namespace {

using editingtest::cornered;

// Every channel of every pixel lowered by 80, not below 0.
testing::AssertionResult darkenedBy80(const QImage& dark, const QImage& plain) {
  // Checked first so the loop never reads past the smaller image.
  if (dark.size() != plain.size()) return testing::AssertionFailure() << "sizes differ";
  for (int y = 0; y < plain.height(); ++y)
    for (int x = 0; x < plain.width(); ++x) {
      const QRgb p = plain.pixel(x, y);
      const QRgb want = qRgb(std::max(0, qRed(p) - 80), std::max(0, qGreen(p) - 80),
                             std::max(0, qBlue(p) - 80));
      // The alpha bits are forced on because qRgb gives opaque alpha and the dark copy's alpha
      // need not be. For example, a plain channel of 60 must become 0 and one of 200 must become
      // 120.
      if ((dark.pixel(x, y) | 0xff000000) != want)
        return testing::AssertionFailure() << "pixel (" << x << ", " << y << ")";
    }
  return testing::AssertionSuccess();
}

bool samePixels(const QImage& a, const QImage& b) {
  // Both are brought to one format first so that only the pixels decide the equality.
  return a.convertToFormat(QImage::Format_RGB32) == b.convertToFormat(QImage::Format_RGB32);
}

class CropHandOverTest : public editingtest::EditingFixture {};

struct HandOver {
  int32_t storeWidth, storeHeight;
  int32_t previewWidth, previewHeight;  // the tool window's Canvas1 is as high
  int32_t windowHeight;                 // the tool window's, 62 more
};

TEST_F(CropHandOverTest, TheCropWindowTakesTheToolWindowsPlaceWithADarkAndAPlainCopy) {
  // 300 x 200 fits 350 wide, giving 350 x 233 (233.3 cut down) and a window 233 + 62 = 295 high.
  // 200 x 400 fits 350 high, giving 175 x 350 and a window 350 + 62 = 412 high.
  const std::vector<HandOver> cases = {
      {300, 200, 350, 233, 295},
      {200, 400, 175, 350, 412},
  };
  for (const HandOver& c : cases) {
    SCOPED_TRACE(std::to_string(c.storeWidth) + " x " + std::to_string(c.storeHeight));
    pageOf({cornered(c.storeWidth, c.storeHeight, qRgb(120, 60, 200))});
    clickAt(Window1::instance().blatt(), 100, 100);
    fenster2* tool = fw::Window::Open<fenster2>();
    ASSERT_NE(tool, nullptr);
    // Asserted so that the crop window's sizes are later compared against a known layout.
    ASSERT_EQ(tool->Canvas1().Height(), c.previewHeight);
    ASSERT_EQ(tool->Height(), c.windowHeight);
    // Recorded before the click, because the tool window is gone once the crop button acts.
    const int32_t left = tool->Left();
    const int32_t top = tool->Top();
    const std::shared_ptr<fw::Picture> picture = tool->bild;
    // A deep copy, so the final check compares against the pixels as they were before the
    // hand-over.
    const QImage before = picture->Image().copy();

    clickAt(tool->knopf6(), 10, 10);
    // The tool window must be closed once the crop window opens.
    EXPECT_EQ(fw::Window::Open<fenster2>(), nullptr);
    fenster5* crop = fw::Window::Open<fenster5>();
    ASSERT_NE(crop, nullptr);
    EXPECT_TRUE(crop->Widget()->isVisible());
    EXPECT_EQ(crop->Left(), left);
    EXPECT_EQ(crop->Top(), top);
    // The width is 350 in both cases, while the height follows the preview.
    EXPECT_EQ(crop->Width(), 350);
    EXPECT_EQ(crop->Height(), c.windowHeight);
    EXPECT_EQ(crop->Canvas1().Height(), c.previewHeight);

    ASSERT_NE(crop->bild, nullptr);
    ASSERT_NE(crop->bild1, nullptr);
    // New objects, so drawing on the crop window's pictures cannot alter the picture under edit.
    EXPECT_NE(crop->bild, picture);
    EXPECT_NE(crop->bild1, picture);
    EXPECT_EQ(crop->bild1->Width(), c.previewWidth);
    EXPECT_EQ(crop->bild1->Height(), c.previewHeight);
    EXPECT_TRUE(samePixels(crop->bild1->Image(), before));
    EXPECT_TRUE(darkenedBy80(crop->bild->Image(), before));
    // The picture under edit is left as it was.
    EXPECT_EQ(Window1::instance().fbild, picture);
    EXPECT_TRUE(samePixels(picture->Image(), before));
    // Closed each round so that the next case opens fresh windows.
    fw::Window::CloseAll();
  }
}

// From the page to the store: the click, the crop button, leaving the crop window.
TEST_F(CropHandOverTest, LeavingTheCropWindowOpenedFromTheToolWindowCropsTheStorePicture) {
  pageOf({cornered(300, 200, qRgb(120, 60, 200))});
  clickAt(Window1::instance().blatt(), 100, 100);
  fenster2* tool = fw::Window::Open<fenster2>();
  ASSERT_NE(tool, nullptr);
  clickAt(tool->knopf6(), 10, 10);
  fenster5* crop = fw::Window::Open<fenster5>();
  ASSERT_NE(crop, nullptr);
  // Leaving the window is what writes the crop to the store.
  leaveWindow(*crop);
  EXPECT_EQ(fw::Window::Open<fenster5>(), nullptr);
  // The centred half of the 350 x 233 preview, at the scale 300 / 350.
  const auto stored = fw::Picture::Open(fw::FolderItem(storeFile(0)));
  ASSERT_NE(stored, nullptr);
  // Half of the 350 preview columns, 175, at the scale 300 / 350 gives 150. Half of the 233 rows,
  // scaled and cut down the same way, gives 99.
  EXPECT_EQ(stored->Width(), 150);
  EXPECT_EQ(stored->Height(), 99);
}

TEST_F(CropHandOverTest, WithoutAPictureTheCropButtonDoesNothing) {
  fenster2& tool = fenster2::instance();
  // Precondition: no click on the page has given the tool window a picture.
  ASSERT_EQ(tool.bild, nullptr);
  // The handler is called directly, since without a picture nothing on the page opens the window.
  tool.knopf6_MouseUp(tool.knopf6(), 10, 10);
  EXPECT_EQ(fw::Window::Open<fenster5>(), nullptr);
  // The tool window stays the open one.
  EXPECT_EQ(fw::Window::Open<fenster2>(), &tool);
}

}  // namespace
