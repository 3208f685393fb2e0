#include "page/Window1.h"

#include "framework/gui/CanvasDesign.h"
#include "framework/gui/CanvasHandlers.h"
#include "framework/gui/DesktopServices.h"
#include "framework/media/PictureHelpers.h"
#include "page/ErrorMessage.h"
#include "page/PageGrid.h"
#include "page/PageOutput.h"
#include "page/PagePointing.h"
#include "page/PageRenderer.h"
#include "page/PictureLoader.h"
#include "page/PictureStore.h"
#include "page/StoreEditing.h"
#include "page/StoreFolderLoss.h"
#include "page/StoreMessages.h"
#include "page/ToolbarButtons.h"
#include "pictures/ProjectPictures.h"

namespace {

// The strip at the top by which the frameless window is dragged; a press on the side
// margins moves it only above this line.
constexpr int32_t kDragStripBottom = 119;
constexpr int32_t kToolbarLine = 70;
constexpr int32_t kScreenMargin = 50;
}  // namespace

Window1::Window1() = default;

Window1::~Window1() {
  // No store file decoded from now on reaches a window that is going.
  fw::PictureHelpers::WhenStoredDecoded(nullptr);
}

Window1& Window1::instance() { return fw::Window::Implicit<Window1>(); }

void Window1::Layout() {
  Backdrop(ProjectPictures::hinter());
  Width(422);
  Height(672);
  Frame(kFramePlainBox);
  Resizeable(false);
  Title("");
  HasBackColor(true);
  BackColor(fw::Color::RGB(255, 255, 255));
  Visible(true);
}

void Window1::CreateControls() {
  CreateControls0_();
  createHelpers();
}

namespace {

void applyDesign(fw::Timer& timer, int32_t mode, int32_t period) {
  timer.Period(period);
  timer.Mode(mode);
}

}  // namespace

void Window1::CreateControls0_() {
  mBlatt = &NewCanvas("blatt", {1, 71, 420, 600});
  mBlatt->DoubleBuffer(true);
  mBlatt->EraseBackground(false);
  fw::BindHandlers(*mBlatt, *this,
                   {.Paint = &Window1::blatt_Paint,
                    .MouseDown = &Window1::blatt_MouseDown,
                    .MouseUp = &Window1::blatt_MouseUp,
                    .MouseMove = &Window1::blatt_MouseMove,
                    .MouseExit = &Window1::blatt_MouseExit});

  mDrucken = &NewCanvas("drucken", {.left = 300, .top = 12, .width = 50, .height = 50,
                                    .visible = false, .helpTag = "Print", .pushButton = true});
  fw::BindHandlers(*mDrucken, *this,
                   {.Paint = &Window1::drucken_Paint,
                    .MouseDown = &Window1::drucken_MouseDown,
                    .MouseUp = &Window1::drucken_MouseUp,
                    .MouseEnter = &Window1::drucken_MouseEnter,
                    .MouseExit = &Window1::drucken_MouseExit});

  mAus = &NewCanvas("aus", {.left = 4, .top = 4, .width = 16, .height = 16, .pushButton = true},
                    ProjectPictures::ledA());
  fw::BindHandlers(*mAus, *this,
                   {.MouseDown = &Window1::aus_MouseDown,
                    .MouseUp = &Window1::aus_MouseUp,
                    .MouseEnter = &Window1::aus_MouseEnter,
                    .MouseExit = &Window1::aus_MouseExit});

  mLoeschen = &NewCanvas("loeschen", {.left = 192, .top = 12, .width = 50, .height = 50,
                                      .visible = false, .helpTag = "New", .pushButton = true});
  fw::BindHandlers(*mLoeschen, *this,
                   {.MouseDown = &Window1::loeschen_MouseDown,
                    .MouseUp = &Window1::loeschen_MouseUp,
                    .MouseEnter = &Window1::loeschen_MouseEnter,
                    .MouseExit = &Window1::loeschen_MouseExit});

  mTimer1 = &NewControl<fw::Timer>("Timer1");
  mTimer1->Action = [this](fw::Timer& timer) { Timer1_Action(timer); };
  applyDesign(*mTimer1, fw::Timer::kModeSingle, 1000);

  mTimer2 = &NewControl<fw::Timer>("Timer2");
  applyDesign(*mTimer2, fw::Timer::kModeOff, 200);

  mHilfe = &NewCanvas("hilfe", {.left = 372, .top = 12, .width = 42, .height = 50,
                                .helpTag = "Help", .pushButton = true});
  fw::BindHandlers(*mHilfe, *this,
                   {.Paint = &Window1::hilfe_Paint,
                    .MouseDown = &Window1::hilfe_MouseDown,
                    .MouseUp = &Window1::hilfe_MouseUp,
                    .MouseEnter = &Window1::hilfe_MouseEnter,
                    .MouseExit = &Window1::hilfe_MouseExit});

  mCanvas1 = &NewCanvas("Canvas1", {35, 12, 150, 30}, ProjectPictures::titel1());

  mCanvas2 = &NewCanvas("Canvas2",
                        {.left = 35, .top = 44, .width = 150, .height = 15, .pushButton = true});
  fw::BindHandlers(*mCanvas2, *this,
                   {.MouseDown = &Window1::Canvas2_MouseDown,
                    .MouseUp = &Window1::Canvas2_MouseUp,
                    .MouseEnter = &Window1::Canvas2_MouseEnter,
                    .MouseExit = &Window1::Canvas2_MouseExit});

  mSichern = &NewCanvas("sichern", {.left = 246, .top = 12, .width = 50, .height = 50,
                                    .visible = false, .helpTag = "PDF", .pushButton = true});
  fw::BindHandlers(*mSichern, *this,
                   {.Paint = &Window1::sichern_Paint,
                    .MouseDown = &Window1::sichern_MouseDown,
                    .MouseUp = &Window1::sichern_MouseUp,
                    .MouseEnter = &Window1::sichern_MouseEnter,
                    .MouseExit = &Window1::sichern_MouseExit});

  mTimer3 = &NewControl<fw::Timer>("Timer3");
  mTimer3->Action = [this](fw::Timer& timer) { Timer3_Action(timer); };
  applyDesign(*mTimer3, fw::Timer::kModeOff, 500);

  mCanvas3 = &NewCanvas("Canvas3", {5, 64, 410, 5, false});
}

