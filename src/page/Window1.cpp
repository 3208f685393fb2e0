#include "page/Window1.h"

#include "app/pictures/ProjectPictures.h"
#include "framework/gui/DesktopServices.h"
#include "page/PictureStore.h"

namespace {

// The strip at the top by which the frameless window is dragged; a press on the side
// margins moves it only above this line.
constexpr int32_t kDragStripBottom = 119;
constexpr int32_t kToolbarLine = 70;
constexpr int32_t kScreenMargin = 50;

}  // namespace

Window1::Window1()
    : t(kArrayUpperBound + 1), x(kArrayUpperBound + 1), y(kArrayUpperBound + 1),
      w(kArrayUpperBound + 1), h(kArrayUpperBound + 1), tx(kArrayUpperBound + 1),
      ty(kArrayUpperBound + 1) {}

Window1& Window1::instance() { return fw::Window::Implicit<Window1>(); }

void Window1::Layout() {
  Backdrop(ProjectPictures::hinter());
  Width(422);
  Height(672);
  Frame(kFramePlainBox);
  Title("");
  HasBackColor(true);
  BackColor(fw::Color::RGB(255, 255, 255));
  Visible(true);
}

void Window1::CreateControls() { CreateControls0_(); }

namespace {

struct CanvasDesign {
  int32_t left, top, width, height;
  bool visible;
  const char* helpTag;
};

void applyDesign(fw::Canvas& canvas, const CanvasDesign& design) {
  canvas.Left(design.left);
  canvas.Top(design.top);
  canvas.Width(design.width);
  canvas.Height(design.height);
  canvas.HelpTag(design.helpTag);
  canvas.Enabled(true);
  canvas.AcceptFocus(false);
  canvas.AcceptTabs(false);
  canvas.DoubleBuffer(false);
  canvas.EraseBackground(true);
  canvas.Visible(design.visible);
}

void applyDesign(fw::Timer& timer, int32_t mode, int32_t period) {
  timer.Period(period);
  timer.Mode(mode);
}

}  // namespace

void Window1::CreateControls0_() {
  mBlatt = &NewControl<fw::Canvas>("blatt");
  applyDesign(*mBlatt, {1, 71, 420, 600, true, ""});
  mBlatt->DoubleBuffer(true);
  mBlatt->EraseBackground(false);

  mDrucken = &NewControl<fw::Canvas>("drucken");
  applyDesign(*mDrucken, {300, 12, 50, 50, false, "Print"});

  mAus = &NewControl<fw::Canvas>("aus");
  mAus->Backdrop(ProjectPictures::ledA());
  applyDesign(*mAus, {4, 4, 16, 16, true, ""});

  mLoeschen = &NewControl<fw::Canvas>("loeschen");
  applyDesign(*mLoeschen, {192, 12, 50, 50, false, "New"});

  mTimer1 = &NewControl<fw::Timer>("Timer1");
  mTimer1->Action = [this](fw::Timer& timer) { Timer1_Action(timer); };
  applyDesign(*mTimer1, fw::Timer::kModeSingle, 1000);

  mTimer2 = &NewControl<fw::Timer>("Timer2");
  applyDesign(*mTimer2, fw::Timer::kModeOff, 200);

  mHilfe = &NewControl<fw::Canvas>("hilfe");
  applyDesign(*mHilfe, {372, 12, 42, 50, true, "Help"});

  mCanvas1 = &NewControl<fw::Canvas>("Canvas1");
  mCanvas1->Backdrop(ProjectPictures::titel1());
  applyDesign(*mCanvas1, {35, 12, 150, 30, true, ""});

  mCanvas2 = &NewControl<fw::Canvas>("Canvas2");
  applyDesign(*mCanvas2, {35, 44, 150, 15, true, ""});

  mSichern = &NewControl<fw::Canvas>("sichern");
  applyDesign(*mSichern, {246, 12, 50, 50, false, "PDF"});

  mTimer3 = &NewControl<fw::Timer>("Timer3");
  applyDesign(*mTimer3, fw::Timer::kModeOff, 500);

  mCanvas3 = &NewControl<fw::Canvas>("Canvas3");
  applyDesign(*mCanvas3, {5, 64, 410, 5, false, ""});
}

void Window1::Timer1_Action(fw::Timer& /*timer*/) { neuerOrdner(); }

void Window1::Event_Open() {
  AcceptFileDrop("ALL");
  randx = 20;
  randy = 20;
  randw = 380;
  randh = 560;
  Left(fw::DesktopServices::Current().MainScreenWidth() - kScreenMargin - Width());
  neuerOrdner();
  blattB = fw::NewPicture(randw, randh, 32);
  ma = randx;
  mb = randy;
  aw = 1;
  ah = 1;
  wo = 1;
}

bool Window1::Event_MouseDown(int32_t x, int32_t y) {
  schiebX = x;
  schiebY = y;
  return true;
}

void Window1::Event_MouseDrag(int32_t /*x*/, int32_t y) {
  if (y >= kDragStripBottom) return;
  fw::ScreenPoint mouse = fw::DesktopServices::Current().MousePosition();
  Left(mouse.X - schiebX);
  Top(mouse.Y - schiebY);
}

void Window1::Event_Close() {}

void Window1::Event_Paint(fw::Graphics& g) { g.DrawLine(0, kToolbarLine, Width(), kToolbarLine); }

void Window1::Event_Activate() {
  auto link = Canvas2().Graphics();
  link.DrawPicture(ProjectPictures::t3().get(), 10, 0);
}

void Window1::neuerOrdner() { ff = PictureStore::Open(); }

void Window1::sichernO(const std::shared_ptr<fw::Picture>& p, int32_t n) {
  PictureStore::SaveShrunk(ff.get(), p, n);
}

std::shared_ptr<fw::Picture> Window1::skalieren(const std::shared_ptr<fw::Picture>& p, int32_t w,
                                                int32_t h) {
  return PictureStore::Fit(p, w, h);
}

std::shared_ptr<fw::Picture> Window1::skalierenO(const std::shared_ptr<fw::Picture>& p, int32_t w,
                                                 int32_t h) {
  return PictureStore::FitShrinking(p, w, h);
}

void Window1::ordner_weg() { PictureStore::Discard(ff.get()); }

std::shared_ptr<fw::Picture> Window1::bild_holen() {
  return PictureStore::LoadWithRetry(ff.get(), wo - 1);
}

void Window1::bild_sichern(const std::shared_ptr<fw::Picture>& p) {
  PictureStore::Save(ff.get(), p, wo - 1);
}
