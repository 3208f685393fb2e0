#pragma once

#include <cstdint>
#include <memory>

#include "framework/gui/Canvas.h"
#include "framework/gui/Window.h"
#include "framework/media/Picture.h"

class Window1;

// The tool window: a row of drawn buttons over the preview of the picture under edit. It
// opens over the main window when a picture on the page is clicked; a button acts on its
// release (delete, turn right, turn left) or hands the picture on to the next editing
// window (caption, colour, crop), and the window closes itself when the mouse leaves it,
// after the page was rendered again. There is one, reached through instance().
//
// This window and each window it hands on to open where the pointer is, right after a click
// (ShowAfterClick): a double-click's second press or a press at once after it acts on none
// of their buttons.
class fenster2 : public fw::Window {
public:
  // Where the window lies relative to the main window it opens over.
  static constexpr int32_t kEdgeOverlap = 5;
  static constexpr int32_t kLeftSideLimit = 200;
  static constexpr int32_t kTopInset = 75;
  // The normal looks' thumbnail fits into this square.
  static constexpr int32_t kNormalThumbnailSide = 36;

  // The open tool window, built (and shown) when there is none.
  static fenster2& instance();

  // The release on a picture of the page (the main window's hook): the store picture in
  // main.fbild fitted into the preview, handed to the editing windows as their `bild`, and
  // this window placed against the main window's left or right edge at the cell's height
  // and shown. Answers whether it is shown; a picture that fits to nothing opens nothing.
  static bool OpenFor(Window1& main);

  // The pictures. `bild` is the main window's fbild itself;
  // `bild2` and `bild3` are its fits into 48 x 48 and 36 x 36, the hover and normal looks'
  // thumbnails. icok1 to icok3, icok5 and icok6 are never set.
  std::shared_ptr<fw::Picture> bild;
  std::shared_ptr<fw::Picture> bild2;
  std::shared_ptr<fw::Picture> icok1;
  std::shared_ptr<fw::Picture> icok2;
  std::shared_ptr<fw::Picture> icok3;
  std::shared_ptr<fw::Picture> icok4;
  std::shared_ptr<fw::Picture> icok5;
  std::shared_ptr<fw::Picture> icok6;
  std::shared_ptr<fw::Picture> bild3;

  // The controls.
  fw::Canvas& Canvas1() const { return *mCanvas1; }
  fw::Canvas& knopf1() const { return *mKnopf1; }
  fw::Canvas& knopf2() const { return *mKnopf2; }
  fw::Canvas& knopf3() const { return *mKnopf3; }
  fw::Canvas& knopf4() const { return *mKnopf4; }
  fw::Canvas& knopf5() const { return *mKnopf5; }
  fw::Canvas& knopf6() const { return *mKnopf6; }

  // The buttons' handlers. Every press is taken; the action runs on the release, wherever
  // the mouse is then.
  void knopf1_MouseExit(fw::Canvas& c);
  void knopf1_MouseEnter(fw::Canvas& c);
  bool knopf1_MouseDown(fw::Canvas& c, int32_t x, int32_t y);
  void knopf1_MouseUp(fw::Canvas& c, int32_t x, int32_t y);
  void knopf2_MouseEnter(fw::Canvas& c);
  void knopf2_MouseExit(fw::Canvas& c);
  bool knopf2_MouseDown(fw::Canvas& c, int32_t x, int32_t y);
  void knopf2_MouseUp(fw::Canvas& c, int32_t x, int32_t y);
  void knopf3_MouseEnter(fw::Canvas& c);
  void knopf3_MouseExit(fw::Canvas& c);
  bool knopf3_MouseDown(fw::Canvas& c, int32_t x, int32_t y);
  void knopf3_MouseUp(fw::Canvas& c, int32_t x, int32_t y);
  void knopf4_MouseEnter(fw::Canvas& c);
  void knopf4_MouseExit(fw::Canvas& c);
  bool knopf4_MouseDown(fw::Canvas& c, int32_t x, int32_t y);
  void knopf4_MouseUp(fw::Canvas& c, int32_t x, int32_t y);
  void knopf5_MouseExit(fw::Canvas& c);
  void knopf5_MouseEnter(fw::Canvas& c);
  bool knopf5_MouseDown(fw::Canvas& c, int32_t x, int32_t y);
  void knopf5_MouseUp(fw::Canvas& c, int32_t x, int32_t y);
  void knopf6_MouseEnter(fw::Canvas& c);
  void knopf6_MouseExit(fw::Canvas& c);
  bool knopf6_MouseDown(fw::Canvas& c, int32_t x, int32_t y);
  void knopf6_MouseUp(fw::Canvas& c, int32_t x, int32_t y);

  // The window's own events.
  void Event_MouseExit() override;
  void Event_Paint(fw::Graphics& g) override;
  void Event_Activate() override;

  // p turned a quarter turn clockwise, as a new picture; nullptr for nullptr.
  std::shared_ptr<fw::Picture> drehen(const std::shared_ptr<fw::Picture>& p);

protected:
  void Layout() override;
  void CreateControls() override;
  void CreateControls0_();

private:
  // The look of a thumbnail button (knopf1, 2, 3, 5) from the thumbnail: the button is
  // cleared and the thumbnail, turned as the button wants, drawn centred with the
  // button's icon over it. Without a thumbnail the button keeps what it shows.
  void drawLook(fw::Canvas& button, const std::shared_ptr<fw::Picture>& thumbnail);
  // The normal look, unless the button shows it or its hover look already.
  void showNormalLook(fw::Canvas& button);
  std::shared_ptr<fw::Picture>& shownThumbnail(fw::Canvas& button);
  void showPreview();
  fw::Canvas& newButton(const char* name, int32_t left, int32_t top, bool shown);

  fw::Canvas* mCanvas1 = nullptr;
  fw::Canvas* mKnopf1 = nullptr;
  fw::Canvas* mKnopf2 = nullptr;
  fw::Canvas* mKnopf3 = nullptr;
  fw::Canvas* mKnopf4 = nullptr;
  fw::Canvas* mKnopf5 = nullptr;
  fw::Canvas* mKnopf6 = nullptr;
  // What each thumbnail button and the preview show now. Drawing onto a control asks for
  // its repaint, and a repaint of these see-through controls repaints the window under
  // them: Paint draws a look only where another one shows, so paints do not chase each
  // other.
  std::shared_ptr<fw::Picture> mShown1, mShown2, mShown3, mShown5, mShownPreview;
};