void Window1::Timer1_Action(fw::Timer& /*timer*/) {
  // The store the start opened or "New" made stays the page's: its place is only looked at,
  // never opened again, so that a folder put there meanwhile is the store's loss, not its
  // new store.
  showStore();
}

void Window1::showStore() {
  if (startAnewIfLost()) return;
  rechnen();
  zeigen();
}

void Window1::blatt_Paint(fw::Canvas& /*c*/, fw::Graphics& /*g*/) {}

namespace {
Window1::ToolWindowOpener& toolWindowOpener() {
  static Window1::ToolWindowOpener opener;
  return opener;
}
}  // namespace

void Window1::SetToolWindowOpener(ToolWindowOpener opener) {
  toolWindowOpener() = std::move(opener);
}

void Window1::blatt_MouseMove(fw::Canvas& /*c*/, int32_t x, int32_t y) {
  PagePointing(*this, blatt(), PicturesShown()).Move(x, y);
}

void Window1::blatt_MouseExit(fw::Canvas& /*c*/) {
  zeigen();
  PagePointing(*this, blatt(), PicturesShown()).Leave();
}

bool Window1::blatt_MouseDown(fw::Canvas& /*c*/, int32_t x, int32_t y) {
  // A click reads the picture under it: on a lost store it would open nothing without a
  // word, so the loss is said, and the page shows what the store holds now.
  if (startAnewIfLost()) return false;
  return PagePointing(*this, blatt(), PicturesShown()).Press(x, y);
}

void Window1::blatt_MouseUp(fw::Canvas& /*c*/, int32_t /*x*/, int32_t /*y*/) {
  // A copy: the opener may install another one while it runs.
  ToolWindowOpener opener = toolWindowOpener();
  PagePointing(*this, blatt(), PicturesShown()).Release([&] { return opener && opener(*this); });
}

