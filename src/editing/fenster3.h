#pragma once

#include <cstdint>
#include <memory>

#include "framework/gui/Canvas.h"
#include "framework/gui/TextField.h"
#include "framework/gui/Window.h"
#include "framework/media/Picture.h"

// The caption window: a one-line text field over the preview of the picture under edit.
// Every change of the text is the caption of picture `wo` at once; when the mouse leaves
// the window the page is rendered again with it and the window closes. It opens in the tool
// window's place and stays hidden until then. There is one, reached through instance().
class fenster3 : public fw::Window {
public:
  // The open caption window, built (hidden) when there is none.
  static fenster3& instance();

  // The preview: the main window's fbild itself.
  std::shared_ptr<fw::Picture> bild;

  fw::Canvas& Canvas1() const { return *mCanvas1; }
  fw::TextField& edit1() const { return *mEdit1; }

  void Canvas1_Paint(fw::Canvas& c, fw::Graphics& g);
  void edit1_TextChange(fw::TextField& field);
  void Event_MouseExit() override;
  void Event_Activate() override;
  // The field takes the stored caption of picture `wo` and the keyboard focus.
  void ed_hin();

protected:
  void Layout() override;
  void CreateControls() override;
  void CreateControls0_();

private:
  fw::Canvas* mCanvas1 = nullptr;
  fw::TextField* mEdit1 = nullptr;
};
