#include "page/ToolbarButtons.h"

#include "framework/gui/DesktopServices.h"
#include "help/Hilfefenster.h"
#include "page/ErrorMessage.h"
#include "page/PageOutput.h"
#include "page/PictureLoader.h"
#include "page/PictureStore.h"
#include "page/StoreFolderLoss.h"
#include "page/StoreMessages.h"
#include "pictures/ProjectPictures.h"

namespace {

// Where a button's icon sits at its own size in its normal look.
constexpr int32_t kIconLeft = 5;
constexpr int32_t kIconTop = 10;
// The page thumbnail of the New button: under the stretched icon while hovered, and
// smaller, beside the icon, otherwise.
constexpr int32_t kHoverPageLeft = 7, kHoverPageTop = 0, kHoverPageWidth = 36,
                  kHoverPageHeight = 50;
constexpr int32_t kPageLeft = 12, kPageTop = 13, kPageWidth = 26, kPageHeight = 34;
// The PDF icon's hover look fills a square of the buttons' size.
constexpr int32_t kButtonSide = 50;
// The link strip's normal look leaves a margin at its left.
constexpr int32_t kLinkLeft = 10;

void drawInto(fw::Graphics& g, const std::shared_ptr<fw::Picture>& picture, int32_t x, int32_t y,
              int32_t width, int32_t height) {
  if (!picture) return;
  g.DrawPicture(picture.get(), x, y, width, height, 0, 0, picture->Width(), picture->Height());
}

// The hover look of Print, PDF and Help: the icon filling the whole button.
void drawStretched(fw::Canvas& canvas, const std::shared_ptr<fw::Picture>& icon) {
  canvas.Refresh(true);
  auto g = canvas.Graphics();
  drawInto(g, icon, 0, 0, canvas.Width(), canvas.Height());
}

void drawIcon(fw::Canvas& canvas, const std::shared_ptr<fw::Picture>& icon) {
  canvas.Refresh(true);
  auto g = canvas.Graphics();
  g.DrawPicture(icon.get(), kIconLeft, kIconTop);
}

bool storeEmpty(const PageState& page) { return !PictureStore::HasEntries(page.ff.get()); }

}  // namespace

void ToolbarButtons::PrintExit() { drawIcon(mControls.drucken, ProjectPictures::d2()); }

void ToolbarButtons::PrintUp() { mOutput.Print(); }

void ToolbarButtons::PrintEnter() { drawStretched(mControls.drucken, ProjectPictures::d2()); }

void ToolbarButtons::PrintPaint(fw::Graphics& g) {
  g.DrawPicture(ProjectPictures::d2().get(), kIconLeft, kIconTop);
}

// The close light changes over its backdrop without a refresh: both lights cover it whole.
void ToolbarButtons::CloseEnter() {
  mControls.aus.Graphics().DrawPicture(ProjectPictures::ledB().get(), 0, 0);
}

void ToolbarButtons::CloseExit() {
  mControls.aus.Graphics().DrawPicture(ProjectPictures::ledA().get(), 0, 0);
}

void ToolbarButtons::CloseUp() {
  // A folder still loading would otherwise write its next picture into the discarded store.
  mLoader.Stop();
  PictureStore::Discard(mPage.ff.get());
  // The page is gone: a render "New" set going would find the discarded store lost.
  mControls.Timer1.Mode(fw::Timer::kModeOff);
  mWindow.Hide();
  mControls.Timer3.Mode(fw::Timer::kModeSingle);
}

void ToolbarButtons::NewUp() {
  mLoader.Stop();
  if (auto lost = StoreFolderLoss::StartAnewIfLost(mPage)) {
    // Whatever stands in the lost store's place is not the store's to discard.
    ErrorMessage::Say(*lost);
  } else if (const std::shared_ptr<fw::PrivateFolder> old = mPage.ff) {
    PictureStore::Discard(old.get());
    // A new, empty store at once: a picture dropped before the timer's render lands in it.
    // It is one the program makes itself: a folder put in the old one's place is not taken.
    mPage.ff = PictureStore::MakeAnew(*old, &mPage.unusableStore);
    if (!mPage.ff && mPage.unusableStore) ErrorMessage::Say(StoreMessages::Unusable(*mPage.unusableStore));
  }
  for (int32_t i = 0; i <= mPage.z && i < static_cast<int32_t>(mPage.t.size()); ++i)
    mPage.t[static_cast<size_t>(i)] = "";
  // The page shows the old pictures until the timer renders the new store.
  mControls.Timer1.Mode(fw::Timer::kModeSingle);
  mPage.z = 0;
  mPage.q = 0;
  mPage.ma = 20;
  mPage.mb = 20;
  mPage.aw = 1;
  mPage.ah = 1;
}

