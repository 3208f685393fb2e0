#include "framework/gui/Canvas.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEnterEvent>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "framework/gui/Window.h"

namespace {

using fw::Canvas;
using fw::Window;

std::vector<std::string> gLog;

// A 200 x 150 window, its surface filled with the back colour, holding one canvas of
// 40 x 30 at (50, 60) that logs its events.
class CanvasWindow : public Window {
public:
  Canvas* canvas = nullptr;

  bool Event_MouseDown(int32_t x, int32_t y) override {
    gLog.push_back("window Down " + std::to_string(x) + "," + std::to_string(y));
    return true;
  }
  void Event_MouseExit() override { gLog.push_back("window Exit"); }

protected:
  void Layout() override {
    Frame(kFramePlainBox);
    Width(200);
    Height(150);
    BackColor(fw::Color{0, 0, 200});
    HasBackColor(true);
  }
  void CreateControls() override {
    canvas = &NewControl<Canvas>("canvas");
    canvas->Left(50);
    canvas->Top(60);
    canvas->Width(40);
    canvas->Height(30);
    canvas->Visible(true);
    canvas->MouseDrag = [](Canvas&, int32_t x, int32_t y) { log("Drag", x, y); };
    canvas->MouseUp = [](Canvas&, int32_t x, int32_t y) { log("Up", x, y); };
    canvas->MouseMove = [](Canvas&, int32_t x, int32_t y) { log("Move", x, y); };
    canvas->MouseEnter = [](Canvas&) { gLog.push_back("Enter"); };
    canvas->MouseExit = [](Canvas&) { gLog.push_back("Exit"); };
  }

private:
  static void log(const std::string& event, int32_t x, int32_t y) {
    gLog.push_back(event + " " + std::to_string(x) + "," + std::to_string(y));
  }
};

const QRgb kRed = qRgb(255, 0, 0);
const QRgb kGreen = qRgb(0, 255, 0);
const QRgb kSurface = qRgb(0, 0, 200);

std::shared_ptr<fw::Picture> filled(int32_t width, int32_t height, QRgb colour) {
  auto picture = std::make_shared<fw::Picture>(width, height);
  picture->Image().fill(colour);
  return picture;
}

class CanvasTest : public testing::Test {
protected:
  void SetUp() override {
    gLog.clear();
    window = &Window::Implicit<CanvasWindow>();
    canvas = window->canvas;
    QCoreApplication::processEvents();
    gLog.clear();
  }
  void TearDown() override { Window::CloseAll(); }

  QWindow* screen() const { return window->Widget()->windowHandle(); }
  // A point of the canvas in window coordinates.
  static QPoint onCanvas(int x, int y) { return QPoint(50 + x, 60 + y); }
  // Qt drops a move to where the pointer already is, where an earlier test may have left
  // it: it comes from the point beside, so the window hears of it whatever ran before.
  void pointAt(QPoint position) {
    QTest::mouseMove(screen(), position + QPoint(1, 0));
    QTest::mouseMove(screen(), position);
    gLog.clear();
  }

