#include "editing/fenster2.h"

#include <algorithm>

#include "pictures/ProjectPictures.h"
#include "editing/ControlLook.h"
#include "editing/ImagePlayEffectsLibrary.h"
#include "editing/fenster3.h"
#include "editing/fenster4.h"
#include "editing/fenster5.h"
#include "framework/core/BackgroundTasks.h"
#include "framework/core/Conv.h"
#include "framework/gui/CanvasDesign.h"
#include "framework/gui/CanvasHandlers.h"
#include "framework/media/CopyOfPicture.h"
#include "framework/media/Graphics.h"
#include "page/Window1.h"

namespace {

constexpr int32_t kButtonSide = 48;
constexpr int32_t kButtonTop = 8;
constexpr int32_t kTurnIconOffset = 8;
constexpr int32_t kCaptionIconInset = 6;
constexpr int32_t kCaptionIconSide = 36;
constexpr int32_t kSeparatorY = 61;
// How much darker the crop window shows the picture outside its rectangle.
constexpr int32_t kCropDimming = -80;
const fw::Color kSeparator = fw::Color::RGB(25, 25, 25);

// The whole of a 48 x 48 icon.
constexpr int32_t kIconSide = 48;
// How far the colour window's bottom edge may reach below the main window's.
constexpr int32_t kColourWindowBelowMain = 5;

int32_t halfOf(int32_t difference) { return fw::conv(static_cast<double>(difference) / 2.0); }

}  // namespace

fenster2& fenster2::instance() { return fw::Window::Implicit<fenster2>(); }

void fenster2::Layout() {
  Backdrop(ProjectPictures::hinter());
  Placement(kPlacementDefault);
  Width(350);
  Height(412);
  MinimumSize(64, 64);
  MaximumSize(32000, 32000);
  Frame(kFramePlainBox);
  HasBackColor(false);
  BackColor(fw::Color::RGB(0x66, 0x66, 0x66));
  Title("Ohne Titel");
  CloseButton(false);
  Resizeable(false);
  MaximizeButton(false);
  MinimizeButton(false);
  Visible(true);
}

void fenster2::CreateControls() { CreateControls0_(); }

fw::Canvas& fenster2::newButton(const char* name, int32_t left, int32_t top, bool shown) {
  return NewCanvas(name, {.left = left,
                          .top = top,
                          .width = kButtonSide,
                          .height = kButtonSide,
                          .visible = shown,
                          .enabled = shown,
                          .pushButton = true});
}

void fenster2::CreateControls0_() {
  mCanvas1 = &NewCanvas("Canvas1", {0, 62, 350, 350});

  mKnopf1 = &newButton("knopf1", 78, kButtonTop, true);
  fw::BindHandlers(*mKnopf1, *this,
                   {.MouseDown = &fenster2::knopf1_MouseDown,
                    .MouseUp = &fenster2::knopf1_MouseUp,
                    .MouseEnter = &fenster2::knopf1_MouseEnter,
                    .MouseExit = &fenster2::knopf1_MouseExit});
  mKnopf2 = &newButton("knopf2", 132, kButtonTop, true);
  fw::BindHandlers(*mKnopf2, *this,
                   {.MouseDown = &fenster2::knopf2_MouseDown,
                    .MouseUp = &fenster2::knopf2_MouseUp,
                    .MouseEnter = &fenster2::knopf2_MouseEnter,
                    .MouseExit = &fenster2::knopf2_MouseExit});
  mKnopf3 = &newButton("knopf3", 185, kButtonTop, true);
  fw::BindHandlers(*mKnopf3, *this,
                   {.MouseDown = &fenster2::knopf3_MouseDown,
                    .MouseUp = &fenster2::knopf3_MouseUp,
                    .MouseEnter = &fenster2::knopf3_MouseEnter,
                    .MouseExit = &fenster2::knopf3_MouseExit});
  mKnopf4 = &newButton("knopf4", 239, kButtonTop, true);
  fw::BindHandlers(*mKnopf4, *this,
                   {.MouseDown = &fenster2::knopf4_MouseDown,
                    .MouseUp = &fenster2::knopf4_MouseUp,
                    .MouseEnter = &fenster2::knopf4_MouseEnter,
                    .MouseExit = &fenster2::knopf4_MouseExit});
  // The colour button lies above the window's top edge, hidden and disabled.
  mKnopf5 = &newButton("knopf5", 234, -60, false);
  fw::BindHandlers(*mKnopf5, *this,
                   {.MouseDown = &fenster2::knopf5_MouseDown,
                    .MouseUp = &fenster2::knopf5_MouseUp,
                    .MouseEnter = &fenster2::knopf5_MouseEnter,
                    .MouseExit = &fenster2::knopf5_MouseExit});
  mKnopf6 = &newButton("knopf6", 293, kButtonTop, true);
  fw::BindHandlers(*mKnopf6, *this,
                   {.MouseDown = &fenster2::knopf6_MouseDown,
                    .MouseUp = &fenster2::knopf6_MouseUp,
                    .MouseEnter = &fenster2::knopf6_MouseEnter,
                    .MouseExit = &fenster2::knopf6_MouseExit});
}

