#include "editing/fenster4.h"

#include <algorithm>

#include "pictures/ProjectPictures.h"
#include "editing/ControlLook.h"
#include "editing/ImagePlayEffectsLibrary.h"
#include "framework/gui/CanvasDesign.h"
#include "framework/gui/CanvasHandlers.h"
#include "framework/media/CopyOfPicture.h"
#include "framework/media/Color.h"
#include "page/Window1.h"

namespace {

// The preview starts under this many pixels of sliders; the separator is the row above it.
constexpr int32_t kPreviewTop = 100;
// A knob's left edge stays this far left of the pointer.
constexpr int32_t kPointerInKnob = 10;
// How far a knob's left edge goes past its track's left edge at the right stop, from the
// track's width (the knob is 19 wide; it stops one pixel short of the track's end).
constexpr int32_t kTrackEndInset = 20;
// The amount is 0 with the knob's left edge this far inside its track.
constexpr int32_t kZeroOffset = 46;
constexpr int32_t kLeftColumnKnob = 82;
constexpr int32_t kRightColumnKnob = 233;
const fw::Color kSeparator = fw::Color::RGB(25, 25, 25);

// Draws `source` into `target` at (0, 0), where both are there.
void drawInto(const std::shared_ptr<fw::Picture>& target,
              const std::shared_ptr<fw::Picture>& source) {
  if (target) target->Graphics().DrawPicture(source.get(), 0, 0);
}

// A knob's hover look lies over its backdrop until a refresh with erasing takes it away.
void drawHoverLook(fw::Canvas& knob) {
  knob.Graphics().DrawPicture(ProjectPictures::ledC1().get(), 0, 0);
}

}  // namespace

fenster4::Canvas2Control::Canvas2Control(fw::Window& owner, std::string name, int32_t index)
    : fw::Canvas(owner, std::move(name)), mIndex(index) {}

fenster4& fenster4::instance() { return fw::Window::Implicit<fenster4>(); }

fenster4::Canvas2Control* fenster4::Canvas2(int32_t index) const {
  if (index < 0 || index > 3) return nullptr;
  return mCanvas2[index];
}

void fenster4::Layout() {
  Backdrop(ProjectPictures::hinter());
  Width(350);
  Height(450);
  Frame(kFramePlainBox);
  CloseButton(false);
  MinimizeButton(false);
  MaximizeButton(false);
  Resizeable(false);
  HasBackColor(false);
  Title("Ohne Titel");
  Visible(false);
}

void fenster4::CreateControls() { CreateControls0_(); }