  CanvasWindow* window = nullptr;
  Canvas* canvas = nullptr;
};

TEST_F(CanvasTest, SettingsReachTheWidget) {
  QWidget* widget = canvas->Widget();
  EXPECT_EQ(widget->parentWidget(), window->Widget());
  EXPECT_EQ(widget->geometry(), QRect(50, 60, 40, 30));
  EXPECT_EQ((std::vector<int32_t>{canvas->Left(), canvas->Top(), canvas->Width(), canvas->Height()}),
            (std::vector<int32_t>{50, 60, 40, 30}));

  canvas->Visible(false);
  canvas->Enabled(false);
  canvas->HelpTag("Print");
  canvas->AcceptFocus(true);
  canvas->EraseBackground(false);
  EXPECT_FALSE(widget->isVisible());
  EXPECT_FALSE(canvas->Visible());
  EXPECT_FALSE(widget->isEnabled());
  EXPECT_FALSE(canvas->Enabled());
  EXPECT_EQ(widget->toolTip(), "Print");
  EXPECT_EQ(canvas->HelpTag(), "Print");
  EXPECT_EQ(widget->focusPolicy(), Qt::StrongFocus);
  EXPECT_TRUE(canvas->AcceptFocus());
  EXPECT_TRUE(widget->testAttribute(Qt::WA_OpaquePaintEvent));

  canvas->AcceptFocus(false);
  canvas->EraseBackground(true);
  EXPECT_EQ(widget->focusPolicy(), Qt::NoFocus);
  EXPECT_FALSE(widget->testAttribute(Qt::WA_OpaquePaintEvent));
}

TEST_F(CanvasTest, ANewCanvasIsHidden) {
  Canvas other(*window, "other");
  EXPECT_FALSE(other.Visible());
  EXPECT_TRUE(other.Widget()->isHidden());
  EXPECT_EQ(other.Name(), "other");
}

// Backdrop 20 x 10 in the top left corner, Paint fills the column x = 30, the layer holds
// one green pixel at (5, 5) over the backdrop.
TEST_F(CanvasTest, ShowsBackdropThenPaintThenTheLayer) {
  canvas->Backdrop(filled(20, 10, kRed));
  canvas->Paint = [](Canvas&, fw::Graphics& g) {
    g.ForeColor(fw::Color{0, 0, 0});
    g.FillRect(30, 0, 1, g.Height());
  };
  fw::Graphics layer = canvas->Graphics();
  layer.ForeColor(fw::Color{0, 255, 0});
  layer.FillRect(5, 5, 1, 1);

  const QImage shown = canvas->Grab();
  ASSERT_EQ(shown.size(), QSize(40, 30));
  EXPECT_EQ(shown.pixel(0, 0), kRed);
  EXPECT_EQ(shown.pixel(19, 9), kRed);
  EXPECT_EQ(shown.pixel(5, 5), kGreen);
  EXPECT_EQ(shown.pixel(30, 29), qRgb(0, 0, 0));
  EXPECT_EQ(qAlpha(shown.pixel(25, 20)), 0);  // nothing drawn there

  // In the window, the surface shows where the canvas draws nothing.
  const QImage inWindow = window->Grab();
  EXPECT_EQ(inWindow.pixel(onCanvas(0, 0)), kRed);
  EXPECT_EQ(inWindow.pixel(onCanvas(5, 5)), kGreen);
  EXPECT_EQ(inWindow.pixel(onCanvas(25, 20)), kSurface);
}

TEST_F(CanvasTest, RefreshWithErasingClearsTheLayerWithoutErasingKeepsIt) {
  canvas->Backdrop(filled(40, 30, kRed));
  const struct {
    bool erase;
    QRgb after;
  } cases[] = {{true, kRed}, {false, kGreen}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.erase);
    fw::Graphics g = canvas->Graphics();
    g.ForeColor(fw::Color{0, 255, 0});
    g.FillRect(10, 10, 5, 5);
    EXPECT_EQ(canvas->Grab().pixel(12, 12), kGreen);
    canvas->Refresh(c.erase);
    EXPECT_EQ(canvas->Grab().pixel(12, 12), c.after);
    canvas->Refresh(true);
  }
}

TEST_F(CanvasTest, DrawingOutsidePaintRepaintsTheCanvas) {
  int paints = 0;
  canvas->Paint = [&paints](Canvas&, fw::Graphics&) { ++paints; };
  QCoreApplication::processEvents();
  paints = 0;
  canvas->Graphics().FillRect(0, 0, 3, 3);
  QCoreApplication::processEvents();
  EXPECT_EQ(paints, 1);
}

// What the window system shows: the offscreen screen answers the window's backing store.
QImage onScreen(Window& window) {
  QCoreApplication::processEvents();
  QWidget* widget = window.Widget();
  return widget->screen()->grabWindow(widget->winId()).toImage();
}

// The same window with its canvas not erasing from the start.
class KeepingCanvasWindow : public CanvasWindow {
protected:
  void CreateControls() override {
    CanvasWindow::CreateControls();
    canvas->EraseBackground(false);
  }
};

// Not erasing, it paints over what it showed before; before its first paint that is the
// window's surface.
TEST_F(CanvasTest, ACanvasThatDoesNotEraseKeepsWhatItShowed) {
  KeepingCanvasWindow& keeping = Window::Implicit<KeepingCanvasWindow>();
  Canvas& kept = *keeping.canvas;
  EXPECT_EQ(onScreen(keeping).pixel(onCanvas(10, 10)), kSurface);

  kept.Graphics().FillRect(10, 10, 1, 1);
  EXPECT_EQ(onScreen(keeping).pixel(onCanvas(10, 10)), qRgb(0, 0, 0));
  kept.Refresh(true);
  EXPECT_EQ(onScreen(keeping).pixel(onCanvas(10, 10)), qRgb(0, 0, 0));
  EXPECT_EQ(kept.Grab().pixel(10, 10), qRgba(0, 0, 0, 0));
}