void Window1::Event_Open() {
  AcceptFileDrop("ALL");
  randx = 20;
  randy = 20;
  randw = 380;
  randh = 560;
  fw::DesktopServices& desktop = fw::DesktopServices::Current();
  Left(desktop.MainScreenLeft() + desktop.MainScreenWidth() - kScreenMargin - Width());
  neuerOrdner();
  // Said over the window once it shows, rather than before it.
  if (StoreUnusable()) Later([this] { sayStoreUnusable(); });
  // A store left by a run that did not end through the close button shows again, and new
  // drops follow its pictures instead of overwriting them.
  z = PictureStore::CountPictures(ff.get());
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

void Window1::createHelpers() {
  PageState& page = *this;
  PicturePlaces& drawn = *this;
  mOutput = std::make_unique<PageOutput>(page, drawn, mThreads);
  // A load notices a lost store at its saves already.
  mLoader = std::make_unique<PictureLoader>(*this, page, mThreads, Canvas3(), [this] {
    rechnen();
    zeigen();
  });
  mToolbar = std::make_unique<ToolbarButtons>(
      *this, page,
      ToolbarButtons::Controls{drucken(), aus(), loeschen(), hilfe(), Canvas2(), sichern(),
                               Timer1(), Timer3()},
      *mOutput, *mLoader);
  mRenderer = std::make_unique<PageRenderer>(page, drawn, mThreads, blatt(), *mToolbar);
  mEditing = std::make_unique<StoreEditing>(page, drucken(), loeschen());
  // A store file in another format than the store's reads as no picture until a helper has
  // decoded it, apart from the window: then it joins the store in the store's format.
  fw::PictureHelpers::WhenStoredDecoded([this] { Later([this] { storeDecoded(); }); });
}

void Window1::storeDecoded() {
  const auto decoded = fw::PictureHelpers::TakeStoredDecoded();
  // A picture not written back is shown from memory all the same, so every one is drawn.
  for (const auto& stored : decoded) PictureStore::KeepDecoded(ff.get(), stored);
  // A load shows the page at its end, and the title page shows no pictures yet.
  if (!decoded.empty() && !Loading() && PicturesShown() > 0) zeigen();
}

void Window1::UseWorkers(int32_t count) { mThreads.Use(count); }

int32_t Window1::PicturesAhead() const { return mThreads.Ahead(); }

void Window1::neuerOrdner() { ff = PictureStore::Open(&unusableStore); }

void Window1::sayStoreUnusable() {
  if (unusableStore) ErrorMessage::Say(StoreMessages::Unusable(*unusableStore));
}

bool Window1::sichernO(const std::shared_ptr<fw::Picture>& p, int32_t n) {
  return PictureStore::SaveShrunk(ff.get(), p, n);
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
  fw::WriteFault fault = fw::WriteFault::None;
  if (PictureStore::Save(ff.get(), p, wo - 1, &fault)) return;
  if (startAnewIfLost()) return;
  // The stored picture stays as it was; an edit lost without a word would look saved.
  if (fault != fw::WriteFault::None && ff) ErrorMessage::Say(StoreMessages::EditNotSaved(ff->Path(), fault));
}

bool Window1::startAnewIfLost() {
  // The edited picture belonged to the lost store: in the new one it would stand alone in
  // its place, so the page starts again from what the new store holds.
  const auto lost = StoreFolderLoss::StartAnewIfLost(*this);
  if (!lost) return false;
  ErrorMessage::Say(*lost);
  rechnen();
  zeigen();
  return true;
}

void Window1::Event_DropObject(fw::DragItem& obj, int32_t /*action*/) {
  // A drop would lose its pictures without a word. Said once the drag's source has its
  // answer, which a dialog would keep waiting.
  if (StoreUnusable()) {
    Later([this] { sayStoreUnusable(); });
    return;
  }
  mLoader->Drop(obj);
}

void Window1::laden() { mLoader->Load(); }

void Window1::bar(int32_t total, int32_t i) { mLoader->Bar(total, i); }

bool Window1::Loading() const { return mLoader->Loading(); }

void Window1::StopLoading() { mLoader->Stop(); }

void Window1::rechnen() {
  PageGrid grid = PageGrid::For(PictureStore::Count(ff.get()));
  aw = grid.Columns;
  ah = grid.Rows;
}

void Window1::zeigen() { PicturesShown(mRenderer->Render()); }

void Window1::loschzeig() { mToolbar->DrawNewButton(); }

void Window1::loesch(int32_t n) {
  mEditing->Delete(n);
  startAnewIfLost();
}

void Window1::drehen_R(int32_t n) {
  mEditing->TurnRight(n);
  startAnewIfLost();
}

void Window1::drehen_L(int32_t n) {
  mEditing->TurnLeft(n);
  startAnewIfLost();
}

void Window1::vorpdf() { mOutput->Render(); }

void Window1::ausdruck() { mOutput->Print(); }

void Window1::alsPdf(const std::shared_ptr<fw::Picture>& pic) { mOutput->SaveAsPDF(pic); }

// Every drawn button takes its press, so that its release reaches it.
bool Window1::drucken_MouseDown(fw::Canvas& /*c*/, int32_t /*x*/, int32_t /*y*/) { return true; }
bool Window1::aus_MouseDown(fw::Canvas& /*c*/, int32_t /*x*/, int32_t /*y*/) { return true; }
bool Window1::loeschen_MouseDown(fw::Canvas& /*c*/, int32_t /*x*/, int32_t /*y*/) { return true; }
bool Window1::hilfe_MouseDown(fw::Canvas& /*c*/, int32_t /*x*/, int32_t /*y*/) { return true; }
bool Window1::Canvas2_MouseDown(fw::Canvas& /*c*/, int32_t /*x*/, int32_t /*y*/) { return true; }
bool Window1::sichern_MouseDown(fw::Canvas& /*c*/, int32_t /*x*/, int32_t /*y*/) { return true; }

void Window1::drucken_MouseExit(fw::Canvas& /*c*/) { mToolbar->PrintExit(); }
void Window1::drucken_MouseUp(fw::Canvas& /*c*/, int32_t /*x*/, int32_t /*y*/) {
  // The output reads the store: a lost one would print empty cells without a word.
  if (startAnewIfLost()) return;
  mToolbar->PrintUp();
}
void Window1::drucken_MouseEnter(fw::Canvas& /*c*/) { mToolbar->PrintEnter(); }
void Window1::drucken_Paint(fw::Canvas& /*c*/, fw::Graphics& g) {
  mToolbar->PrintPaint(g);
}
void Window1::aus_MouseEnter(fw::Canvas& /*c*/) { mToolbar->CloseEnter(); }
void Window1::aus_MouseExit(fw::Canvas& /*c*/) { mToolbar->CloseExit(); }
void Window1::aus_MouseUp(fw::Canvas& /*c*/, int32_t /*x*/, int32_t /*y*/) {
  mToolbar->CloseUp();
}
void Window1::loeschen_MouseUp(fw::Canvas& /*c*/, int32_t /*x*/, int32_t /*y*/) {
  mToolbar->NewUp();
  // The old page's places would otherwise stand in for pictures of the new store that no
  // render has placed yet.
  static_cast<PicturePlaces&>(*this) = PicturePlaces{};
}
void Window1::loeschen_MouseEnter(fw::Canvas& /*c*/) { mToolbar->NewEnter(); }
void Window1::loeschen_MouseExit(fw::Canvas& /*c*/) { mToolbar->NewExit(); }
void Window1::hilfe_MouseExit(fw::Canvas& /*c*/) { mToolbar->HelpExit(); }
void Window1::hilfe_MouseUp(fw::Canvas& /*c*/, int32_t /*x*/, int32_t /*y*/) {
  mToolbar->HelpUp();
}
void Window1::hilfe_MouseEnter(fw::Canvas& /*c*/) { mToolbar->HelpEnter(); }
void Window1::hilfe_Paint(fw::Canvas& /*c*/, fw::Graphics& g) { mToolbar->HelpPaint(g); }
void Window1::Canvas2_MouseEnter(fw::Canvas& /*c*/) { mToolbar->LinkEnter(); }
void Window1::Canvas2_MouseExit(fw::Canvas& /*c*/) { mToolbar->LinkExit(); }
void Window1::Canvas2_MouseUp(fw::Canvas& /*c*/, int32_t /*x*/, int32_t /*y*/) {
  mToolbar->LinkUp();
}
void Window1::sichern_MouseEnter(fw::Canvas& /*c*/) { mToolbar->PDFEnter(); }
void Window1::sichern_MouseExit(fw::Canvas& /*c*/) { mToolbar->PDFExit(); }
void Window1::sichern_MouseUp(fw::Canvas& /*c*/, int32_t /*x*/, int32_t /*y*/) {
  // As printing: a lost store is said instead of a PDF of empty cells.
  if (startAnewIfLost()) return;
  mToolbar->PDFUp();
}
void Window1::sichern_Paint(fw::Canvas& /*c*/, fw::Graphics& g) {
  mToolbar->PDFPaint(g);
}
void Window1::Timer3_Action(fw::Timer& /*timer*/) { mToolbar->QuitTimer(); }
