#include "page/ToolbarButtons.h"

#include "pictures/ProjectPictures.h"
#include "framework/gui/DesktopServices.h"
#include "help/Hilfefenster.h"
#include "page/Window1.h"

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

bool storeEmpty(const Window1& window) { return !window.ff || window.ff->Count() == 0; }

}  // namespace

void ToolbarButtons::PrintExit() { drawIcon(mWindow.drucken(), ProjectPictures::d2()); }

void ToolbarButtons::PrintUp() { mWindow.ausdruck(); }

void ToolbarButtons::PrintEnter() { drawStretched(mWindow.drucken(), ProjectPictures::d2()); }

void ToolbarButtons::PrintPaint(fw::Graphics& g) {
  g.DrawPicture(ProjectPictures::d2().get(), kIconLeft, kIconTop);
}

// The close light changes over its backdrop without a refresh: both lights cover it whole.
void ToolbarButtons::CloseEnter() {
  mWindow.aus().Graphics().DrawPicture(ProjectPictures::ledB().get(), 0, 0);
}

void ToolbarButtons::CloseExit() {
  mWindow.aus().Graphics().DrawPicture(ProjectPictures::ledA().get(), 0, 0);
}

void ToolbarButtons::CloseUp() {
  // A folder still loading would otherwise write its next picture into the discarded store.
  mWindow.StopLoading();
  mWindow.ordner_weg();
  mWindow.Hide();
  mWindow.Timer3().Mode(fw::Timer::kModeSingle);
}

void ToolbarButtons::NewUp() {
  mWindow.StopLoading();
  mWindow.ordner_weg();
  // A new, empty store at once: a picture dropped before the timer's render lands in it.
  mWindow.neuerOrdner();
  for (int32_t i = 0; i <= mWindow.z && i < static_cast<int32_t>(mWindow.t.size()); ++i)
    mWindow.t[static_cast<size_t>(i)] = "";
  // The page shows the old pictures until the timer makes a new store and renders it.
  mWindow.Timer1().Mode(fw::Timer::kModeSingle);
  mWindow.z = 0;
  mWindow.q = 0;
  mWindow.ma = 20;
  mWindow.mb = 20;
  mWindow.aw = 1;
  mWindow.ah = 1;
}

void ToolbarButtons::NewEnter() {
  fw::Canvas& canvas = mWindow.loeschen();
  canvas.Refresh(true);
  auto g = canvas.Graphics();
  drawInto(g, mWindow.blattB, kHoverPageLeft, kHoverPageTop, kHoverPageWidth, kHoverPageHeight);
  drawInto(g, ProjectPictures::lo(), 0, 0, canvas.Width(), canvas.Height());
}

void ToolbarButtons::NewExit() {
  if (storeEmpty(mWindow)) {
    mWindow.loeschen().Visible(false);
    return;
  }
  NewLook();
}

void ToolbarButtons::NewLook() {
  fw::Canvas& canvas = mWindow.loeschen();
  canvas.Refresh(true);
  auto g = canvas.Graphics();
  drawInto(g, mWindow.blattB, kPageLeft, kPageTop, kPageWidth, kPageHeight);
  g.DrawPicture(ProjectPictures::lo().get(), kIconLeft, kIconTop);
}

void ToolbarButtons::HelpExit() { drawIcon(mWindow.hilfe(), ProjectPictures::he1()); }

void ToolbarButtons::HelpUp() { Hilfefenster::instance().Show(); }

void ToolbarButtons::HelpEnter() { drawStretched(mWindow.hilfe(), ProjectPictures::he1()); }

// Drawn on every paint, so that the button shows its icon from the start and not only
// after the mouse first passed over it.
void ToolbarButtons::HelpPaint(fw::Graphics& g) {
  g.DrawPicture(ProjectPictures::he1().get(), kIconLeft, kIconTop);
}

void ToolbarButtons::LinkEnter() {
  fw::Canvas& canvas = mWindow.Canvas2();
  canvas.Refresh(true);
  canvas.Graphics().DrawPicture(ProjectPictures::t4().get(), 0, 0);
}

void ToolbarButtons::LinkExit() {
  fw::Canvas& canvas = mWindow.Canvas2();
  canvas.Refresh(true);
  canvas.Graphics().DrawPicture(ProjectPictures::t3().get(), kLinkLeft, 0);
}

void ToolbarButtons::LinkUp() { fw::DesktopServices::Current().ShowURL(kProductPage); }

void ToolbarButtons::PDFEnter() {
  fw::Canvas& canvas = mWindow.sichern();
  canvas.Refresh(true);
  auto g = canvas.Graphics();
  drawInto(g, ProjectPictures::saveicon(), 0, 0, kButtonSide, kButtonSide);
}

void ToolbarButtons::PDFExit() {
  if (storeEmpty(mWindow)) {
    mWindow.sichern().Visible(false);
    return;
  }
  drawIcon(mWindow.sichern(), ProjectPictures::saveicon());
}

void ToolbarButtons::PDFUp() {
  mWindow.vorpdf();
  mWindow.alsPdf(mWindow.pdfbild);
}

void ToolbarButtons::PDFPaint(fw::Graphics& g) {
  g.DrawPicture(ProjectPictures::saveicon().get(), kIconLeft, kIconTop);
}

void ToolbarButtons::QuitTimer() { fw::Quit(0); }
