/*
 * The caption window's behaviour: each change in the text field is written at once into the main
 * window's caption array at index `wo`, and each activation fills the field from that entry and
 * gives it the focus. Leaving the window has the main window render the page again, then closes
 * it. captionUnderEdit guards every read and write, so a `wo` outside the array touches nothing.
 */
#include "editing/fenster3.h"

#include <string>

#include "framework/gui/CanvasDesign.h"
#include "framework/gui/CanvasHandlers.h"
#include "framework/media/Graphics.h"
#include "page/Window1.h"
#include "pictures/ProjectPictures.h"

namespace {

// The caption of picture `wo` in the main window's array. `wo` is a picture of the page
// whenever this window is open; any other number has no caption to edit.
std::string* captionUnderEdit() {
  Window1& main = Window1::instance();
  // Any `wo` outside 0 to t.size() - 1, such as -1 or t.size(), gives nullptr.
  if (main.wo < 0 || static_cast<size_t>(main.wo) >= main.t.size()) return nullptr;
  return &main.t[static_cast<size_t>(main.wo)];
}

}  // namespace

fenster3& fenster3::instance() { return fw::Window::Implicit<fenster3>(); }

void fenster3::Layout() {
  Backdrop(ProjectPictures::hinter());
  Placement(kPlacementDefault);
  Width(350);
  Height(400);
  MinimumSize(64, 64);
  MaximumSize(32000, 32000);
  Frame(kFramePlainBox);
  HasBackColor(false);
  BackColor(fw::Color::RGB(255, 255, 255));
  Title("Ohne Titel");
  CloseButton(false);
  Resizeable(false);
  MaximizeButton(false);
  MinimizeButton(false);
  Visible(false);
}

void fenster3::CreateControls() { CreateControls0_(); }

void fenster3::CreateControls0_() {
  // 50 + 350 fills the 400-high window below the field.
  mCanvas1 = &NewCanvas("Canvas1", {0, 50, 350, 350});
  fw::BindHandlers(*mCanvas1, *this, {.Paint = &fenster3::Canvas1_Paint});

  mEdit1 = &NewControl<fw::TextField>("edit1");
  mEdit1->Left(5);
  mEdit1->Top(17);
  mEdit1->Width(340);
  mEdit1->Height(20);
  mEdit1->Border(true);
  mEdit1->TextColor(fw::Color::RGB(0, 0, 0));
  mEdit1->BackColor(fw::Color::RGB(255, 255, 255));
  mEdit1->TextFont("System");
  mEdit1->Text("");
  mEdit1->ReadOnly(false);
  mEdit1->LimitText(0);
  mEdit1->HelpTag("");
  mEdit1->Enabled(true);
  mEdit1->Visible(true);
  // No separate commit step: the caption changes with each keystroke.
  mEdit1->TextChange = [this](fw::TextField& field) { edit1_TextChange(field); };
}

void fenster3::Canvas1_Paint(fw::Canvas& /*c*/, fw::Graphics& g) { g.DrawPicture(bild.get(), 0, 0); }

void fenster3::edit1_TextChange(fw::TextField& field) {
  if (std::string* caption = captionUnderEdit()) *caption = field.Text();
}

void fenster3::Event_Activate() { ed_hin(); }

void fenster3::ed_hin() {
  // For a `wo` outside the array the field keeps its last text but still takes the focus.
  if (const std::string* caption = captionUnderEdit()) edit1().Text(*caption);
  edit1().SetFocus();
}

void fenster3::Event_MouseExit() {
  // The page is rendered again before the close, after every edit has reached the caption array.
  Window1::instance().zeigen();
  Close();
}