void fenster4::CreateControls0_() {
  mCanvas1 = &NewCanvas("Canvas1", {0, kPreviewTop, 350, 350});
  mCanvas1->LockLeft(true);
  mCanvas1->LockTop(true);
  mCanvas1->LockRight(true);
  mCanvas1->LockBottom(true);
  fw::BindHandlers(*mCanvas1, *this, {.Paint = &fenster4::Canvas1_Paint});

  auto track = [this](const char* name, const fw::CanvasDesign& design) {
    return &NewCanvas(name, design, ProjectPictures::regler1());
  };
  // Knobs lie inside their tracks; their places are given in window coordinates as well.
  auto knob = [this](const char* name, fw::Canvas& onTrack, const fw::CanvasDesign& design) {
    return &NewCanvas(name, design, ProjectPictures::ledC(), &onTrack);
  };

  mC1 = track("c1", {36, 21, 110, 20});
  mLed1 = knob("led1", *mC1, {kLeftColumnKnob, 21, 19, 20});
  fw::BindHandlers(*mLed1, *this,
                   {.MouseDown = &fenster4::led1_MouseDown,
                    .MouseDrag = &fenster4::led1_MouseDrag,
                    .MouseUp = &fenster4::led1_MouseUp,
                    .MouseEnter = &fenster4::led1_MouseEnter,
                    .MouseExit = &fenster4::led1_MouseExit});
  mC3 = track("c3", {187, 21, 110, 20});
  mLed3 = knob("led3", *mC3, {kRightColumnKnob, 21, 19, 20});
  fw::BindHandlers(*mLed3, *this,
                   {.MouseDown = &fenster4::led3_MouseDown,
                    .MouseDrag = &fenster4::led3_MouseDrag,
                    .MouseUp = &fenster4::led3_MouseUp,
                    .MouseEnter = &fenster4::led3_MouseEnter,
                    .MouseExit = &fenster4::led3_MouseExit});
  mC2 = track("c2", {36, 61, 110, 20});
  mLed2 = knob("led2", *mC2, {kLeftColumnKnob, 61, 19, 20});
  fw::BindHandlers(*mLed2, *this,
                   {.MouseDown = &fenster4::led2_MouseDown,
                    .MouseDrag = &fenster4::led2_MouseDrag,
                    .MouseUp = &fenster4::led2_MouseUp,
                    .MouseEnter = &fenster4::led2_MouseEnter,
                    .MouseExit = &fenster4::led2_MouseExit});
  mC4 = track("c4", {187, 61, 110, 20});
  mLed4 = knob("led4", *mC4, {kRightColumnKnob, 61, 19, 20});
  fw::BindHandlers(*mLed4, *this,
                   {.MouseDown = &fenster4::led4_MouseDown,
                    .MouseDrag = &fenster4::led4_MouseDrag,
                    .MouseUp = &fenster4::led4_MouseUp,
                    .MouseEnter = &fenster4::led4_MouseEnter,
                    .MouseExit = &fenster4::led4_MouseExit});

  const std::shared_ptr<fw::Picture> icons[4] = {ProjectPictures::ein1(), ProjectPictures::ein2(),
                                                 ProjectPictures::ein3(), ProjectPictures::ein4()};
  const fw::CanvasDesign iconPlaces[4] = {
      {16, 23, 17, 17}, {16, 63, 17, 17}, {167, 22, 17, 17}, {167, 63, 17, 17}};
  for (int32_t index = 0; index < 4; ++index) {
    auto& icon = NewControl<Canvas2Control>("Canvas2", index);
    icon.Backdrop(icons[index]);
    iconPlaces[index].ApplyTo(icon);
    mCanvas2[index] = &icon;
  }

  mUnd = &NewCanvas("und", {.left = 306, .top = 48, .width = 32, .height = 32, .pushButton = true},
                    ProjectPictures::undo());
  fw::BindHandlers(*mUnd, *this,
                   {.MouseDown = &fenster4::und_MouseDown,
                    .MouseUp = &fenster4::und_MouseUp,
                    .MouseEnter = &fenster4::und_MouseEnter,
                    .MouseExit = &fenster4::und_MouseExit});

  mBrightness = {mC1, mLed1, &ac1, &xc1, ImagePlayEffectsLibrary::Brightness};
  mContrast = {mC2, mLed2, &ac2, &xc2, [](const std::shared_ptr<fw::Picture>& p, int32_t amount) {
                 ImagePlayEffectsLibrary::Contrast(p, amount, 0);
               }};
  mSaturation = {mC3, mLed3, &ac3, &xc3, ImagePlayEffectsLibrary::Saturation};
  mHue = {mC4, mLed4, &ac4, &xc4, ImagePlayEffectsLibrary::Hue};
}

void fenster4::Canvas1_Paint(fw::Canvas& /*c*/, fw::Graphics& g) {
  g.DrawPicture(bild.get(), 0, 0);
}

bool fenster4::knobDown(Slider& slider, int32_t x) {
  *slider.pressX = x;
  return true;
}

// One drag step: the working copy starts again from the preview, the knob follows the
// pointer within its track, and the slider's effect at the knob's amount is drawn straight
// onto the preview canvas.
void fenster4::knobDrag(Slider& slider, int32_t x) {
  if (x == *slider.pressX) return;
  drawInto(bild1, bild);
  const fw::Canvas& track = *slider.track;
  const int32_t left = std::min(track.Left() + track.Width() - kTrackEndInset,
                                std::max(track.Left(), MouseX() - kPointerInKnob));
  slider.knob->Left(left);
  *slider.amount = left - track.Left() - kZeroOffset;
  slider.effect(bild1, *slider.amount);
  Canvas1().Graphics().DrawPicture(bild1.get(), 0, 0);
}

// The preview keeps what the drag showed; the next drag of any slider starts from it.
void fenster4::knobUp(Slider& slider) {
  drawInto(bild, bild1);
  slider.knob->Refresh(true);
}

void fenster4::led1_MouseDrag(fw::Canvas& /*c*/, int32_t x, int32_t /*y*/) {
  knobDrag(mBrightness, x);
}
bool fenster4::led1_MouseDown(fw::Canvas& /*c*/, int32_t x, int32_t /*y*/) {
  return knobDown(mBrightness, x);
}
void fenster4::led1_MouseUp(fw::Canvas& /*c*/, int32_t /*x*/, int32_t /*y*/) {
  knobUp(mBrightness);
}
void fenster4::led1_MouseEnter(fw::Canvas& c) { drawHoverLook(c); }
void fenster4::led1_MouseExit(fw::Canvas& c) { c.Refresh(true); }

