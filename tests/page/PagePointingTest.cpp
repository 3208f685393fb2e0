#include "page/PagePointing.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "MainWindowFixture.h"
#include "framework/gui/Canvas.h"
#include "framework/media/Picture.h"
#include "page/Window1.h"

namespace {

using pagetest::solidPicture;

const QRgb kInner = qRgb(0x00, 0x44, 0xFF);
const QRgb kOuter = qRgb(0x19, 0xFF, 0xFF);
const QRgb kPicture = qRgb(200, 30, 30);

// The page's canvas pixels of exactly that colour.
int countOf(const QImage& image, QRgb colour) {
  const QImage pixels = image.convertToFormat(QImage::Format_RGB32);
  int count = 0;
  for (int y = 0; y < pixels.height(); ++y)
    for (int x = 0; x < pixels.width(); ++x)
      if ((pixels.pixel(x, y) | 0xff000000u) == colour) ++count;
  return count;
}

// What a frame of that rectangle covers with a pen 2 wide and 1 high.
int framePixels(int width, int height) { return 2 * width + 2 * 2 * (height - 2); }

class PagePointingTest : public pagetest::MainWindowFixture {
protected:
  PagePointingTest() {
    Window1::SetToolWindowOpener([this](Window1& window) {
      opened.push_back(window.wo);
      return openerAnswer;
    });
  }
  ~PagePointingTest() override { Window1::SetToolWindowOpener({}); }

  Window1& pageOf(int pictures, int side = 300) {
    for (int i = 0; i < pictures; ++i) storePicture(i, solidPicture(side, side, kPicture));
    Window1& window = Window1::instance();
    window.z = pictures;
    window.Timer1().FireNow();
    return window;
  }

  static void mouse(QEvent::Type type, int x, int y, Qt::MouseButtons held) {
    QWidget* page = Window1::instance().blatt().Widget();
    QPointF local(x, y);
    QMouseEvent event(type, local, page->mapToGlobal(local),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
                      Qt::NoModifier);
    QApplication::sendEvent(page, &event);
  }
  static void moveTo(int x, int y) { mouse(QEvent::MouseMove, x, y, Qt::NoButton); }
  static void clickAt(int x, int y) {
    moveTo(x, y);
    mouse(QEvent::MouseButtonPress, x, y, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, x, y, Qt::NoButton);
  }
  static QImage canvas() { return Window1::instance().blatt().Grab(); }

  std::vector<int32_t> opened;  // wo at each call of the opener
  bool openerAnswer = true;
};

TEST_F(PagePointingTest, FramesTheCellUnderThePointerInsideAndOutsideItsOutline) {
  struct Case {
    int x, y;
    int mx, my, ma, mb;
  };
  const Case cases[] = {
      {30, 30, 1, 1, 20, 20},
      {215, 30, 2, 1, 210, 20},
      {30, 310, 1, 2, 20, 300},
      {379, 559, 2, 2, 210, 300},
  };
  Window1& window = pageOf(4);
  ASSERT_EQ(window.ww, 190);
  ASSERT_EQ(window.hh, 280);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    moveTo(c.x, c.y);
    EXPECT_EQ(window.mx, c.mx);
    EXPECT_EQ(window.my, c.my);
    EXPECT_EQ(window.ma, c.ma);
    EXPECT_EQ(window.mb, c.mb);
    const QImage shown = canvas();
    // Inner frame (ma + 1, mb + 1, 188, 278), outer frame (ma - 1, mb - 1, 192, 282); the
    // earlier frame is gone.
    EXPECT_EQ(countOf(shown, kInner), framePixels(188, 278));
    EXPECT_EQ(countOf(shown, kOuter), framePixels(192, 282));
    EXPECT_EQ(shown.pixel(c.ma + 1, c.mb + 100) | 0xff000000u, kInner);
    EXPECT_EQ(shown.pixel(c.ma + 2, c.mb + 100) | 0xff000000u, kInner);
    EXPECT_EQ(shown.pixel(c.ma + 100, c.mb + 1) | 0xff000000u, kInner);
    EXPECT_EQ(shown.pixel(c.ma - 1, c.mb + 100) | 0xff000000u, kOuter);
    EXPECT_EQ(shown.pixel(c.ma, c.mb + 100) | 0xff000000u, kOuter);
    EXPECT_EQ(shown.pixel(c.ma + 100, c.mb - 1) | 0xff000000u, kOuter);
    EXPECT_EQ(shown.pixel(c.ma + 187, c.mb + 278) | 0xff000000u, kInner);
  }
  // The page and canvas pictures stay without a frame.
  EXPECT_EQ(countOf(window.blatt1->Image(), kInner), 0);
  EXPECT_EQ(countOf(window.blattB->Image(), kOuter), 0);
}

