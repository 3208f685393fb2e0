#include "editing/fenster5.h"

#include <optional>
#include <utility>

#include "framework/gui/CanvasDesign.h"
#include "framework/gui/CanvasHandlers.h"
#include "page/PictureStore.h"
#include "page/Window1.h"
#include "pictures/ProjectPictures.h"

namespace {

// The window's size when it is made; the tool window sets the height to fit its preview.
constexpr int32_t kDesignWidth = 350;
constexpr int32_t kDesignHeight = 412;
// The separator under the top strip, just above the preview canvas.
constexpr int32_t kSeparatorY = CropGeometry::kCanvasTop - 1;
const fw::Color kSeparatorColor = fw::Color::RGB(25, 25, 25);
const fw::Color kOutlineColor = fw::Color::RGB(0, 0, 0);

// A look drawn over the control's backdrop until the next refresh with erasing.
void drawLook(fw::Canvas& c, const std::shared_ptr<fw::Picture>& look) {
  c.Graphics().DrawPicture(look.get(), 0, 0);
}

}  // namespace

fenster5& fenster5::instance() { return fw::Window::Implicit<fenster5>(); }

void fenster5::Layout() {
  Backdrop(ProjectPictures::hinter());
  Width(kDesignWidth);
  Height(kDesignHeight);
  Frame(kFramePlainBox);
  Title("Ohne Titel");
  CloseButton(true);
  Resizeable(true);
  MinimizeButton(true);
  MaximizeButton(false);
  HasBackColor(false);
  Visible(true);
}

void fenster5::CreateControls() { CreateControls0_(); }

// The handles are made after the canvas, so they lie over it; their places are window
// coordinates, as the canvas starts at the window's left edge.
void fenster5::CreateControls0_() {
  mCanvas1 = &NewCanvas("Canvas1", {0, CropGeometry::kCanvasTop, 350, 350});
  fw::BindHandlers(*mCanvas1, *this, {.Paint = &fenster5::Canvas1_Paint});
  mVe = &NewCanvas("ve", {163, 163, 24, 24}, ProjectPictures::ver());
  fw::BindHandlers(*mVe, *this,
                   {.Paint = &fenster5::ve_Paint,
                    .MouseDown = &fenster5::ve_MouseDown,
                    .MouseDrag = &fenster5::ve_MouseDrag,
                    .MouseUp = &fenster5::ve_MouseUp,
                    .MouseEnter = &fenster5::ve_MouseEnter,
                    .MouseExit = &fenster5::ve_MouseExit});
  mCpl = &NewCanvas("cpl", {60, 76, 16, 16}, ProjectPictures::pl());
  fw::BindHandlers(*mCpl, *this,
                   {.MouseDown = &fenster5::cpl_MouseDown,
                    .MouseDrag = &fenster5::cpl_MouseDrag,
                    .MouseUp = &fenster5::cpl_MouseUp,
                    .MouseEnter = &fenster5::cpl_MouseEnter,
                    .MouseExit = &fenster5::cpl_MouseExit});
  mCpo = &NewCanvas("cpo", {88, 76, 16, 16}, ProjectPictures::po());
  fw::BindHandlers(*mCpo, *this,
                   {.MouseDown = &fenster5::cpo_MouseDown,
                    .MouseDrag = &fenster5::cpo_MouseDrag,
                    .MouseUp = &fenster5::cpo_MouseUp,
                    .MouseEnter = &fenster5::cpo_MouseEnter,
                    .MouseExit = &fenster5::cpo_MouseExit});
  mCpr = &NewCanvas("cpr", {115, 76, 16, 16}, ProjectPictures::pr());
  fw::BindHandlers(*mCpr, *this,
                   {.MouseDown = &fenster5::cpr_MouseDown,
                    .MouseDrag = &fenster5::cpr_MouseDrag,
                    .MouseUp = &fenster5::cpr_MouseUp,
                    .MouseEnter = &fenster5::cpr_MouseEnter,
                    .MouseExit = &fenster5::cpr_MouseExit});
  mCpu = &NewCanvas("cpu", {143, 76, 16, 16}, ProjectPictures::pu());
  fw::BindHandlers(*mCpu, *this,
                   {.MouseDown = &fenster5::cpu_MouseDown,
                    .MouseDrag = &fenster5::cpu_MouseDrag,
                    .MouseUp = &fenster5::cpu_MouseUp,
                    .MouseEnter = &fenster5::cpu_MouseEnter,
                    .MouseExit = &fenster5::cpu_MouseExit});

  mUnd = &NewCanvas("und", {.left = 298, .top = 18, .width = 32, .height = 32, .pushButton = true},
                    ProjectPictures::undo());
  fw::BindHandlers(*mUnd, *this,
                   {.MouseDown = &fenster5::und_MouseDown,
                    .MouseUp = &fenster5::und_MouseUp,
                    .MouseEnter = &fenster5::und_MouseEnter,
                    .MouseExit = &fenster5::und_MouseExit});
  mGut = &NewCanvas("gut", {.left = 248, .top = 18, .width = 32, .height = 32, .pushButton = true},
                    ProjectPictures::ok());
  fw::BindHandlers(*mGut, *this,
                   {.MouseDown = &fenster5::gut_MouseDown,
                    .MouseUp = &fenster5::gut_MouseUp,
                    .MouseEnter = &fenster5::gut_MouseEnter,
                    .MouseExit = &fenster5::gut_MouseExit});
}