void fenster4::led3_MouseUp(fw::Canvas& /*c*/, int32_t /*x*/, int32_t /*y*/) {
  knobUp(mSaturation);
}
bool fenster4::led3_MouseDown(fw::Canvas& /*c*/, int32_t x, int32_t /*y*/) {
  return knobDown(mSaturation, x);
}
void fenster4::led3_MouseDrag(fw::Canvas& /*c*/, int32_t x, int32_t /*y*/) {
  knobDrag(mSaturation, x);
}
void fenster4::led3_MouseEnter(fw::Canvas& c) { drawHoverLook(c); }
void fenster4::led3_MouseExit(fw::Canvas& c) { c.Refresh(true); }

void fenster4::led2_MouseDrag(fw::Canvas& /*c*/, int32_t x, int32_t /*y*/) {
  knobDrag(mContrast, x);
}
bool fenster4::led2_MouseDown(fw::Canvas& /*c*/, int32_t x, int32_t /*y*/) {
  return knobDown(mContrast, x);
}
void fenster4::led2_MouseUp(fw::Canvas& /*c*/, int32_t /*x*/, int32_t /*y*/) { knobUp(mContrast); }
void fenster4::led2_MouseEnter(fw::Canvas& c) { drawHoverLook(c); }
void fenster4::led2_MouseExit(fw::Canvas& c) { c.Refresh(true); }

bool fenster4::led4_MouseDown(fw::Canvas& /*c*/, int32_t x, int32_t /*y*/) {
  return knobDown(mHue, x);
}
void fenster4::led4_MouseUp(fw::Canvas& /*c*/, int32_t /*x*/, int32_t /*y*/) { knobUp(mHue); }
void fenster4::led4_MouseDrag(fw::Canvas& /*c*/, int32_t x, int32_t /*y*/) { knobDrag(mHue, x); }
void fenster4::led4_MouseEnter(fw::Canvas& c) { drawHoverLook(c); }
void fenster4::led4_MouseExit(fw::Canvas& c) { c.Refresh(true); }

// Knobs, amounts and preview go back to the state of the activation; the window stays.
void fenster4::und_MouseUp(fw::Canvas& /*c*/, int32_t /*x*/, int32_t /*y*/) {
  led1().Left(kLeftColumnKnob);
  led2().Left(kLeftColumnKnob);
  led3().Left(kRightColumnKnob);
  led4().Left(kRightColumnKnob);
  led1().Refresh(true);
  led2().Refresh(true);
  led3().Refresh(true);
  led4().Refresh(true);
  ac1 = 0;
  ac2 = 0;
  ac3 = 0;
  ac4 = 0;
  drawInto(bild, orginal);
  Canvas1().Refresh(true);
}

bool fenster4::und_MouseDown(fw::Canvas& /*c*/, int32_t /*x*/, int32_t /*y*/) { return true; }

void fenster4::und_MouseEnter(fw::Canvas& c) { ShowLook(c, ProjectPictures::undo1()); }
void fenster4::und_MouseExit(fw::Canvas& c) { ShowLook(c, ProjectPictures::undo()); }

void fenster4::Event_Paint(fw::Graphics& g) {
  g.ForeColor(kSeparator);
  g.PenHeight(1);
  g.DrawLine(0, kPreviewTop - 1, Width(), kPreviewTop - 1);
}

// Each activation takes the picture under edit afresh, with its undo and working copies.
void fenster4::Event_Activate() {
  bild = Window1::instance().fbild;
  orginal = fw::CopyOfPicture(bild);
  bild1 = fw::CopyOfPicture(bild);
}

// The commit: the four amounts, each once and in this order whatever order the sliders
// moved in, go onto a fresh load of the stored picture, which replaces the store file.
void fenster4::Event_MouseExit() {
  Window1& main = Window1::instance();
  // A store file that does not load leaves the store as it is; the page and the close follow.
  if (auto p = main.bild_holen()) {
    ImagePlayEffectsLibrary::Brightness(p, ac1);
    ImagePlayEffectsLibrary::Contrast(p, ac2, 0);
    ImagePlayEffectsLibrary::Saturation(p, ac3);
    ImagePlayEffectsLibrary::Hue(p, ac4);
    main.bild_sichern(p);
  }
  main.zeigen();
  Close();
}