TEST_F(CanvasTest, TheLayerFollowsTheSizeAndKeepsItsDrawing) {
  canvas->Graphics().FillRect(2, 2, 1, 1);
  canvas->Width(80);
  canvas->Height(50);
  fw::Graphics g = canvas->Graphics();
  EXPECT_EQ(g.Width(), 80);
  EXPECT_EQ(g.Height(), 50);
  g.FillRect(70, 45, 1, 1);
  const QImage shown = canvas->Grab();
  EXPECT_EQ(shown.pixel(2, 2), qRgb(0, 0, 0));
  EXPECT_EQ(shown.pixel(70, 45), qRgb(0, 0, 0));
}

TEST_F(CanvasTest, MouseDownDecidesWhetherDragAndReleaseFollow) {
  const struct {
    bool handler;
    bool answer;
    std::vector<std::string> log;
  } cases[] = {
      {true, true, {"Down 5,6", "Drag 15,16", "Up 15,16"}},
      {true, false, {"Down 5,6"}},
      {false, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.handler << c.answer);
    canvas->MouseDown = nullptr;
    if (c.handler) {
      canvas->MouseDown = [answer = c.answer](Canvas& self, int32_t x, int32_t y) {
        EXPECT_EQ(&self, Window::Open<CanvasWindow>()->canvas);
        gLog.push_back("Down " + std::to_string(x) + "," + std::to_string(y));
        return answer;
      };
    }
    pointAt(onCanvas(5, 6));
    QTest::mousePress(screen(), Qt::LeftButton, {}, onCanvas(5, 6));
    QTest::mouseMove(screen(), onCanvas(15, 16));
    QTest::mouseRelease(screen(), Qt::LeftButton, {}, onCanvas(15, 16));
    // The window never hears of a press on its control.
    EXPECT_EQ(gLog, c.log);
  }
}

TEST_F(CanvasTest, MovesWithoutAButtonAreMouseMoveRelativeToTheCanvas) {
  pointAt(onCanvas(1, 1));
  QTest::mouseMove(screen(), onCanvas(7, 8));
  EXPECT_EQ(gLog, std::vector<std::string>{"Move 7,8"});
}

TEST_F(CanvasTest, EnterAndExitComeWhenThePointerCrossesTheEdge) {
  pointAt(QPoint(10, 10));
  QTest::mouseMove(screen(), onCanvas(3, 3));
  QTest::mouseMove(screen(), onCanvas(39, 29));
  QTest::mouseMove(screen(), onCanvas(40, 29));
  std::erase_if(gLog, [](const std::string& entry) { return entry.starts_with("Move"); });
  EXPECT_EQ(gLog, (std::vector<std::string>{"Enter", "Exit"}));
}

// A press slid off a push button is taken back, as on the desktop's own buttons, and its
// crossings are told while it is held, though Qt tells a widget holding the mouse of none;
// any other canvas hears the release wherever it comes, and the crossing only after it.
TEST_F(CanvasTest, APushButtonHearsTheReleaseOnlyOverItAndItsCrossingsWhileHeld) {
  const QPoint offIt(10, 10);
  const struct {
    const char* name;
    bool pushButton;
    std::vector<QPoint> heldMoves;  // after the press at (5, 6); the release at the last
    std::vector<std::string> log;
  } cases[] = {
      {"canvas released off it", false, {offIt}, {"Drag -40,-50", "Up -40,-50", "Exit"}},
      {"push button released off it", true, {offIt}, {"Exit", "Drag -40,-50"}},
      {"push button slid off and back",
       true,
       {offIt, onCanvas(7, 8)},
       {"Exit", "Drag -40,-50", "Enter", "Drag 7,8", "Up 7,8"}},
      {"push button held over it", true, {onCanvas(7, 8)}, {"Drag 7,8", "Up 7,8"}},
  };
  canvas->MouseDown = [](Canvas&, int32_t, int32_t) { return true; };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    canvas->PushButton(c.pushButton);
    pointAt(onCanvas(5, 6));
    QTest::mousePress(screen(), Qt::LeftButton, {}, onCanvas(5, 6));
    for (const QPoint& to : c.heldMoves) QTest::mouseMove(screen(), to);
    QTest::mouseRelease(screen(), Qt::LeftButton, {}, c.heldMoves.back());
    EXPECT_EQ(gLog, c.log);
  }
}