void fenster5::rect(const CropGeometry::Rect& r) {
  a = r.a;
  b = r.b;
  w = r.w;
  h = r.h;
}

CropGeometry fenster5::geometry() const {
  return bild ? CropGeometry(bild->Width(), bild->Height()) : CropGeometry(0, 0);
}

// The window may be activated and painted before the tool window has handed over the
// pictures; the rectangle waits for them.
void fenster5::startRectangle() {
  if (!bild) return;
  rect(geometry().Initial());
  mRectangleStarted = true;
}

// The window's activation and first paint come from the event loop; a press or the
// leaving may come first, and must not work on a rectangle of nothing (a crop of one
// pixel would replace the stored picture).
void fenster5::ensureRectangle() {
  if (!mRectangleStarted) startRectangle();
}

void fenster5::placeHandles() {
  const CropGeometry::Handles places = CropGeometry::HandlesOn(rect());
  const std::pair<fw::Canvas*, CropGeometry::Place> handles[] = {
      {mCpl, places.cpl}, {mCpo, places.cpo}, {mCpr, places.cpr},
      {mCpu, places.cpu}, {mVe, places.ve}};
  for (const auto& [handle, place] : handles) {
    handle->Left(place.left);
    handle->Top(place.top);
  }
}

void fenster5::showHandles(bool visible) {
  for (fw::Canvas* handle : {mVe, mCpl, mCpr, mCpo, mCpu}) handle->Visible(visible);
}

// A handle hides all five while it is pressed; the framework still hands it the drags and
// the release of the press.
bool fenster5::pressHandle() {
  // Reaching a handle moved the mouse over the window, whether or not the window's own
  // surface saw it; a rectangle left at the centred half by a paint after this drag would
  // throw the drag away.
  q = 99;
  ensureRectangle();
  showHandles(false);
  return true;
}

// The canvas is painted anew so the handles stand on the new rectangle: they are placed
// only by its paint, and showing them does not repaint it.
void fenster5::releaseHandle() {
  showHandles(true);
  Canvas1().Refresh(true);
}

void fenster5::Event_Activate() { startRectangle(); }

void fenster5::Event_MouseMove(int32_t /*x*/, int32_t /*y*/) {
  if (q == 0) q = 99;
}

void fenster5::Event_Paint(fw::Graphics& g) {
  g.ForeColor(kSeparatorColor);
  g.PenHeight(1);
  g.DrawLine(0, kSeparatorY, Width(), kSeparatorY);
}

