#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QEnterEvent>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <QWindow>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "EditingFixture.h"
#include "editing/fenster2.h"
#include "editing/fenster3.h"
#include "framework/gui/Application.h"
#include "framework/media/Picture.h"
#include "page/AfterTheNextPicture.h"
#include "page/Window1.h"

// A release on a picture of the page: the tool window against the main window's left or
// right edge at the cell's height, with the picture fitted three times.
namespace {

using pagetest::solidPicture;

const QRgb kFill = qRgb(90, 120, 30);

class ToolWindowOpeningTest : public editingtest::EditingFixture {
protected:
  std::vector<std::shared_ptr<fw::Picture>> pictures(int count, int width = 300,
                                                     int height = 300) {
    return std::vector<std::shared_ptr<fw::Picture>>(
        static_cast<size_t>(count), solidPicture(width, height, kFill));
  }
  fenster2* clickPage(int x, int y) {
    clickAt(Window1::instance().blatt(), x, y);
    return fw::Window::Open<fenster2>();
  }
};

TEST_F(ToolWindowOpeningTest, OpensAgainstTheLeftEdgeForCellsLeftOf200ElseTheRight) {
  struct Case {
    int pictures;
    int x, y;
    int wo, ma;
    int leftFromMain;  // the tool window's Left less the main window's
  };
  const Case cases[] = {
      {4, 30, 310, 3, 20, -5},    {4, 215, 310, 4, 210, 77},
      {9, 30, 30, 1, 20, -5},     {9, 150, 30, 2, 146, -5},
      {9, 300, 30, 3, 272, 77},   {3, 300, 250, 2, 20, -5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.pictures) + " pictures, wo " + std::to_string(c.wo));
    Window1& main = pageOf(pictures(c.pictures));
    fenster2* tool = clickPage(c.x, c.y);
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(main.wo, c.wo);
    EXPECT_EQ(main.ma, c.ma);
    EXPECT_EQ(tool->Left() - main.Left(), c.leftFromMain);
    EXPECT_TRUE(tool->Widget()->isVisible());
    fw::Window::CloseAll();
    std::filesystem::remove_all(store());
  }
}

TEST_F(ToolWindowOpeningTest, TopFollowsTheCellButStaysWithinTheMainWindow) {
  struct Case {
    int width, height;  // of the store picture
    int x, y;           // clicked on a page of two pictures (grid 1 x 2)
    int toolHeight;
    int topFromMain;
  };
  const Case cases[] = {
      {700, 350, 100, 100, 237, 75},   // first row: mb 20, raised to 75
      {700, 350, 100, 400, 237, 300},  // lower cell: mb 300
      {350, 700, 100, 400, 412, 265},  // bottom limit 672 - 412 + 5
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " at " +
                 std::to_string(c.y));
    Window1& main = pageOf(pictures(2, c.width, c.height));
    fenster2* tool = clickPage(c.x, c.y);
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->Height(), c.toolHeight);
    EXPECT_EQ(tool->Canvas1().Height(), c.toolHeight - 62);
    EXPECT_EQ(tool->Top() - main.Top(), c.topFromMain);
    fw::Window::CloseAll();
    std::filesystem::remove_all(store());
  }
}

TEST_F(ToolWindowOpeningTest, PortraitPictureIsFittedThreeTimesAndSharedByTheWindows) {
  Window1& main = pageOf(pictures(1, 400, 800));
  fenster2* tool = clickPage(100, 100);
  ASSERT_NE(tool, nullptr);
  ASSERT_NE(main.fbild, nullptr);
  EXPECT_EQ(main.fbild->Image().size(), QSize(175, 350));
  EXPECT_EQ(tool->Height(), 412);
  ASSERT_NE(tool->bild2, nullptr);
  ASSERT_NE(tool->bild3, nullptr);
  EXPECT_EQ(tool->bild2->Image().size(), QSize(24, 48));
  EXPECT_EQ(tool->bild3->Image().size(), QSize(18, 36));
  // One picture object for the preview of every editing window.
  EXPECT_EQ(tool->bild, main.fbild);
  EXPECT_EQ(tool->bild2, main.iconbild);
  fenster3* caption = fw::Window::Open<fenster3>();
  ASSERT_NE(caption, nullptr);
  EXPECT_EQ(caption->bild, main.fbild);
  EXPECT_FALSE(caption->Widget()->isVisible());
  EXPECT_EQ(main.q, 1);
}

TEST_F(ToolWindowOpeningTest, AMissingStorePictureOpensNothing) {
  Window1& main = pageOf(pictures(2));
  std::filesystem::remove(storeFile(0));
  EXPECT_EQ(clickPage(100, 100), nullptr);
  EXPECT_EQ(fw::Window::Open<fenster3>(), nullptr);
  EXPECT_EQ(main.q, 0);
  // A store file that holds no picture acts the same.
  std::ofstream(storeFile(0)) << "kein Bild";
  EXPECT_EQ(clickPage(100, 100), nullptr);
}