bool fenster2::OpenFor(Window1& main) {
  fenster2& tool = instance();
  tool.Left(main.ma < kLeftSideLimit ? main.Left() - kEdgeOverlap
                                     : main.Left() + main.Width() - tool.Width() + kEdgeOverlap);
  auto preview = main.skalieren(main.fbild, tool.Canvas1().Width(), tool.Canvas1().Height());
  if (!preview) {
    // A picture without pixels has no preview: the window built for it goes again.
    tool.Close();
    return false;
  }
  main.fbild = preview;
  tool.Canvas1().Height(main.fbild->Height());
  tool.Height(tool.Canvas1().Top() + tool.Canvas1().Height());
  tool.bild = main.fbild;
  fenster3::instance().bild = main.fbild;
  fenster4::instance().bild = main.fbild;
  const double lowest = static_cast<double>(main.Top()) + main.Height() - tool.Height() + kEdgeOverlap;
  const double atCell = static_cast<double>(main.Top()) + main.mb;
  const double highest = static_cast<double>(main.Top()) + kTopInset;
  tool.Top(fw::conv(std::max(std::min(lowest, atCell), highest)));
  main.iconbild = main.skalieren(main.fbild, tool.knopf1().Width(), tool.knopf1().Height());
  tool.bild2 = main.iconbild;
  tool.bild3 = main.skalieren(main.fbild, kNormalThumbnailSide, kNormalThumbnailSide);
  // It opens under the pointer: the click's second half must not press a button.
  tool.ShowAfterClick();
  return true;
}

// --- Looks ---

std::shared_ptr<fw::Picture>& fenster2::shownThumbnail(fw::Canvas& button) {
  if (&button == mKnopf2) return mShown2;
  if (&button == mKnopf3) return mShown3;
  if (&button == mKnopf5) return mShown5;
  return mShown1;
}

void fenster2::drawLook(fw::Canvas& button, const std::shared_ptr<fw::Picture>& thumbnail) {
  if (!thumbnail) return;
  std::shared_ptr<fw::Picture> shown = thumbnail;
  if (&button == mKnopf2) shown = drehen(thumbnail);
  if (&button == mKnopf3) shown = drehen(drehen(drehen(thumbnail)));
  button.Refresh(true);
  shownThumbnail(button) = thumbnail;
  if (!shown) return;
  const int32_t x = halfOf(kButtonSide - shown->Width());
  const int32_t y = halfOf(kButtonSide - shown->Height());
  auto g = button.Graphics();
  g.DrawPicture(shown.get(), x, y);
  if (&button == mKnopf1) {
    g.DrawPicture(ProjectPictures::del1().get(), 0, 0);
  } else if (&button == mKnopf2) {
    g.DrawPicture(ProjectPictures::rotateR().get(), kTurnIconOffset, kTurnIconOffset);
  } else if (&button == mKnopf3) {
    g.DrawPicture(ProjectPictures::rotateL().get(), kTurnIconOffset, kTurnIconOffset);
  } else if (&button == mKnopf5) {
    g.DrawPicture(ProjectPictures::reg1().get(), x, y, shown->Width(), shown->Height(), 0, 0,
                  kIconSide, kIconSide);
  }
}