void fenster5::Canvas1_Paint(fw::Canvas& /*c*/, fw::Graphics& g) {
  if (q == 0) startRectangle();
  g.DrawPicture(bild.get(), 0, 0);
  g.DrawPicture(bild1.get(), a, b, w, h, a, b, w, h);
  g.ForeColor(kOutlineColor);
  g.PenHeight(1);
  g.PenWidth(1);
  g.DrawRect(a, b, w, h);
  placeHandles();
}

// Straight onto the canvas instead of a paint, and only when the mouse has moved: drag
// events come far more often than the picture can usefully change.
void fenster5::neu() {
  fw::Graphics g = Canvas1().Graphics();
  if (MouseX() == mx && MouseY() == my) return;
  g.DrawPicture(bild.get(), 0, 0);
  g.DrawPicture(bild1.get(), a, b, w, h, a, b, w, h);
  g.DrawRect(a, b, w, h);
  mx = MouseX();
  my = MouseY();
}

void fenster5::ve_MouseEnter(fw::Canvas& c) { drawLook(c, ProjectPictures::ver1()); }
void fenster5::ve_MouseExit(fw::Canvas& c) { c.Refresh(true); }
bool fenster5::ve_MouseDown(fw::Canvas& /*c*/, int32_t /*x*/, int32_t /*y*/) {
  return pressHandle();
}

void fenster5::ve_MouseDrag(fw::Canvas& /*c*/, int32_t /*x*/, int32_t /*y*/) {
  rect(geometry().DragMove(rect(), MouseX(), MouseY()));
  neu();
}

void fenster5::ve_Paint(fw::Canvas& /*c*/, fw::Graphics& /*g*/) {}
void fenster5::ve_MouseUp(fw::Canvas& /*c*/, int32_t /*x*/, int32_t /*y*/) { releaseHandle(); }

void fenster5::cpl_MouseEnter(fw::Canvas& c) { drawLook(c, ProjectPictures::pl1()); }
void fenster5::cpl_MouseExit(fw::Canvas& c) { c.Refresh(true); }
bool fenster5::cpl_MouseDown(fw::Canvas& /*c*/, int32_t /*x*/, int32_t /*y*/) {
  return pressHandle();
}

void fenster5::cpl_MouseDrag(fw::Canvas& /*c*/, int32_t /*x*/, int32_t /*y*/) {
  rect(geometry().DragLeft(rect(), MouseX()));
  neu();
}

void fenster5::cpl_MouseUp(fw::Canvas& /*c*/, int32_t /*x*/, int32_t /*y*/) { releaseHandle(); }

bool fenster5::cpo_MouseDown(fw::Canvas& /*c*/, int32_t /*x*/, int32_t /*y*/) {
  return pressHandle();
}

void fenster5::cpo_MouseEnter(fw::Canvas& c) { drawLook(c, ProjectPictures::po1()); }
void fenster5::cpo_MouseExit(fw::Canvas& c) { c.Refresh(true); }

void fenster5::cpo_MouseDrag(fw::Canvas& /*c*/, int32_t /*x*/, int32_t /*y*/) {
  rect(geometry().DragTop(rect(), MouseY()));
  neu();
}

void fenster5::cpo_MouseUp(fw::Canvas& /*c*/, int32_t /*x*/, int32_t /*y*/) { releaseHandle(); }

void fenster5::cpr_MouseEnter(fw::Canvas& c) { drawLook(c, ProjectPictures::pr1()); }
void fenster5::cpr_MouseExit(fw::Canvas& c) { c.Refresh(true); }
bool fenster5::cpr_MouseDown(fw::Canvas& /*c*/, int32_t /*x*/, int32_t /*y*/) {
  return pressHandle();
}

void fenster5::cpr_MouseDrag(fw::Canvas& /*c*/, int32_t /*x*/, int32_t /*y*/) {
  rect(geometry().DragRight(rect(), MouseX()));
  neu();
}