TEST_F(PagePointingTest, TheWholePageReactsUpToItsRightAndBottomEdgesAndTheMarginsDoNot) {
  struct Case {
    int x, y;
    int mx, my;  // the framed cell afterwards; (2, 2) is the one framed before
  };
  // Four pictures: cells 190 x 280, the page from canvas 20 to 399 and 20 to 579.
  const Case cases[] = {
      {390, 100, 2, 1}, {399, 100, 2, 1}, {100, 570, 1, 2}, {100, 579, 1, 2}, {399, 579, 2, 2},
      {20, 100, 2, 2},  {400, 100, 2, 2}, {100, 20, 2, 2},  {100, 580, 2, 2}, {5, 5, 2, 2},
      {410, 590, 2, 2},
  };
  Window1& window = pageOf(4);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    moveTo(215, 310);
    const QImage framed = canvas();
    moveTo(c.x, c.y);
    EXPECT_EQ(window.mx, c.mx);
    EXPECT_EQ(window.my, c.my);
    if (c.mx == 2 && c.my == 2) {
      EXPECT_EQ(canvas(), framed);
    }
  }
}

// A red photo above a blue one: pointed at the red one, the pointer leaves the window and
// comes back on the blue one's right or bottom edge, where it clicks.
TEST_F(PagePointingTest, APressActsOnTheCellUnderItNotOnTheCellFramedLast) {
  const QPoint blueEdges[] = {{390, 450}, {200, 570}, {399, 579}};
  Window1& window = pageOf(2);
  ASSERT_EQ(window.aw, 1);
  ASSERT_EQ(window.ah, 2);
  for (const QPoint& at : blueEdges) {
    SCOPED_TRACE(std::to_string(at.x()) + "," + std::to_string(at.y()));
    opened.clear();
    moveTo(200, 150);
    ASSERT_EQ(window.my, 1);
    leave(window.blatt());
    mouse(QEvent::MouseButtonPress, at.x(), at.y(), Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, at.x(), at.y(), Qt::NoButton);
    EXPECT_EQ(window.wo, 2);
    EXPECT_EQ(opened, std::vector<int32_t>{2});
    // The tool window takes its place from the cell pressed.
    EXPECT_EQ(window.mb, 300);
  }
}

TEST_F(PagePointingTest, APressWhereNoCellLiesPicksNothingAndOpensNothing) {
  struct Case {
    int x, y;
    int wo;  // 0: nothing picked, the earlier wo stays
    bool opens;
  };
  // 245 pictures: 13 x 19 cells of 29 x 29, the grid ending at canvas 396 and 570, short
  // of the page's edges at 399 and 579. The last row's cells past picture 245 are empty.
  const Case cases[] = {
      {390, 30, 13, true}, {396, 30, 13, true},  {397, 30, 0, false},   {399, 30, 0, false},
      {30, 570, 235, true}, {30, 571, 0, false}, {30, 579, 0, false},   {396, 569, 247, false},
      {10, 30, 0, false},  {30, 590, 0, false},
  };
  Window1& window = pageOf(245, 4);
  ASSERT_EQ(window.aw, 13);
  ASSERT_EQ(window.ah, 19);
  ASSERT_EQ(window.ww, 29);
  ASSERT_EQ(window.hh, 29);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    opened.clear();
    window.wo = 0;
    window.q = 0;
    // Framed before: the first picture, which a stray press must not open.
    moveTo(30, 30);
    mouse(QEvent::MouseButtonPress, c.x, c.y, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, c.x, c.y, Qt::NoButton);
    EXPECT_EQ(window.wo, c.wo);
    EXPECT_EQ(opened, c.opens ? std::vector<int32_t>{c.wo} : std::vector<int32_t>{});
  }
}

TEST_F(PagePointingTest, APressPicksTheFramedCellsPictureAndIsRefusedPastTheLast) {
  struct Case {
    int x, y;
    int wo;
    bool opens;
  };
  // Five pictures: grid 2 x 3, cells 190 x 186.
  const Case cases[] = {
      {30, 30, 1, true},   {215, 30, 2, true},   {30, 250, 3, true},
      {215, 250, 4, true}, {30, 450, 5, true},   {215, 450, 6, false},
  };
  Window1& window = pageOf(5);
  ASSERT_EQ(window.aw, 2);
  ASSERT_EQ(window.ah, 3);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wo);
    opened.clear();
    window.q = 0;
    clickAt(c.x, c.y);
    EXPECT_EQ(window.wo, c.wo);
    EXPECT_EQ(opened, c.opens ? std::vector<int32_t>{c.wo} : std::vector<int32_t>{});
    EXPECT_EQ(window.q, c.opens ? 1 : 0);
  }
}

