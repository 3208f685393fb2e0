/*
 * Builds the help window: Layout sets its frame, size and backdrop, and CreateControls places five
 * buttons, two picture canvases and two labels through three helpers that give each kind of
 * control one shared style. A press calls the member action bound to that button; four of the
 * actions open a web page through the desktop services, and all but the third then hide the
 * window. The window keeps only the control pointers that its accessors dereference.
 */
#include "help/Hilfefenster.h"

#include "pictures/ProjectPictures.h"
#include "framework/gui/DesktopServices.h"

namespace {

// Every button shares this left edge and the 245 x 22 size; only its top differs, e.g. tops 296
// and 323 leave 5 pixels between 22-high buttons.
constexpr int32_t kButtonLeft = 81;
constexpr int32_t kButtonWidth = 245;
constexpr int32_t kButtonHeight = 22;
constexpr const char* kFont = "Arial";
constexpr int32_t kLabelTextSize = 14;

// Carriage returns part the lines; Label1, made multiline, shows them in its 336 x 85 box.
constexpr const char* kUsage =
    "Einfach Bilder oder Ordner in das Programmfenster\r"
    "schieben. Die Bilder werden automatisch angepasst und auf der Seite aufgeteilt.\r"
    "Sie können die Seite als PDF sichern oder drucken.";

}  // namespace

Hilfefenster& Hilfefenster::instance() { return fw::Window::Implicit<Hilfefenster>(); }

void Hilfefenster::Layout() {
  Backdrop(ProjectPictures::hinter());
  Width(406);
  // The lowest button, top 367 plus 22, ends at 389, inside this height of 409.
  Height(409);
  Title("Ohne Titel");
  Frame(kFrameModal);
  Placement(kPlacementParent);
  CloseButton(true);
  MinimizeButton(true);
  MaximizeButton(false);
  Resizeable(true);
  MinimumSize(64, 64);
  MaximumSize(32000, 32000);
  HasBackColor(false);
  Visible(true);
}

void Hilfefenster::CreateControls() { CreateControls0_(); }

// Until this runs every control pointer is null, so the accessors must not be called before it.
void Hilfefenster::CreateControls0_() {
  mBevelButton1 = &newButton("BevelButton1", kButtonLeft, 199, "Video Tutorial Tessivo",
                             &Hilfefenster::BevelButton1_Action);
  mBevelButton2 = &newButton("BevelButton2", kButtonLeft, 269, "Video Tutorial Lindavo",
                             &Hilfefenster::BevelButton2_Action);
  mBevelButton3 = &newButton("BevelButton3", kButtonLeft, 296, "zu Lindavo",
                             &Hilfefenster::BevelButton3_Action);
  // Both canvases start at top 32; Canvas2 ends at 184 + 134 = 318, six pixels left of Canvas1.
  mCanvas1 = &newCanvas("Canvas1", 324, 32, 47, 47, ProjectPictures::d2());
  mCanvas2 = &newCanvas("Canvas2", 184, 32, 134, 34, ProjectPictures::titel1());
  mBevelButton4 = &newButton("BevelButton4", kButtonLeft, 323, "Programme von Tarvek",
                             &Hilfefenster::BevelButton4_Action);
  mLabel1 = &newLabel("Label1", 35, 96, 336, 85, true, fw::Label::kAlignLeft, kUsage);
  // Label2, from 235 to 255, sits in the gap between the first button, ending at 221, and the
  // second, starting at 269.
  mLabel2 = &newLabel("Label2", 44, 235, 318, 20, false, fw::Label::kAlignCenter,
                      "Für den professionellen Einsatz ist Lindavo");
  mBevelButton5 = &newButton("BevelButton5", kButtonLeft, 367, "zurück",
                             &Hilfefenster::BevelButton5_Action);
}

fw::BevelButton& Hilfefenster::newButton(const char* name, int32_t left, int32_t top,
                                         const char* caption,
                                         void (Hilfefenster::*action)(fw::BevelButton&)) {
  auto& button = NewControl<fw::BevelButton>(name);
  button.Left(left);
  button.Top(top);
  button.Width(kButtonWidth);
  button.Height(kButtonHeight);
  button.Caption(caption);
  button.TextFont(kFont);
  button.TextColor(fw::Color::RGB(255, 255, 255));
  button.BackColor(fw::Color::RGB(0, 0, 0));
  button.HasBackColor(true);
  button.AcceptFocus(false);
  button.Enabled(true);
  button.Visible(true);
  // The lambda captures this, so the action may run only while this window exists; the pressed
  // button is passed on to the member action.
  button.Action = [this, action](fw::BevelButton& pressed) { (this->*action)(pressed); };
  return button;
}

fw::Canvas& Hilfefenster::newCanvas(const char* name, int32_t left, int32_t top, int32_t width,
                                    int32_t height, std::shared_ptr<fw::Picture> backdrop) {
  auto& canvas = NewControl<fw::Canvas>(name);
  canvas.Backdrop(std::move(backdrop));
  canvas.Left(left);
  canvas.Top(top);
  canvas.Width(width);
  canvas.Height(height);
  canvas.AcceptFocus(false);
  canvas.Enabled(true);
  canvas.Visible(true);
  return canvas;
}

fw::Label& Hilfefenster::newLabel(const char* name, int32_t left, int32_t top, int32_t width,
                                  int32_t height, bool multiline, int32_t alignment,
                                  const char* text) {
  auto& label = NewControl<fw::Label>(name);
  label.TextSize(kLabelTextSize);
  label.Left(left);
  label.Top(top);
  label.Width(width);
  label.Height(height);
  label.Multiline(multiline);
  label.Alignment(alignment);
  label.Text(text);
  label.TextFont(kFont);
  label.TextColor(fw::Color::RGB(0, 0, 0));
  label.Selectable(false);
  label.Transparent(false);
  label.Visible(true);
  return label;
}

// Hiding goes through the accessor, so it always reaches the one help window.
void Hilfefenster::BevelButton1_Action(fw::BevelButton& /*button*/) {
  fw::DesktopServices::Current().ShowURL(kVideoTessivoAddress);
  Hilfefenster::instance().Hide();
}

void Hilfefenster::BevelButton2_Action(fw::BevelButton& /*button*/) {
  fw::DesktopServices::Current().ShowURL(kVideoLindavoAddress);
  Hilfefenster::instance().Hide();
}

// The sibling product's page: the help stays open beside it.
void Hilfefenster::BevelButton3_Action(fw::BevelButton& /*button*/) {
  fw::DesktopServices::Current().ShowURL(kLindavoAddress);
}

// Like the video buttons: the page opens and the window hides.
void Hilfefenster::BevelButton4_Action(fw::BevelButton& /*button*/) {
  fw::DesktopServices::Current().ShowURL(kTarvekAddress);
  Hilfefenster::instance().Hide();
}

// The back button opens nothing; it only hides the window.
void Hilfefenster::BevelButton5_Action(fw::BevelButton& /*button*/) {
  Hilfefenster::instance().Hide();
}