void fenster5::cpr_MouseUp(fw::Canvas& /*c*/, int32_t /*x*/, int32_t /*y*/) { releaseHandle(); }

void fenster5::cpu_MouseEnter(fw::Canvas& c) { drawLook(c, ProjectPictures::pu1()); }
void fenster5::cpu_MouseExit(fw::Canvas& c) { c.Refresh(true); }

void fenster5::cpu_MouseDrag(fw::Canvas& /*c*/, int32_t /*x*/, int32_t /*y*/) {
  rect(geometry().DragBottom(rect(), MouseY()));
  neu();
}

bool fenster5::cpu_MouseDown(fw::Canvas& /*c*/, int32_t /*x*/, int32_t /*y*/) {
  return pressHandle();
}

void fenster5::cpu_MouseUp(fw::Canvas& /*c*/, int32_t /*x*/, int32_t /*y*/) { releaseHandle(); }

void fenster5::und_MouseEnter(fw::Canvas& c) { drawLook(c, ProjectPictures::undo1()); }
void fenster5::und_MouseExit(fw::Canvas& c) { c.Refresh(true); }
bool fenster5::und_MouseDown(fw::Canvas& /*c*/, int32_t /*x*/, int32_t /*y*/) { return true; }

// Back from the preview to the rectangle as it was; no drag is undone.
void fenster5::und_MouseUp(fw::Canvas& /*c*/, int32_t /*x*/, int32_t /*y*/) {
  Canvas1().Refresh(true);
  showHandles(true);
}

void fenster5::gut_MouseEnter(fw::Canvas& c) { drawLook(c, ProjectPictures::ok1()); }
void fenster5::gut_MouseExit(fw::Canvas& c) { c.Refresh(true); }
bool fenster5::gut_MouseDown(fw::Canvas& /*c*/, int32_t /*x*/, int32_t /*y*/) { return true; }

// The crop as it would be saved, fitted into the canvas, without saving anything. The
// handles stay hidden, so no drag starts from the preview. Without a stored picture to
// crop, the canvas keeps the darkened picture and the rectangle.
void fenster5::gut_MouseUp(fw::Canvas& /*c*/, int32_t /*x*/, int32_t /*y*/) {
  showHandles(false);
  Canvas1().Refresh(true);
  std::shared_ptr<fw::Picture> p = cropStored();
  if (!p) return;
  std::shared_ptr<fw::Picture> r = PictureStore::Fit(p, Canvas1().Width(), Canvas1().Height());
  fw::Graphics g = Canvas1().Graphics();
  g.DrawPicture(ProjectPictures::hinter().get(), 0, 0);
  g.DrawPicture(r.get(), 0, 0);
}

// Leaving the window is the only way to apply a crop. Without a stored picture, or with a
// rectangle wholly off it, the store keeps its picture; the page is rendered and the
// window closes all the same.
void fenster5::Event_MouseExit() {
  Window1& main = Window1::instance();
  if (std::shared_ptr<fw::Picture> p = cropStored()) main.bild_sichern(p);
  main.zeigen();
  Close();
}

// Pixel for pixel: the part is copied at its own size.
std::shared_ptr<fw::Picture> fenster5::cropStored() {
  if (!bild1) return nullptr;
  ensureRectangle();
  std::shared_ptr<fw::Picture> full = Window1::instance().bild_holen();
  if (!full) return nullptr;
  const std::optional<CropGeometry::StoreCrop> part =
      CropGeometry::OnStorePicture(rect(), bild1->Width(), full->Width(), full->Height());
  if (!part) return nullptr;
  std::shared_ptr<fw::Picture> p = fw::NewPicture(part->width, part->height, 32);
  if (!p) return nullptr;
  p->Graphics().DrawPicture(full.get(), 0, 0, p->Width(), p->Height(), part->x, part->y,
                            part->width, part->height);
  return p;
}