void ToolbarButtons::NewEnter() {
  fw::Canvas& canvas = mControls.loeschen;
  canvas.Refresh(true);
  auto g = canvas.Graphics();
  drawInto(g, mPage.blattB, kHoverPageLeft, kHoverPageTop, kHoverPageWidth, kHoverPageHeight);
  drawInto(g, ProjectPictures::lo(), 0, 0, canvas.Width(), canvas.Height());
}

void ToolbarButtons::NewExit() {
  if (storeEmpty(mPage)) {
    mControls.loeschen.Visible(false);
    return;
  }
  NewLook();
}

void ToolbarButtons::NewLook() {
  fw::Canvas& canvas = mControls.loeschen;
  canvas.Refresh(true);
  auto g = canvas.Graphics();
  drawInto(g, mPage.blattB, kPageLeft, kPageTop, kPageWidth, kPageHeight);
  g.DrawPicture(ProjectPictures::lo().get(), kIconLeft, kIconTop);
}

void ToolbarButtons::HelpExit() { drawIcon(mControls.hilfe, ProjectPictures::he1()); }

void ToolbarButtons::HelpUp() { Hilfefenster::instance().Show(); }

void ToolbarButtons::HelpEnter() { drawStretched(mControls.hilfe, ProjectPictures::he1()); }

// Drawn on every paint, so that the button shows its icon from the start and not only
// after the mouse first passed over it.
void ToolbarButtons::HelpPaint(fw::Graphics& g) {
  g.DrawPicture(ProjectPictures::he1().get(), kIconLeft, kIconTop);
}

void ToolbarButtons::LinkEnter() {
  fw::Canvas& canvas = mControls.Canvas2;
  canvas.Refresh(true);
  canvas.Graphics().DrawPicture(ProjectPictures::t4().get(), 0, 0);
}

void ToolbarButtons::LinkExit() {
  fw::Canvas& canvas = mControls.Canvas2;
  canvas.Refresh(true);
  canvas.Graphics().DrawPicture(ProjectPictures::t3().get(), kLinkLeft, 0);
}

void ToolbarButtons::LinkUp() { fw::DesktopServices::Current().ShowURL(kProductPage); }

void ToolbarButtons::PDFEnter() {
  fw::Canvas& canvas = mControls.sichern;
  canvas.Refresh(true);
  auto g = canvas.Graphics();
  drawInto(g, ProjectPictures::saveicon(), 0, 0, kButtonSide, kButtonSide);
}

void ToolbarButtons::PDFExit() {
  if (storeEmpty(mPage)) {
    mControls.sichern.Visible(false);
    return;
  }
  drawIcon(mControls.sichern, ProjectPictures::saveicon());
}

void ToolbarButtons::PDFUp() {
  mOutput.Render();
  mOutput.SaveAsPDF(mPage.pdfbild);
}

void ToolbarButtons::PDFPaint(fw::Graphics& g) {
  g.DrawPicture(ProjectPictures::saveicon().get(), kIconLeft, kIconTop);
}

void ToolbarButtons::QuitTimer() { fw::Quit(0); }

void ToolbarButtons::ShowForPage() {
  mControls.drucken.Visible(true);
  mControls.drucken.Graphics().DrawPicture(ProjectPictures::d2().get(), kIconLeft, kIconTop);
  mControls.loeschen.Visible(true);
  mControls.sichern.Visible(true);
  mControls.sichern.Graphics().DrawPicture(ProjectPictures::saveicon().get(), kIconLeft,
                                           kIconTop);
}

void ToolbarButtons::ShowForTitle() {
  mControls.drucken.Refresh(true);
  mControls.drucken.Visible(false);
  mControls.sichern.Refresh(true);
  mControls.sichern.Visible(false);
  // Left to its own mouse exit, New would go on showing the old page's thumbnail on the
  // title page whenever the pointer had left it before the store was emptied.
  mControls.loeschen.Visible(false);
  mControls.hilfe.Graphics().DrawPicture(ProjectPictures::he1().get(), kIconLeft, kIconTop);
}

void ToolbarButtons::DrawNewButton() {
  NewLook();
  mControls.sichern.Visible(true);
  mControls.drucken.Visible(true);
  mControls.hilfe.Visible(true);
}
