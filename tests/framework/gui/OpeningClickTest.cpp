#include "framework/gui/OpeningClick.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>
#include <string>
#include <vector>

#include "framework/core/SystemServices.h"
#include "framework/gui/Canvas.h"
#include "framework/gui/Window.h"
#include "gui_support/DesktopMouse.h"
#include "gui_support/FakeDesktop.h"
#include "support/TemporaryDirectory.h"

// A window that a click opens comes up under the pointer; the rest of that click is not its
// own. Every event goes as the window system delivers it, to the window under the pointer.
namespace {

std::vector<std::string> gHeard;
int gBesideEntered = 0;

// 200 x 150 at (300, 200), a button of 40 x 30 at (50, 60) on it and another one beside it at
// (120, 60).
class OpenedWindow : public fw::Window {
public:
  bool Event_MouseDown(int32_t, int32_t) override {
    gHeard.push_back("window Down");
    return true;
  }
  void Event_MouseUp(int32_t, int32_t) override { gHeard.push_back("window Up"); }

protected:
  void Layout() override {
    Frame(kFramePlainBox);
    Left(300);
    Top(200);
    Width(200);
    Height(150);
    Visible(false);
  }
  void CreateControls() override {
    fw::Canvas& button = NewControl<fw::Canvas>("button");
    button.Left(50);
    button.Top(60);
    button.Width(40);
    button.Height(30);
    button.Visible(true);
    button.MouseDown = [](fw::Canvas&, int32_t, int32_t) {
      gHeard.push_back("button Down");
      return true;
    };
    button.MouseUp = [](fw::Canvas&, int32_t, int32_t) { gHeard.push_back("button Up"); };
    fw::Canvas& beside = NewControl<fw::Canvas>("beside");
    beside.Left(120);
    beside.Top(60);
    beside.Width(40);
    beside.Height(30);
    beside.Visible(true);
    beside.MouseEnter = [](fw::Canvas&) { ++gBesideEntered; };
  }
};

// Below the opened window, where the first click of a double-click lands: its release
// opens the other window, by a plain Show or as a window a click opened.
class OpeningWindow : public fw::Window {
public:
  static inline bool afterClick = true;
  bool Event_MouseDown(int32_t, int32_t) override { return true; }
  void Event_MouseUp(int32_t, int32_t) override {
    gHeard.push_back("opened");
    if (afterClick)
      Implicit<OpenedWindow>().ShowAfterClick();
    else
      Implicit<OpenedWindow>().Show();
  }

protected:
  void Layout() override {
    Frame(kFramePlainBox);
    Left(250);
    Top(150);
    Width(400);
    Height(300);
  }
};

const QPoint kOnTheButton(300 + 70, 200 + 75);
const QPoint kOnTheWindow(300 + 150, 200 + 20);
const QPoint kOnTheButtonBeside(300 + 140, 200 + 75);

class OpeningClickTest : public testing::Test {
protected:
  OpeningClickTest() {
    gHeard.clear();
    OpeningWindow::afterClick = true;
    fw::Window::Implicit<OpeningWindow>();
    QApplication::processEvents();
  }
  ~OpeningClickTest() override { fw::Window::CloseAll(); }

  // The first click, on the window below, opens the other window under the pointer.
  void openWithClickAt(QPoint at) {
    // Long after any earlier press: this click is no double-click's second.
    mouse.AdvanceClock(5000);
    mouse.Click(at);
    ASSERT_NE(fw::Window::Open<OpenedWindow>(), nullptr);
    ASSERT_TRUE(fw::Window::Open<OpenedWindow>()->Widget()->isVisible());
  }
  // The program's clock runs on by that many milliseconds, and the window system's too.
  void timePasses(int32_t milliseconds) {
    desktop->ticks += milliseconds * fw::SystemServices::kTicksPerSecond / 1000;
    mouse.AdvanceClock(milliseconds);
  }

  testsupport::TemporaryDirectory folder;
  testsupport::FakeDesktopScope desktop{folder.Path()};
  testsupport::DesktopMouse mouse;
};

TEST_F(OpeningClickTest, TheRestOfTheOpeningClickReachesNeitherTheWindowNorItsControls) {
  struct Case {
    const char* what;
    QPoint at;
    int32_t secondPressAfter;  // milliseconds after the first click's release
    int32_t openingTook;       // of those, how long the program took to open the window
  };
  const Case cases[] = {
      {"a double-click on the button", kOnTheButton, 120, 0},
      {"a double-click on the window", kOnTheWindow, 120, 0},
      {"a press on the button just under the interval", kOnTheButton, 380, 0},
      // The window system's clock still calls it a double-click.
      {"a double-click whose window took longer than the interval to open", kOnTheButton, 120, 500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gHeard.clear();
    openWithClickAt(c.at);
    desktop->ticks += c.openingTook * fw::SystemServices::kTicksPerSecond / 1000;
    timePasses(c.secondPressAfter);
    mouse.Press(c.at);
    mouse.AdvanceClock(30);
    mouse.Release(c.at);
    EXPECT_EQ(gHeard, std::vector<std::string>{"opened"});
    // Nothing of the click is left behind in the window: a move onto the other button enters it.
    gBesideEntered = 0;
    mouse.MoveTo(kOnTheButtonBeside);
    EXPECT_EQ(gBesideEntered, 1) << "the move did not reach the button beside";
    fw::Window::Open<OpenedWindow>()->Close();
    QApplication::processEvents();
  }
}

TEST_F(OpeningClickTest, LaterPressesAndWindowsShownWithoutAClickActAsEver) {
  struct Case {
    const char* what;
    bool afterClick;
    QPoint at;
    int32_t pressAfter;
    std::vector<std::string> heard;
  };
  const std::vector<std::string> buttonClicked{"opened", "button Down", "button Up"};
  const Case cases[] = {
      {"a press after the interval", true, kOnTheButton, 450, buttonClicked},
      {"a press on the window after the interval", true, kOnTheWindow, 450,
       {"opened", "window Down", "window Up"}},
      {"a double-click's second press on a window shown without a click", false, kOnTheButton, 120,
       buttonClicked},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gHeard.clear();
    OpeningWindow::afterClick = c.afterClick;
    openWithClickAt(c.at);
    timePasses(c.pressAfter);
    mouse.Press(c.at);
    mouse.AdvanceClock(30);
    mouse.Release(c.at);
    EXPECT_EQ(gHeard, c.heard);
    fw::Window::Open<OpenedWindow>()->Close();
    QApplication::processEvents();
  }
}

// Once the window had a press of its own, a double-click on it is its own as well.
TEST_F(OpeningClickTest, ADoubleClickBegunOnTheWindowReachesIt) {
  openWithClickAt(kOnTheButton);
  timePasses(1000);
  gHeard.clear();
  mouse.Click(kOnTheButton);
  mouse.AdvanceClock(90);
  mouse.Press(kOnTheButton);
  mouse.AdvanceClock(30);
  mouse.Release(kOnTheButton);
  EXPECT_EQ(gHeard, (std::vector<std::string>{"button Down", "button Up", "button Down", "button Up"}));
}

}  // namespace