// A release that never came, as when Qt sends the next press elsewhere: the push button's
// press ends taken back, and with it the look that the pointer over it gave.
TEST_F(CanvasTest, APushButtonsPressEndedByAPressElsewhereIsTakenBack) {
  canvas->PushButton(true);
  canvas->MouseDown = [](Canvas&, int32_t, int32_t) { return true; };
  pointAt(onCanvas(5, 6));
  QTest::mousePress(screen(), Qt::LeftButton, {}, onCanvas(5, 6));
  QTest::mousePress(screen(), Qt::LeftButton, {}, QPoint(20, 20));
  QTest::mouseRelease(screen(), Qt::LeftButton, {}, QPoint(20, 20));
  std::erase_if(gLog, [](const std::string& entry) { return entry.starts_with("Move"); });
  EXPECT_EQ(gLog, (std::vector<std::string>{"Exit", "window Down 20,20"}));
}

// Neither it nor the window under it takes the press; crossing its edge is still told.
TEST_F(CanvasTest, ADisabledCanvasTakesNoPress) {
  canvas->Enabled(false);
  canvas->MouseDown = [](Canvas&, int32_t, int32_t) {
    gLog.push_back("Down");
    return true;
  };
  pointAt(QPoint(10, 10));
  QTest::mouseMove(screen(), onCanvas(3, 3));
  QTest::mouseClick(screen(), Qt::LeftButton, {}, onCanvas(3, 3));
  EXPECT_EQ(gLog, std::vector<std::string>{"Enter"});
}

}  // namespace

namespace {

// Hidden by its own MouseDown, as a drag handle hides itself while it is dragged.
class HidingCanvasTest : public CanvasTest {
protected:
  void SetUp() override {
    CanvasTest::SetUp();
    canvas->Backdrop(filled(40, 30, kRed));
    canvas->MouseDown = [](Canvas& self, int32_t, int32_t) {
      self.Visible(false);
      return true;
    };
    pointAt(onCanvas(5, 6));
    QTest::mousePress(screen(), Qt::LeftButton, {}, onCanvas(5, 6));
  }
};

TEST_F(HidingCanvasTest, StillHearsTheDragsAndTheReleaseOfItsPress) {
  EXPECT_FALSE(canvas->Visible());
  QCoreApplication::processEvents();
  // It shows nothing of its own: the window's surface shows where it lies.
  EXPECT_EQ(window->Grab().pixel(onCanvas(5, 6)), kSurface);
  QTest::mouseMove(screen(), onCanvas(15, 16));
  QTest::mouseMove(screen(), QPoint(150, 10));  // past its edge and the window's
  QTest::mouseRelease(screen(), Qt::LeftButton, {}, QPoint(150, 10));
  EXPECT_EQ(gLog, (std::vector<std::string>{"Drag 15,16", "Drag 100,-50", "Up 100,-50"}));
  // Hidden for real once the press is over.
  EXPECT_FALSE(canvas->Visible());
  EXPECT_TRUE(canvas->Widget()->isHidden());
}

TEST_F(HidingCanvasTest, ShownAgainBeforeTheReleaseItStaysShown) {
  canvas->MouseUp = [](Canvas& self, int32_t, int32_t) { self.Visible(true); };
  QTest::mouseRelease(screen(), Qt::LeftButton, {}, onCanvas(5, 6));
  EXPECT_TRUE(canvas->Visible());
  QCoreApplication::processEvents();
  EXPECT_EQ(window->Grab().pixel(onCanvas(5, 6)), kRed);
}

}  // namespace

namespace {

// Qt sends a second press to the widget under the pointer although the first was never
// released; the first press still ends with its MouseUp, before the second begins.
TEST_F(HidingCanvasTest, ASecondPressEndsTheFirstWithItsMouseUp) {
  QTest::mousePress(screen(), Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_EQ(gLog, (std::vector<std::string>{"Up -40,-50", "window Down 10,10"}));
  EXPECT_TRUE(canvas->Widget()->isHidden());
  QTest::mouseRelease(screen(), Qt::LeftButton, {}, QPoint(10, 10));
  // Its one MouseUp came already.
  EXPECT_EQ(std::count_if(gLog.begin(), gLog.end(),
                          [](const std::string& entry) { return entry.starts_with("Up"); }),
            1);
}

}  // namespace
