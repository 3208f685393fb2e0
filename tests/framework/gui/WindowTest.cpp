#include "framework/gui/Window.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDropEvent>
#include <QEnterEvent>
#include <QMimeData>
#include <QTest>
#include <QUrl>
#include <QWindow>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/gui/Canvas.h"
#include "framework/gui/FileType.h"
#include "gui_support/FakeDesktop.h"
#include "gui_support/Pointer.h"
#include "support/TemporaryDirectory.h"

namespace {

using fw::Window;

// What the test windows did, across instances (an instance may be gone when it is read).
std::vector<std::string> gLog;
int gReleased = 0;

// A window that records its building and its events. Its settings come from the statics
// below, since Implicit builds it through the default constructor.
class RecordingWindow : public Window {
public:
  static inline bool designVisible = true;
  static inline bool answerMouseDown = true;
  static inline bool closeOnMouseDown = false;
  // What else a press on the surface does, after it is logged.
  static inline std::function<void()> alsoOnMouseDown;

  ~RecordingWindow() override { ++gReleased; }

  void Event_Open() override { gLog.push_back("Open " + std::to_string(Width())); }
  void Event_Activate() override { gLog.push_back("Activate"); }
  void Event_Close() override { gLog.push_back("Close"); }
  bool Event_MouseDown(int32_t x, int32_t y) override {
    gLog.push_back("Down " + std::to_string(x) + "," + std::to_string(y));
    if (closeOnMouseDown) {
      Close();
      // Still alive inside its own handler after closing itself.
      gLog.push_back("after Close " + std::to_string(Width()) + " " + std::to_string(gReleased));
    }
    if (alsoOnMouseDown) alsoOnMouseDown();
    return answerMouseDown;
  }
  void Event_MouseDrag(int32_t x, int32_t y) override {
    gLog.push_back("Drag " + std::to_string(x) + "," + std::to_string(y));
  }
  void Event_MouseUp(int32_t x, int32_t y) override {
    gLog.push_back("Up " + std::to_string(x) + "," + std::to_string(y));
  }
  void Event_MouseMove(int32_t x, int32_t y) override {
    gLog.push_back("Move " + std::to_string(x) + "," + std::to_string(y));
  }
  void Event_MouseEnter() override { gLog.push_back("Enter"); }
  void Event_MouseExit() override { gLog.push_back("Exit"); }
  void Event_DropObject(fw::DragItem& item, int32_t action) override {
    std::string text = "Drop " + std::to_string(action) + ":";
    do {
      auto file = item.FolderItem();
      text += " " + (file ? file->Path().string() : std::string("nil"));
    } while (item.NextItem());
    gLog.push_back(text);
  }

  fw::Canvas* canvas = nullptr;

protected:
  void Layout() override {
    gLog.push_back("Layout");
    Frame(kFramePlainBox);
    Width(200);
    Height(150);
    HasBackColor(true);
    Visible(designVisible);
  }
  void CreateControls() override {
    gLog.push_back("CreateControls");
    // A control at (50, 60), 40 x 30: presses there are the control's.
    canvas = &NewControl<fw::Canvas>("control");
    canvas->Left(50);
    canvas->Top(60);
    canvas->Width(40);
    canvas->Height(30);
    canvas->Visible(true);
    canvas->MouseEnter = [](fw::Canvas&) { gLog.push_back("control Enter"); };
    canvas->MouseExit = [](fw::Canvas&) { gLog.push_back("control Exit"); };
  }
};

class OtherWindow : public Window {
public:
  ~OtherWindow() override { ++gReleased; }
};

// A window that logs each time the window system is asked to show it, with where it then
// stands.
class PlacedWindow : public Window {
protected:
  void Layout() override {
    Frame(kFramePlainBox);
    Width(120);
    Height(90);
    Widget()->installEventFilter(&mShowings);
  }

private:
  class Showings : public QObject {
  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
      if (event->type() == QEvent::Show) {
        const QRect place = static_cast<QWidget*>(watched)->geometry();
        gLog.push_back("Shown at " + std::to_string(place.x()) + "," + std::to_string(place.y()));
      }
      return false;
    }
  };
  Showings mShowings;
};