// A paint draws the normal look only on a button that shows no look of the current
// thumbnails: one the mouse is over keeps its hover look.
void fenster2::showNormalLook(fw::Canvas& button) {
  const std::shared_ptr<fw::Picture>& shown = shownThumbnail(button);
  if (bild3 && shown != bild3 && shown != bild2) drawLook(button, bild3);
}

void fenster2::showPreview() {
  const std::shared_ptr<fw::Picture>& preview = Window1::instance().fbild;
  if (preview == mShownPreview) return;
  Canvas1().Refresh(true);
  Canvas1().Graphics().DrawPicture(preview.get(), 0, 0);
  mShownPreview = preview;
}

std::shared_ptr<fw::Picture> fenster2::drehen(const std::shared_ptr<fw::Picture>& p) {
  if (!p) return nullptr;
  const int32_t width = p->Width();
  const int32_t height = p->Height();
  auto turned = fw::NewPicture(height, width, 32);
  if (!turned) return nullptr;
  const fw::RGBSurface from = p->Surface();
  fw::RGBSurface to = turned->Surface();
  for (int32_t x = width - 1; x >= 0; --x) {
    for (int32_t y = height - 1; y >= 0; --y) {
      to.Pixel(height - 1 - y, x, from.Pixel(x, y));
      fw::YieldToBackgroundTasks();
    }
    fw::YieldToBackgroundTasks();
  }
  return turned;
}

// --- The window's events ---

void fenster2::Event_Paint(fw::Graphics& g) {
  g.ForeColor(kSeparator);
  g.PenHeight(1);
  g.DrawLine(0, kSeparatorY, Width(), kSeparatorY);
  if (!bild3) return;
  showNormalLook(knopf1());
  showNormalLook(knopf2());
  showNormalLook(knopf3());
  showNormalLook(knopf5());
  showPreview();
}

void fenster2::Event_Activate() {
  icok4 = fw::NewPicture(kButtonSide, kButtonSide, 32);
  if (icok4) {
    icok4->Transparent(fw::Picture::kWhiteTransparent);
    icok4->Graphics().DrawPicture(ProjectPictures::tex().get(), kCaptionIconInset,
                                  kCaptionIconInset, kCaptionIconSide, kCaptionIconSide, 0, 0,
                                  kIconSide, kIconSide);
  }
  ShowLook(knopf4(), icok4);
  ShowLook(knopf6(), ProjectPictures::cut2());
}

void fenster2::Event_MouseExit() {
  Window1::instance().zeigen();
  Close();
}

// --- The buttons ---

void fenster2::knopf1_MouseExit(fw::Canvas& c) { drawLook(c, bild3); }
void fenster2::knopf1_MouseEnter(fw::Canvas& c) { drawLook(c, bild2); }
void fenster2::knopf2_MouseEnter(fw::Canvas& c) { drawLook(c, bild2); }
void fenster2::knopf2_MouseExit(fw::Canvas& c) { drawLook(c, bild3); }
void fenster2::knopf3_MouseEnter(fw::Canvas& c) { drawLook(c, bild2); }
void fenster2::knopf3_MouseExit(fw::Canvas& c) { drawLook(c, bild3); }
void fenster2::knopf5_MouseExit(fw::Canvas& c) { drawLook(c, bild3); }
void fenster2::knopf5_MouseEnter(fw::Canvas& c) { drawLook(c, bild2); }

void fenster2::knopf4_MouseEnter(fw::Canvas& c) { ShowLook(c, ProjectPictures::tex()); }
void fenster2::knopf4_MouseExit(fw::Canvas& c) { ShowLook(c, icok4); }
void fenster2::knopf6_MouseEnter(fw::Canvas& c) { ShowLook(c, ProjectPictures::cut1()); }
void fenster2::knopf6_MouseExit(fw::Canvas& c) { ShowLook(c, ProjectPictures::cut2()); }

