/*
 * Checks three things about a window's controls. A Canvas nested in another keeps its Left and Top
 * in window coordinates, while its Qt widget sits relative to its parent. The window's MouseX is
 * given in window coordinates, whichever widget received the event. Locked controls follow a
 * change of the window's size. SetUp shows a fresh SliderWindow and TearDown closes it, so each
 * test starts from the places CreateControls set.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <cstdint>

#include "framework/gui/Canvas.h"
#include "framework/gui/Window.h"

namespace {

using fw::Canvas;
using fw::Window;

// A 300 x 200 window with a track of 110 x 20 at (30, 40) holding a knob of 19 x 20,
// placed in window coordinates at (70, 40), and three canvases with different locks.
class SliderWindow : public Window {
public:
  Canvas* track = nullptr;
  Canvas* knob = nullptr;
  Canvas* filling = nullptr;   // locked to all four edges
  Canvas* footer = nullptr;    // locked to the left and bottom
  Canvas* unlocked = nullptr;  // no locks

protected:
  void Layout() override {
    Frame(kFramePlainBox);
    Resizeable(false);
    Width(300);
    Height(200);
  }
  void CreateControls() override {
    track = &place(NewControl<Canvas>("track"), 30, 40, 110, 20);
    knob = &place(NewControl<Canvas>("knob", *track), 70, 40, 19, 20);
    // Answers true to every press, so the knob takes the press the mouse test sends it.
    knob->MouseDown = [](Canvas&, int32_t, int32_t) { return true; };
    filling = &place(NewControl<Canvas>("filling"), 0, 100, 300, 80);
    filling->LockLeft(true);
    filling->LockTop(true);
    filling->LockRight(true);
    filling->LockBottom(true);
    footer = &place(NewControl<Canvas>("footer"), 10, 185, 50, 10);
    footer->LockLeft(true);
    footer->LockBottom(true);
    unlocked = &place(NewControl<Canvas>("unlocked"), 200, 10, 20, 20);
  }

private:
  static Canvas& place(Canvas& canvas, int32_t left, int32_t top, int32_t width, int32_t height) {
    canvas.Left(left);
    canvas.Top(top);
    canvas.Width(width);
    canvas.Height(height);
    canvas.Visible(true);
    return canvas;
  }
};

// The event is sent at once, not queued, so MouseX can be read right after. Local and global
// positions come from the same point.
void mouseOn(QWidget* widget, QEvent::Type type, QPoint local, Qt::MouseButtons held) {
  QMouseEvent event(type, QPointF(local), QPointF(widget->mapToGlobal(local)), Qt::LeftButton, held,
                    Qt::NoModifier);
  QApplication::sendEvent(widget, &event);
}

class NestedCanvasTest : public testing::Test {
protected:
  void SetUp() override {
    window = &Window::Implicit<SliderWindow>();
    window->Show();
  }
  void TearDown() override { Window::CloseAll(); }

  SliderWindow* window = nullptr;
};

TEST_F(NestedCanvasTest, ACanvasInsideAnotherIsPlacedInWindowCoordinates) {
  EXPECT_EQ(window->knob->Widget()->parentWidget(), window->track->Widget());
  EXPECT_EQ(window->knob->Left(), 70);
  EXPECT_EQ(window->knob->Top(), 40);
  // The widget's position is relative to the track: 70 - 30 = 40 and 40 - 40 = 0. Moving the knob
  // to 121 gives 121 - 30 = 91.
  EXPECT_EQ(window->knob->Widget()->pos(), QPoint(40, 0));
  window->knob->Left(121);
  EXPECT_EQ(window->knob->Left(), 121);
  EXPECT_EQ(window->knob->Widget()->pos(), QPoint(91, 0));
}

TEST_F(NestedCanvasTest, MouseXIsThePointerInWindowCoordinatesWhereverTheEventCameFrom) {
  QWidget* knob = window->knob->Widget();
  mouseOn(knob, QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton);
  // Event positions are knob-local, so the knob's 70 is added: 5 gives 75, -300 gives -230 and 900
  // gives 970.
  EXPECT_EQ(window->MouseX(), 75);
  // Held beyond the window's left edge, the pointer's x goes on below 0.
  mouseOn(knob, QEvent::MouseMove, {-300, 5}, Qt::LeftButton);
  EXPECT_EQ(window->MouseX(), -230);
  mouseOn(knob, QEvent::MouseButtonRelease, {900, 5}, Qt::NoButton);
  EXPECT_EQ(window->MouseX(), 970);
  mouseOn(window->Widget(), QEvent::MouseMove, {12, 3}, Qt::NoButton);
  EXPECT_EQ(window->MouseX(), 12);
}

TEST_F(NestedCanvasTest, LockedControlsFollowTheWindowsSize) {
  window->Height(250);
  window->Width(280);
  // The window grows by 50 in height and shrinks by 20 in width. The filling, locked to all edges,
  // goes from 80 to 130 high and from 300 to 280 wide. The footer, locked to the bottom, moves
  // from 185 to 235. The unlocked canvas and the nested knob keep their places.
  EXPECT_EQ(window->filling->Height(), 130);
  EXPECT_EQ(window->filling->Width(), 280);
  EXPECT_EQ(window->filling->Top(), 100);
  EXPECT_EQ(window->footer->Top(), 235);
  EXPECT_EQ(window->footer->Left(), 10);
  EXPECT_EQ(window->unlocked->Left(), 200);
  EXPECT_EQ(window->unlocked->Top(), 10);
  EXPECT_EQ(window->knob->Left(), 70);
}

}  // namespace