class WindowTest : public testing::Test {
protected:
  void SetUp() override {
    gLog.clear();
    gReleased = 0;
    RecordingWindow::designVisible = true;
    RecordingWindow::answerMouseDown = true;
    RecordingWindow::closeOnMouseDown = false;
    RecordingWindow::alsoOnMouseDown = nullptr;
  }
  void TearDown() override {
    Window::CloseAll();
    fw::FileType::UnregisterAll();
  }

  // Opens the recording window and forgets what its opening logged.
  static RecordingWindow& opened() {
    RecordingWindow& window = Window::Implicit<RecordingWindow>();
    QCoreApplication::processEvents();
    gLog.clear();
    return window;
  }

  static void releasePending() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
};

// Mouse events reach the window as the window system sends them, so Qt finds the widget
// under the pointer itself.
QWindow* screenWindow(Window& window) { return window.Widget()->windowHandle(); }

// Moves the pointer there and forgets what that logged. Qt drops a move to where the
// pointer already is, where an earlier test may have left it: it comes from the point
// beside, so the window hears of it whatever ran before.
void pointAt(Window& window, QPoint position) {
  QTest::mouseMove(screenWindow(window), position + QPoint(1, 0));
  QTest::mouseMove(screenWindow(window), position);
  gLog.clear();
}

TEST_F(WindowTest, BuildingLaysOutMakesControlsOpensThenShowsOnlyAVisibleDesign) {
  for (bool visible : {true, false}) {
    SCOPED_TRACE(visible);
    gLog.clear();
    RecordingWindow::designVisible = visible;
    RecordingWindow& window = Window::Implicit<RecordingWindow>();
    EXPECT_EQ(gLog, (std::vector<std::string>{"Layout", "CreateControls", "Open 200"}));
    EXPECT_EQ(window.Widget()->isVisible(), visible);
    EXPECT_EQ(window.Visible(), visible);
    window.Visible(true);
    EXPECT_TRUE(window.Widget()->isVisible());
    Window::CloseAll();
  }
}

TEST_F(WindowTest, ImplicitAnswersTheOpenInstanceUntilItClosesThenBuildsAFreshOne) {
  RecordingWindow& first = Window::Implicit<RecordingWindow>();
  EXPECT_EQ(&Window::Implicit<RecordingWindow>(), &first);
  EXPECT_EQ(Window::Open<RecordingWindow>(), &first);
  EXPECT_EQ(Window::Open<OtherWindow>(), nullptr);

  gLog.clear();
  first.Close();
  EXPECT_EQ(gLog, std::vector<std::string>{"Close"});
  EXPECT_FALSE(first.Widget()->isVisible());
  EXPECT_EQ(Window::Open<RecordingWindow>(), nullptr);
  EXPECT_EQ(gReleased, 0);  // released only once the current event is handled

  RecordingWindow& second = Window::Implicit<RecordingWindow>();
  EXPECT_NE(&second, &first);
  EXPECT_EQ(gLog, (std::vector<std::string>{"Close", "Layout", "CreateControls", "Open 200"}));
  releasePending();
  EXPECT_EQ(gReleased, 1);
  EXPECT_EQ(Window::Open<RecordingWindow>(), &second);
}

TEST_F(WindowTest, AWindowClosingItselfInItsHandlerIsReleasedAfterwards) {
  RecordingWindow::closeOnMouseDown = true;
  RecordingWindow& window = opened();
  pointAt(window, QPoint(10, 20));
  QTest::mouseClick(screenWindow(window), Qt::LeftButton, {}, QPoint(10, 20));
  // A closed window gets no more events: no MouseUp for the release.
  EXPECT_EQ(gLog, (std::vector<std::string>{"Down 10,20", "Close", "after Close 200 0"}));
  EXPECT_EQ(Window::Open<RecordingWindow>(), nullptr);
  QCoreApplication::processEvents();
  EXPECT_EQ(gReleased, 1);
}

TEST_F(WindowTest, ClosingThroughTheWindowSystemEndsTheInstance) {
  RecordingWindow& window = opened();
  window.Widget()->close();
  EXPECT_EQ(gLog, std::vector<std::string>{"Close"});
  EXPECT_EQ(Window::Open<RecordingWindow>(), nullptr);
  releasePending();
  EXPECT_EQ(gReleased, 1);
}