TEST_F(PagePointingTest, APressOnACellNoMoveFramedFramesItAndOpensItsPicture) {
  Window1& window = pageOf(4);
  window.mx = 0;
  window.my = 0;
  mouse(QEvent::MouseButtonPress, 100, 400, Qt::LeftButton);
  EXPECT_EQ(window.wo, 3);
  EXPECT_EQ(window.mx, 1);
  EXPECT_EQ(window.my, 2);
  EXPECT_EQ(window.ma, 20);
  EXPECT_EQ(window.mb, 300);
  EXPECT_EQ(countOf(canvas(), kInner), framePixels(188, 278));
  mouse(QEvent::MouseButtonRelease, 100, 400, Qt::NoButton);
  EXPECT_EQ(opened, std::vector<int32_t>{3});
  EXPECT_EQ(window.q, 1);
}

TEST_F(PagePointingTest, AnEmptyStoreNeitherFramesNorTakesAPress) {
  Window1& window = pageOf(0);
  moveTo(100, 100);
  EXPECT_EQ(window.mx, 0);
  EXPECT_EQ(countOf(canvas(), kInner), 0);
  clickAt(100, 100);
  EXPECT_TRUE(opened.empty());
}

// A load stores pictures ahead of the page: until it is rendered again, it shows the
// title after "New", where pointing and clicking do nothing, also on the cell framed on
// the page before.
TEST_F(PagePointingTest, TheTitlePageNeitherFramesNorOpensWhileTheStoreFills) {
  Window1& window = pageOf(1);
  clickAt(152, 300);
  ASSERT_EQ(opened, std::vector<int32_t>{1});
  window.loeschen_MouseUp(window.loeschen(), 10, 10);
  window.Timer1().FireNow();
  const QImage title = canvas();
  storePicture(0, solidPicture(300, 300, kPicture));
  window.z = 1;
  clickAt(152, 300);
  EXPECT_EQ(opened, std::vector<int32_t>{1});
  EXPECT_EQ(canvas(), title);
}

TEST_F(PagePointingTest, TheClickIsDisarmedOnceOpenedUntilAnotherCellOrLeavingThePage) {
  Window1& window = pageOf(4);
  clickAt(30, 30);
  EXPECT_EQ(opened.size(), 1u);
  EXPECT_EQ(window.q, 1);
  // The same cell again: accepted, but its release opens nothing.
  clickAt(60, 60);
  EXPECT_EQ(opened.size(), 1u);
  // Into the neighbour and back re-arms it.
  moveTo(215, 30);
  EXPECT_EQ(window.q, 0);
  clickAt(30, 30);
  EXPECT_EQ(opened.size(), 2u);
  // Leaving the page renders it again and re-arms the click; the framed cell stays.
  const auto page = window.blattB;
  leave(window.blatt());
  EXPECT_EQ(window.q, 0);
  EXPECT_NE(window.blattB, page);
  EXPECT_EQ(window.mx, 1);
  EXPECT_EQ(window.my, 1);
  clickAt(30, 30);
  EXPECT_EQ(opened.size(), 3u);
}

TEST_F(PagePointingTest, OnAPageOfOnePictureEveryMoveReArmsAndNoFrameIsDrawn) {
  Window1& window = pageOf(1);
  clickAt(100, 100);
  EXPECT_EQ(window.q, 1);
  moveTo(101, 100);
  EXPECT_EQ(window.q, 0);
  EXPECT_EQ(countOf(canvas(), kInner), 0);
  EXPECT_EQ(countOf(canvas(), kOuter), 0);
  clickAt(101, 100);
  EXPECT_EQ(opened.size(), 2u);
}

TEST_F(PagePointingTest, AToolWindowThatDoesNotOpenLeavesTheClickArmed) {
  Window1& window = pageOf(2);
  openerAnswer = false;
  clickAt(100, 100);
  EXPECT_EQ(opened.size(), 1u);
  EXPECT_EQ(window.q, 0);
  // Without any opener a click reads the picture and opens nothing.
  Window1::SetToolWindowOpener({});
  clickAt(100, 100);
  EXPECT_EQ(window.q, 0);
  EXPECT_NE(window.fbild, nullptr);
}

TEST_F(PagePointingTest, AStorePictureThatCannotBeReadOpensNothing) {
  Window1& window = pageOf(2);
  std::filesystem::remove(storeFile(1));
  clickAt(100, 400);
  EXPECT_EQ(window.wo, 2);
  EXPECT_TRUE(opened.empty());
  EXPECT_EQ(window.fbild, nullptr);
  EXPECT_EQ(window.q, 0);
}

}  // namespace
