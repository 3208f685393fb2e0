/*
 * Checks BindHandlers, which hooks named member functions of a window to a canvas's event slots.
 * Events are raised by calling the slots directly. Each handler logs the canvas name, event and
 * coordinates to the window's log, so the tests compare the log with what was raised.
 */
#include "framework/gui/CanvasHandlers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "framework/gui/Canvas.h"
#include "framework/gui/Window.h"

namespace {

using fw::Canvas;
using fw::Window;

// A window whose handlers log what reached them, one canvas bound to some of them.
class HandlerWindow : public Window {
public:
  Canvas* canvas = nullptr;
  std::vector<std::string> log;
  bool takesPress = false;

  bool canvas_MouseDown(Canvas& c, int32_t x, int32_t y) {
    note(c, "Down", x, y);
    // The canvas's MouseDown slot answers whatever this returns, which the first test flips
    // through takesPress.
    return takesPress;
  }
  void canvas_MouseUp(Canvas& c, int32_t x, int32_t y) { note(c, "Up", x, y); }
  // Exit has no coordinates; 0,0 keeps every log entry in one shape.
  void canvas_MouseExit(Canvas& c) { note(c, "Exit", 0, 0); }
  void canvas_Paint(Canvas& c, fw::Graphics& /*g*/) { note(c, "Paint", 0, 0); }

protected:
  void Layout() override {
    Width(100);
    Height(100);
  }
  void CreateControls() override {
    canvas = &NewControl<Canvas>("canvas");
    fw::BindHandlers(*canvas, *this,
                     {.MouseDown = &HandlerWindow::canvas_MouseDown,
                      .MouseUp = &HandlerWindow::canvas_MouseUp,
                      .MouseExit = &HandlerWindow::canvas_MouseExit});
  }

private:
  void note(Canvas& c, const char* event, int32_t x, int32_t y) {
    log.push_back(c.Name() + " " + event + " " + std::to_string(x) + "," + std::to_string(y));
  }
};

class CanvasHandlersTest : public testing::Test {
protected:
  void SetUp() override { window = &Window::Implicit<HandlerWindow>(); }
  void TearDown() override { Window::CloseAll(); }

  HandlerWindow* window = nullptr;
};

TEST_F(CanvasHandlersTest, EachBoundEventReachesItsOwnHandlerWithItsArguments) {
  Canvas& canvas = *window->canvas;
  window->takesPress = true;
  EXPECT_TRUE(canvas.MouseDown(canvas, 3, 4));
  window->takesPress = false;
  EXPECT_FALSE(canvas.MouseDown(canvas, 5, 6));
  canvas.MouseUp(canvas, 7, 8);
  canvas.MouseExit(canvas);
  EXPECT_EQ(window->log, (std::vector<std::string>{"canvas Down 3,4", "canvas Down 5,6",
                                                    "canvas Up 7,8", "canvas Exit 0,0"}));
}

TEST_F(CanvasHandlersTest, AnEventLeftOutStaysUnhandled) {
  const Canvas& canvas = *window->canvas;
  // A slot left out of the designated initializer stays empty, so it tests false.
  EXPECT_FALSE(canvas.Paint);
  EXPECT_FALSE(canvas.MouseDrag);
  EXPECT_FALSE(canvas.MouseMove);
  EXPECT_FALSE(canvas.MouseEnter);
}

TEST_F(CanvasHandlersTest, BindingAgainReplacesTheHandlersItNames) {
  Canvas& canvas = *window->canvas;
  fw::BindHandlers(canvas, *window, {.Paint = &HandlerWindow::canvas_Paint});
  ASSERT_TRUE(canvas.Paint);
  // Refresh then Grab makes the canvas paint, which only the newly bound Paint handler can log.
  canvas.Refresh(true);
  canvas.Grab();
  EXPECT_NE(std::find(window->log.begin(), window->log.end(), "canvas Paint 0,0"),
            window->log.end());
  // MouseUp, bound at creation and not named here, stays bound.
  EXPECT_TRUE(canvas.MouseUp);
}

}  // namespace