TEST_F(WindowTest, CloseAllReleasesOpenWindowsAndThoseWaitingForRelease) {
  Window::Implicit<RecordingWindow>().Close();
  Window::Implicit<RecordingWindow>();
  Window::Implicit<OtherWindow>();
  Window::CloseAll();
  EXPECT_EQ(gReleased, 3);
  EXPECT_EQ(Window::Open<RecordingWindow>(), nullptr);
  EXPECT_EQ(Window::Open<OtherWindow>(), nullptr);
  releasePending();  // nothing left that could be released twice
  EXPECT_EQ(gReleased, 3);
}

TEST_F(WindowTest, PositionAndContentSizeAreReadAndWritten) {
  const struct {
    int32_t frame;
    Qt::WindowType type;
    bool frameless;
  } cases[] = {
      {Window::kFramePlainBox, Qt::Window, true},
      {Window::kFrameDocument, Qt::Window, false},
      {Window::kFrameModal, Qt::Dialog, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.frame);
    RecordingWindow& window = opened();
    window.Frame(c.frame);
    window.Left(120);
    window.Top(80);
    window.Width(333);
    window.Height(222);
    EXPECT_EQ(window.Widget()->windowType(), c.type);
    EXPECT_EQ(window.Widget()->windowFlags().testFlag(Qt::FramelessWindowHint), c.frameless);
    EXPECT_TRUE(window.Widget()->isVisible());
    EXPECT_EQ(window.Widget()->geometry(), QRect(120, 80, 333, 222));
    EXPECT_EQ((std::vector<int32_t>{window.Left(), window.Top(), window.Width(), window.Height()}),
              (std::vector<int32_t>{120, 80, 333, 222}));
    Window::CloseAll();
  }
}

TEST_F(WindowTest, SurfaceShowsBackColourThenBackdropAtItsOwnSize) {
  const QRgb red = qRgb(200, 0, 0);
  const QRgb back = qRgb(10, 20, 30);
  const struct {
    bool backdrop;
    QRgb inside;   // at (3, 3)
    QRgb outside;  // at (150, 100), beyond a 20 x 10 backdrop
  } cases[] = {{true, red, back}, {false, back, back}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.backdrop);
    RecordingWindow& window = opened();
    window.BackColor(fw::Color{10, 20, 30});
    std::shared_ptr<fw::Picture> backdrop;
    if (c.backdrop) {
      backdrop = std::make_shared<fw::Picture>(20, 10);
      backdrop->Image().fill(red);
    }
    window.Backdrop(backdrop);
    const QImage shown = window.Grab();
    EXPECT_EQ(shown.size(), QSize(200, 150));
    EXPECT_EQ(shown.pixel(3, 3), c.inside);
    EXPECT_EQ(shown.pixel(19, 9), c.inside);
    EXPECT_EQ(shown.pixel(20, 9), back);
    EXPECT_EQ(shown.pixel(150, 100), c.outside);
    Window::CloseAll();
  }
}

class PaintingWindow : public Window {
public:
  void Event_Paint(fw::Graphics& g) override {
    g.ForeColor(fw::Color{0, 0, 255});
    g.DrawLine(0, 70, g.Width(), 70);
  }

protected:
  void Layout() override {
    Width(100);
    Height(100);
    HasBackColor(true);
  }
};

TEST_F(WindowTest, PaintDrawsOverTheBackdrop) {
  PaintingWindow& window = Window::Implicit<PaintingWindow>();
  auto backdrop = std::make_shared<fw::Picture>(100, 100);
  backdrop->Image().fill(qRgb(0, 200, 0));
  window.Backdrop(backdrop);
  const QImage shown = window.Grab();
  EXPECT_EQ(shown.pixel(50, 70), qRgb(0, 0, 255));
  EXPECT_EQ(shown.pixel(50, 69), qRgb(0, 200, 0));
}