TEST_F(ToolWindowOpeningTest, VeryThinPicturesKeepAPixelInEveryFit) {
  struct Case {
    int width, height;
    QSize preview, hover, normal;
  };
  const Case cases[] = {
      {1, 500, QSize(1, 350), QSize(1, 48), QSize(1, 36)},
      {500, 1, QSize(350, 1), QSize(48, 1), QSize(36, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    Window1& main = pageOf(pictures(1, c.width, c.height));
    fenster2* tool = clickPage(100, 100);
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(main.fbild->Image().size(), c.preview);
    EXPECT_EQ(tool->bild2->Image().size(), c.hover);
    EXPECT_EQ(tool->bild3->Image().size(), c.normal);
    activate(*tool);
    tool->Grab();
    enter(tool->knopf3());
    leave(tool->knopf3());
    fw::Window::CloseAll();
    std::filesystem::remove_all(store());
  }
}

// The tool window shows at 350 x 412 and then takes its place and height, beside, above or
// below the pointer that clicked; the window system says the pointer left it as it moved.
// It stays open until the pointer was inside it as it stands and went out. The pointer
// stays where it clicked (main window at 100, 100; page canvas at 1, 71 in it).
TEST_F(ToolWindowOpeningTest, StaysOpenUntilThePointerWasInsideAndLeft) {
  struct Case {
    int pictures, width, height;
    int x, y;  // the click on the page canvas
  };
  const Case cases[] = {
      // A photo on a page of its own (canvas y 174 to 426): its upper, middle and lower
      // part; the window reaches from screen y 175 to 470.
      {1, 600, 400, 152, 200}, {1, 600, 400, 152, 300},
      {1, 600, 400, 152, 352}, {1, 600, 400, 152, 400},
      // A panorama on a 2 x 2 page (canvas y 146 to 174 in the first cell): the window,
      // 114 high, lies above the pointer.
      {4, 2000, 300, 100, 160},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " at " +
                 std::to_string(c.y));
    pageOf(pictures(c.pictures, c.width, c.height));
    fenster2* tool = clickPage(c.x, c.y);
    ASSERT_NE(tool, nullptr);
    QEvent placed(QEvent::Leave);
    QApplication::sendEvent(tool->Widget(), &placed);
    EXPECT_EQ(fw::Window::Open<fenster2>(), tool);
    leaveWindow(*tool);
    EXPECT_EQ(fw::Window::Open<fenster2>(), nullptr);
    fw::Window::CloseAll();
    std::filesystem::remove_all(store());
  }
}

// The window system's enter as the window takes its place names the button at the place
// relative to the window it had before; the pointer stays below the window.
TEST_F(ToolWindowOpeningTest, NoButtonShowsItsHoverLookWhereThePointerIsNot) {
  pageOf(pictures(1, 600, 400));
  fenster2* tool = clickPage(152, 400);
  ASSERT_NE(tool, nullptr);
  tool->Grab();
  const QImage normal = tool->knopf3().Grab();
  const QPoint onButton(tool->knopf3().Left() + 10, tool->knopf3().Top() + 10);
  const QPointF pointer = Window1::instance().blatt().Widget()->mapToGlobal(QPointF(152, 400));
  QEnterEvent placed(onButton, onButton, pointer);
  QApplication::sendEvent(tool->Widget()->windowHandle(), &placed);
  EXPECT_EQ(tool->knopf3().Grab(), normal);
}

// The folder load lets events run after each entry: a click then acts on the pictures
// stored so far, on the grid of the page as it was shown.
TEST_F(ToolWindowOpeningTest, AClickDuringAFolderLoadActsOnThePicturesAlreadyStored) {
  fw::Application application;  // the load's event pump runs only with one
  Window1& main = pageOf({solidPicture(300, 300, qRgb(200, 0, 0)), solidPicture(300, 300, kFill)});
  const std::filesystem::path folderOfThree = folder.Path() / "drop";
  std::filesystem::create_directories(folderOfThree);
  for (int i = 0; i < 3; ++i)
    ASSERT_TRUE(solidPicture(30, 20, qRgb(0, 0, 200))
                    ->SaveAsJPEG(fw::FolderItem(folderOfThree / ("p" + std::to_string(i)))));

  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(QString::fromStdString(folderOfThree.string()))});
  QDragEnterEvent enterDrag(QPoint(200, 300), Qt::CopyAction, &data, Qt::LeftButton,
                            Qt::NoModifier);
  QApplication::sendEvent(main.Widget(), &enterDrag);
  QDropEvent dropEvent(QPointF(200, 300), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(main.Widget(), &dropEvent);
  // The drop returns at once and its load is queued; the click queued after it comes in
  // the load's event pump.
  bool loading = false;
  pagetest::AfterTheNextPicture(main, [&] {
    loading = main.Loading();
    clickAt(main.blatt(), 100, 100);
  });
  QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);

  EXPECT_TRUE(loading);
  EXPECT_EQ(main.z, 5);
  EXPECT_EQ(main.wo, 1);
  fenster2* tool = fw::Window::Open<fenster2>();
  ASSERT_NE(tool, nullptr);
  ASSERT_NE(tool->bild, nullptr);
  EXPECT_EQ(tool->bild->Image().pixel(10, 10) | 0xff000000u, qRgb(200, 0, 0));
}

}  // namespace
