/*
 * Tests how a Window's design settings reach the Qt widget's window flags and size bounds.
 * FramedWindow calls a static design hook inside Layout, after setting its 200 x 120 size, so each
 * test sets the hook before Window::Implicit builds the window. The fixture's destructor closes
 * every window and clears the hook, so no design carries over into the next test.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>
#include <functional>

#include "framework/gui/Window.h"

namespace {

// A window whose settings the test sets before it is built.
class FramedWindow : public fw::Window {
public:
  // Implicit builds the window itself, so this static hook is the only way a test reaches its
  // Layout.
  static inline std::function<void(fw::Window&)> design;

protected:
  void Layout() override {
    Width(200);
    Height(120);
    if (design) design(*this);
  }
};

class WindowFrameTest : public ::testing::Test {
protected:
  ~WindowFrameTest() override {
    fw::Window::CloseAll();
    FramedWindow::design = nullptr;
  }
};

TEST_F(WindowFrameTest, TitleBarButtonsFollowTheDesign) {
  struct Case {
    bool close, minimize, maximize;
  };
  // Each case leaves a different button off, so every flag is checked both set and cleared.
  for (Case buttons : {Case{true, true, false}, Case{false, true, true}, Case{true, false, true}}) {
    FramedWindow::design = [&](fw::Window& w) {
      w.CloseButton(buttons.close);
      w.MinimizeButton(buttons.minimize);
      w.MaximizeButton(buttons.maximize);
    };
    auto& window = fw::Window::Implicit<FramedWindow>();
    const Qt::WindowFlags flags = window.Widget()->windowFlags();
    EXPECT_EQ(flags.testFlag(Qt::WindowCloseButtonHint), buttons.close);
    EXPECT_EQ(flags.testFlag(Qt::WindowMinimizeButtonHint), buttons.minimize);
    EXPECT_EQ(flags.testFlag(Qt::WindowMaximizeButtonHint), buttons.maximize);
    window.Close();
  }
}

TEST_F(WindowFrameTest, AFixedSizeWindowStillTakesItsOwnSizes) {
  FramedWindow::design = [](fw::Window& w) { w.Resizeable(false); };
  auto& window = fw::Window::Implicit<FramedWindow>();
  EXPECT_EQ(window.Widget()->minimumSize(), QSize(200, 120));
  EXPECT_EQ(window.Widget()->maximumSize(), QSize(200, 120));
  window.Width(250);
  EXPECT_EQ(window.Width(), 250);
  // Setting Width on a fixed-size window moves the maximum along to 250 x 120 instead of holding
  // the width at 200.
  EXPECT_EQ(window.Widget()->maximumSize(), QSize(250, 120));
}

TEST_F(WindowFrameTest, SizeBoundsOfAResizeableWindow) {
  FramedWindow::design = [](fw::Window& w) {
    w.MinimumSize(64, 64);
    w.MaximumSize(300, 200);
  };
  auto& window = fw::Window::Implicit<FramedWindow>();
  window.Width(20);
  // A width of 20 is raised to the minimum of 64, and a height of 900 below is cut to the maximum
  // of 200.
  EXPECT_EQ(window.Width(), 64);
  window.Height(900);
  EXPECT_EQ(window.Height(), 200);
}

}  // namespace