TEST_F(WindowTest, APressOnTheSurfaceBringsDragAndReleaseOnlyWhenTaken) {
  const struct {
    bool taken;
    std::vector<std::string> log;
  } cases[] = {
      {true, {"Down 10,20", "Drag 30,25", "Up 30,25"}},
      {false, {"Down 10,20"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.taken);
    RecordingWindow::answerMouseDown = c.taken;
    RecordingWindow& window = opened();
    pointAt(window, QPoint(10, 20));
    QTest::mousePress(screenWindow(window), Qt::LeftButton, {}, QPoint(10, 20));
    QTest::mouseMove(screenWindow(window), QPoint(30, 25));
    QTest::mouseRelease(screenWindow(window), Qt::LeftButton, {}, QPoint(30, 25));
    EXPECT_EQ(gLog, c.log);
    Window::CloseAll();
  }
}

// A handler builds a window and then places it, as the page places the tool window beside
// the picture clicked: the window first shows where the handler put it. One the handler
// closes again never shows.
TEST_F(WindowTest, AWindowBuiltByAHandlerShowsOnlyOnceThatHandlerHasPlacedIt) {
  const struct {
    const char* name;
    std::function<void(PlacedWindow&)> then;
    std::vector<std::string> log;
    bool open;
  } cases[] = {
      {"placed", [](PlacedWindow& w) {
         w.Left(130);
         w.Top(90);
       },
       {"Down 10,20", "Shown at 130,90", "Up 10,20"}, true},
      {"placed, then shown", [](PlacedWindow& w) {
         w.Left(140);
         w.Top(70);
         w.Show();
       },
       {"Down 10,20", "Shown at 140,70", "Up 10,20"}, true},
      {"closed", [](PlacedWindow& w) { w.Close(); }, {"Down 10,20", "Up 10,20"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingWindow::alsoOnMouseDown = [&c] {
      PlacedWindow& built = Window::Implicit<PlacedWindow>();
      EXPECT_TRUE(built.Visible());
      c.then(built);
    };
    RecordingWindow& window = opened();
    pointAt(window, QPoint(10, 20));
    QTest::mouseClick(screenWindow(window), Qt::LeftButton, {}, QPoint(10, 20));
    EXPECT_EQ(gLog, c.log);
    PlacedWindow* placed = Window::Open<PlacedWindow>();
    ASSERT_EQ(placed != nullptr, c.open);
    if (placed != nullptr) {
      EXPECT_TRUE(placed->Widget()->isVisible());
    }
    Window::CloseAll();
  }
}

TEST_F(WindowTest, MovesWithoutAButtonAreMouseMove) {
  RecordingWindow& window = opened();
  pointAt(window, QPoint(1, 1));
  QTest::mouseMove(screenWindow(window), QPoint(12, 34));
  EXPECT_EQ(gLog, std::vector<std::string>{"Move 12,34"});
}

TEST_F(WindowTest, PressesOnAVisibleControlDoNotReachTheWindow) {
  const struct {
    bool controlVisible;
    bool controlEnabled;
    std::vector<std::string> log;
  } cases[] = {
      {true, true, {}},
      {true, false, {}},
      {false, true, {"Down 55,65", "Up 55,65"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.controlVisible << c.controlEnabled);
    RecordingWindow& window = opened();
    window.canvas->Visible(c.controlVisible);
    window.canvas->Enabled(c.controlEnabled);
    pointAt(window, QPoint(55, 65));
    QTest::mouseClick(screenWindow(window), Qt::LeftButton, {}, QPoint(55, 65));
    std::erase_if(gLog, [](const std::string& entry) { return entry.starts_with("control"); });
    EXPECT_EQ(gLog, c.log);
    Window::CloseAll();
  }
}

// The window system tells the QWindow when the pointer enters or leaves it; Qt passes
// that on to the widgets under the pointer.
void pointerEnters(Window& window, QPoint position) {
  QEnterEvent enter(position, position, window.Widget()->mapToGlobal(position));
  QCoreApplication::sendEvent(screenWindow(window), &enter);
  QTest::mouseMove(screenWindow(window), position);
}

void pointerLeaves(Window& window) {
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(screenWindow(window), &leave);
}

TEST_F(WindowTest, MouseExitComesOnlyWhenThePointerLeavesTheWholeWindow) {
  RecordingWindow& window = opened();
  pointerLeaves(window);
  gLog.clear();
  pointerEnters(window, QPoint(10, 10));
  QTest::mouseMove(screenWindow(window), QPoint(60, 70));  // onto the control
  QTest::mouseMove(screenWindow(window), QPoint(10, 10));
  QTest::mouseMove(screenWindow(window), QPoint(60, 70));
  pointerLeaves(window);
  std::erase_if(gLog, [](const std::string& entry) { return entry.starts_with("Move"); });
  EXPECT_EQ(gLog, (std::vector<std::string>{"Enter", "control Enter", "control Exit",
                                            "control Enter", "control Exit", "Exit"}));
}

// The window system also says the pointer entered or left when the window shows, moves or
// changes its size under a pointer that stays put. The window stands at (300, 200), 200 x
// 150; the pointer stands where the case says while the window takes its place.
TEST_F(WindowTest, CrossingsFromTheWindowsOwnPlacingAreNoEnteringOrLeaving) {
  struct Case {
    const char* name;
    QPoint pointer;  // on the desktop
    int top;         // where the window goes last
    std::vector<std::string> log;
  };
  const Case cases[] = {
      // Opened beside the pointer: open until the pointer came in and went out again.
      {"beside", QPoint(250, 250), 200, {"Enter", "Exit"}},
      // Moved under the pointer: its leave came while the window system still had the
      // old place; the pointer is inside as the window stands, and leaving counts.
      {"under", QPoint(310, 210), 200, {"Exit"}},
      // Opened under the pointer, then moved away from it.
      {"away", QPoint(310, 210), 400, {"Enter", "Exit"}},
  };
  testsupport::TemporaryDirectory root;
  testsupport::FakeDesktopScope desktop(root.Path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::PointerAt(c.pointer);
    RecordingWindow& window = opened();
    window.Left(300);
    window.Top(200);
    window.Top(c.top);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(window.Widget(), &leave);
    testsupport::PointerLeaves(window.Widget());
    EXPECT_EQ(gLog, c.log);
    Window::CloseAll();
    gLog.clear();
  }
}

// Qt names the control at the place that the window system gives relative to the window;
// while the window takes a new place that is not where the pointer is, here on the
// window's own surface.
TEST_F(WindowTest, AControlIsEnteredOnlyWhereThePointerReallyIs) {
  RecordingWindow& window = opened();
  const QPoint onControl(60, 70);
  QEnterEvent enter(onControl, onControl, window.Widget()->mapToGlobal(QPointF(10, 10)));
  QCoreApplication::sendEvent(screenWindow(window), &enter);
  EXPECT_EQ(gLog, std::vector<std::string>{"Enter"});
  gLog.clear();
  // The pointer really comes onto the control, and goes.
  QTest::mouseMove(screenWindow(window), onControl + QPoint(1, 1));
  QTest::mouseMove(screenWindow(window), QPoint(10, 10));
  std::erase_if(gLog, [](const std::string& entry) { return entry.starts_with("Move"); });
  EXPECT_EQ(gLog, (std::vector<std::string>{"control Enter", "control Exit"}));
}

TEST_F(WindowTest, ActivationRaisesActivate) {
  RecordingWindow::designVisible = false;
  RecordingWindow& window = opened();
  window.Show();
  QCoreApplication::processEvents();
  EXPECT_EQ(std::count(gLog.begin(), gLog.end(), "Activate"), 1);
}

TEST_F(WindowTest, MouseCursorShowsTheSystemPointer) {
  RecordingWindow& window = opened();
  const struct {
    fw::MouseCursor cursor;
    Qt::CursorShape shape;
  } cases[] = {{fw::MouseCursor::Wait, Qt::WaitCursor},
               {fw::MouseCursor::StandardPointer, Qt::ArrowCursor}};
  for (const auto& c : cases) {
    window.MouseCursor(c.cursor);
    EXPECT_EQ(window.MouseCursor(), c.cursor);
    EXPECT_EQ(window.Widget()->cursor().shape(), c.shape);
  }
}

TEST_F(WindowTest, ControlsAreFoundByName) {
  RecordingWindow& window = opened();
  ASSERT_EQ(window.Controls().size(), 1u);
  EXPECT_EQ(window.ControlNamed("control"), window.canvas);
  EXPECT_EQ(&window.canvas->TrueWindow(), &window);
  EXPECT_EQ(window.ControlNamed("Control"), nullptr);
}

// A drag of files as a file manager sends it, entering and then dropped at one point.
struct DropResult {
  bool enterAccepted;
  bool dropAccepted;
};

DropResult dragAndDrop(QWidget* target, const QList<QUrl>& urls) {
  QMimeData data;
  data.setUrls(urls);
  QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &data, Qt::LeftButton, {});
  QCoreApplication::sendEvent(target, &enter);
  QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &data, Qt::LeftButton, {});
  QCoreApplication::sendEvent(target, &drop);
  return {enter.isAccepted(), drop.isAccepted()};
}

TEST_F(WindowTest, FileDropsOfAnAcceptedTypeReachDropObjectWithTheItemsInOrder) {
  auto all = std::make_shared<fw::FileType>();
  all->Name = "All";
  fw::FileType::Register(all);
  auto pdf = std::make_shared<fw::FileType>();
  pdf->Name = "PDF";
  pdf->Extensions = ".pdf";
  fw::FileType::Register(pdf);

  const QList<QUrl> files{QUrl::fromLocalFile("/tmp/b.jpg"),
                          QUrl("https://example.org/c.png"),
                          QUrl::fromLocalFile("/tmp/pictures/")};
  const QList<QUrl> remoteOnly{QUrl("https://example.org/c.png")};
  const struct {
    const char* acceptedType;
    QList<QUrl> urls;
    std::vector<std::string> log;
  } cases[] = {
      {"ALL", files, {"Drop 0: /tmp/b.jpg nil /tmp/pictures/"}},
      {"PDF", files, {}},
      {"PDF", {QUrl::fromLocalFile("/tmp/a.PDF")}, {"Drop 0: /tmp/a.PDF"}},
      {"Unregistered", files, {}},
      {"ALL", remoteOnly, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.acceptedType);
    RecordingWindow& window = opened();
    window.AcceptFileDrop(c.acceptedType);
    EXPECT_TRUE(window.Widget()->acceptDrops());
    const DropResult result = dragAndDrop(window.Widget(), c.urls);
    EXPECT_EQ(gLog, c.log);
    EXPECT_EQ(result.enterAccepted, !c.log.empty());
    EXPECT_EQ(result.dropAccepted, !c.log.empty());
    Window::CloseAll();
  }
}

}  // namespace

namespace {

// The window's mouse position comes from the events of its surface and of its controls,
// in window coordinates, also while a drag runs outside the window.
TEST_F(WindowTest, MouseXAndMouseYFollowThePointerOverTheWindowAndItsControls) {
  RecordingWindow& window = opened();
  window.canvas->MouseDown = [](fw::Canvas&, int32_t, int32_t) { return true; };
  // Off the first step's point, so that its move is not dropped.
  pointAt(window, QPoint(1, 1));
  struct Step {
    const char* what;
    std::function<void()> act;
    int32_t x, y;
  };
  QWindow* screen = screenWindow(window);
  const std::vector<Step> steps = {
      {"over the surface", [&] { QTest::mouseMove(screen, QPoint(12, 34)); }, 12, 34},
      {"over the control", [&] { QTest::mouseMove(screen, QPoint(60, 70)); }, 60, 70},
      {"pressed on the control",
       [&] { QTest::mousePress(screen, Qt::LeftButton, {}, QPoint(61, 71)); }, 61, 71},
      {"dragged out", [&] { QTest::mouseMove(screen, QPoint(-40, 300)); }, -40, 300},
      {"released out",
       [&] { QTest::mouseRelease(screen, Qt::LeftButton, {}, QPoint(250, -5)); }, 250, -5},
  };
  for (const Step& step : steps) {
    step.act();
    EXPECT_EQ(window.MouseX(), step.x) << step.what;
    EXPECT_EQ(window.MouseY(), step.y) << step.what;
  }
}

}  // namespace