// Every button takes its press, so that its release reaches it.
bool fenster2::knopf1_MouseDown(fw::Canvas& /*c*/, int32_t /*x*/, int32_t /*y*/) { return true; }
bool fenster2::knopf2_MouseDown(fw::Canvas& /*c*/, int32_t /*x*/, int32_t /*y*/) { return true; }
bool fenster2::knopf3_MouseDown(fw::Canvas& /*c*/, int32_t /*x*/, int32_t /*y*/) { return true; }
bool fenster2::knopf4_MouseDown(fw::Canvas& /*c*/, int32_t /*x*/, int32_t /*y*/) { return true; }
bool fenster2::knopf5_MouseDown(fw::Canvas& /*c*/, int32_t /*x*/, int32_t /*y*/) { return true; }
bool fenster2::knopf6_MouseDown(fw::Canvas& /*c*/, int32_t /*x*/, int32_t /*y*/) { return true; }

void fenster2::knopf1_MouseUp(fw::Canvas& /*c*/, int32_t /*x*/, int32_t /*y*/) {
  Window1& main = Window1::instance();
  main.loesch(main.wo - 1);
  main.rechnen();
  main.zeigen();
  Close();
}

// A turn keeps the number of pictures, so the grid stays.
void fenster2::knopf2_MouseUp(fw::Canvas& /*c*/, int32_t /*x*/, int32_t /*y*/) {
  Window1& main = Window1::instance();
  main.drehen_R(main.wo - 1);
  main.zeigen();
  Close();
}

void fenster2::knopf3_MouseUp(fw::Canvas& /*c*/, int32_t /*x*/, int32_t /*y*/) {
  Window1& main = Window1::instance();
  main.drehen_L(main.wo - 1);
  main.zeigen();
  Close();
}

// The caption window takes this window's place, 12 pixels shorter: its preview starts
// higher.
void fenster2::knopf4_MouseUp(fw::Canvas& /*c*/, int32_t /*x*/, int32_t /*y*/) {
  fenster3::instance().Left(Left());
  fenster3::instance().Top(Top());
  fenster3::instance().Height(fenster3::instance().Canvas1().Top() + Canvas1().Height());
  fenster3::instance().bild = bild;
  fenster3::instance().ShowAfterClick();
  Close();
}

// The crop window lies exactly over this one with the same preview area; it works on two
// copies, a darkened one and a plain one, and `bild` stays as it is.
void fenster2::knopf6_MouseUp(fw::Canvas& /*c*/, int32_t /*x*/, int32_t /*y*/) {
  if (!bild) return;
  std::shared_ptr<fw::Picture> dim = fw::CopyOfPicture(bild);
  std::shared_ptr<fw::Picture> plain = fw::CopyOfPicture(bild);
  if (!dim || !plain) return;
  ImagePlayEffectsLibrary::Brightness(dim, kCropDimming);
  fenster5::instance().bild = dim;
  fenster5::instance().bild1 = plain;
  fenster5::instance().Top(Top());
  fenster5::instance().Left(Left());
  fenster5::instance().Canvas1().Height(Canvas1().Height());
  fenster5::instance().Height(Height());
  fenster5::instance().ShowAfterClick();
  Close();
}

// The colour window takes this window's place, unless its bottom edge would then lie more
// than 5 pixels below the main window's: then it rises until it lies exactly there.
void fenster2::knopf5_MouseUp(fw::Canvas& /*c*/, int32_t /*x*/, int32_t /*y*/) {
  fenster4& colour = fenster4::instance();
  colour.Left(Left());
  colour.Height(colour.Canvas1().Top() + Canvas1().Height());
  colour.bild = bild;
  const Window1& main = Window1::instance();
  const double lowest = static_cast<double>(main.Top()) + main.Height() + kColourWindowBelowMain -
                        colour.Height();
  colour.Top(fw::conv(std::min(lowest, static_cast<double>(Top()))));
  colour.ShowAfterClick();
  Close();
}
