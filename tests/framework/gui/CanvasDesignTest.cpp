/*
 * Checks that a CanvasDesign applied to a canvas sets its place, visibility, enabled state, help
 * tag and push-button role. It also checks that NewCanvas makes a canvas control from a design, a
 * backdrop and an optional parent canvas. DesignWindow builds all four canvases in CreateControls,
 * in the order the Controls list is later checked against. The fixture shows the window before
 * each test and closes all windows after.
 */
#include "framework/gui/CanvasDesign.h"

#include <gtest/gtest.h>

#include <memory>

#include "framework/gui/Canvas.h"
#include "framework/gui/Window.h"

namespace {

using fw::Canvas;
using fw::Window;

// Two canvases: one of a design that says everything, one of a design that gives only a
// place, with settings opposite to the designs' before they are applied.
class DesignWindow : public Window {
public:
  Canvas* described = nullptr;
  Canvas* placed = nullptr;
  // Made by NewCanvas: a track with a backdrop, and a knob inside it.
  Canvas* track = nullptr;
  Canvas* knob = nullptr;
  std::shared_ptr<fw::Picture> trackLook = fw::NewPicture(60, 20, 32);

protected:
  void Layout() override {
    Width(200);
    Height(150);
  }
  void CreateControls() override {
    // opposite first sets every checked setting to the other value, so a passing test shows
    // ApplyTo set each one rather than leaving it as it was.
    described = &opposite("described");
    fw::CanvasDesign{.left = 10,
                     .top = 20,
                     .width = 30,
                     .height = 40,
                     .visible = false,
                     .helpTag = "Print",
                     .enabled = false,
                     .pushButton = true}
        .ApplyTo(*described);
    placed = &opposite("placed");
    // Given only the place, the other fields take their defaults: shown, enabled, no help tag and
    // no push-button role, as the second test expects.
    fw::CanvasDesign{50, 60, 70, 80}.ApplyTo(*placed);
    // The fifth and sixth values are visibility and help tag, matching the track's expected
    // Visible and HelpTag.
    track = &NewCanvas("track", {100, 10, 60, 20, true, "Track"}, trackLook);
    // Passing track makes the knob a child widget of the track, yet Left still answers 120 as
    // given.
    knob = &NewCanvas("knob", {120, 10, 19, 20}, nullptr, track);
  }

private:
  Canvas& opposite(const char* name) {
    Canvas& canvas = NewControl<Canvas>(name);
    canvas.AcceptFocus(true);
    canvas.AcceptTabs(true);
    canvas.DoubleBuffer(true);
    canvas.EraseBackground(false);
    canvas.HelpTag("before");
    canvas.Enabled(false);
    canvas.PushButton(true);
    return canvas;
  }
};

class CanvasDesignTest : public testing::Test {
protected:
  void SetUp() override {
    window = &Window::Implicit<DesignWindow>();
    window->Show();
  }
  void TearDown() override { Window::CloseAll(); }

  DesignWindow* window = nullptr;
};

// Both designed canvases had these set the other way by opposite, so ApplyTo must reset them:
// focus, tabs and double buffering off, erasing on.
void expectDrawnControlSettings(const Canvas& canvas) {
  EXPECT_FALSE(canvas.AcceptFocus());
  EXPECT_FALSE(canvas.AcceptTabs());
  EXPECT_FALSE(canvas.DoubleBuffer());
  EXPECT_TRUE(canvas.EraseBackground());
}

TEST_F(CanvasDesignTest, ADesignSetsPlaceVisibilityStateToolTipAndButtonRole) {
  const Canvas& canvas = *window->described;
  EXPECT_EQ(canvas.Left(), 10);
  EXPECT_EQ(canvas.Top(), 20);
  EXPECT_EQ(canvas.Width(), 30);
  EXPECT_EQ(canvas.Height(), 40);
  EXPECT_FALSE(canvas.Visible());
  EXPECT_FALSE(canvas.Enabled());
  EXPECT_EQ(canvas.HelpTag(), "Print");
  EXPECT_TRUE(canvas.PushButton());
  expectDrawnControlSettings(canvas);
}

TEST_F(CanvasDesignTest, APlaceAloneMakesAShownEnabledCanvasWithoutToolTip) {
  const Canvas& canvas = *window->placed;
  EXPECT_EQ(canvas.Left(), 50);
  EXPECT_EQ(canvas.Top(), 60);
  EXPECT_EQ(canvas.Width(), 70);
  EXPECT_EQ(canvas.Height(), 80);
  EXPECT_TRUE(canvas.Visible());
  EXPECT_TRUE(canvas.Enabled());
  EXPECT_EQ(canvas.HelpTag(), "");
  EXPECT_FALSE(canvas.PushButton());
  expectDrawnControlSettings(canvas);
}

TEST_F(CanvasDesignTest, NewCanvasMakesAControlOfTheWindowWithItsBackdropAndDesign) {
  const auto& controls = window->Controls();
  // Four controls in creation order: described, placed, track, knob.
  ASSERT_EQ(controls.size(), 4u);
  EXPECT_EQ(controls[2].get(), window->track);
  EXPECT_EQ(controls[3].get(), window->knob);

  const Canvas& track = *window->track;
  EXPECT_EQ(track.Backdrop(), window->trackLook);
  EXPECT_EQ(track.Widget()->parentWidget(), window->described->Widget()->parentWidget());
  EXPECT_EQ(track.Left(), 100);
  EXPECT_EQ(track.Width(), 60);
  EXPECT_EQ(track.HelpTag(), "Track");
  EXPECT_TRUE(track.Visible());
  expectDrawnControlSettings(track);

  // Inside the track, placed in window coordinates, with no backdrop of its own.
  const Canvas& knob = *window->knob;
  EXPECT_EQ(knob.Widget()->parentWidget(), track.Widget());
  EXPECT_EQ(knob.Backdrop(), nullptr);
  EXPECT_EQ(knob.Left(), 120);
  EXPECT_EQ(knob.Top(), 10);
  EXPECT_EQ(knob.Width(), 19);
  expectDrawnControlSettings(knob);
}

}  // namespace
