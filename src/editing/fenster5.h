#pragma once

#include <cstdint>
#include <memory>

#include "editing/CropGeometry.h"
#include "framework/gui/Canvas.h"
#include "framework/gui/Window.h"
#include "framework/media/Picture.h"

// The crop window: the picture under edit, darkened, with the crop rectangle in plain
// brightness, five handles that move and size the rectangle, a preview button (`gut`) and
// a back button (`und`). Leaving the window cuts the rectangle out of the stored picture,
// saves it over the stored one, renders the page anew and closes the window.
class fenster5 : public fw::Window {
public:
  // The open crop window, built (and shown at once, as it is made visible) when there is none.
  static fenster5& instance();

  // The darkened and the plain copy of the preview, of one size; set by the tool window
  // right after the window is made.
  std::shared_ptr<fw::Picture> bild;
  std::shared_ptr<fw::Picture> bild1;

  // The controls.
  fw::Canvas& Canvas1() const { return *mCanvas1; }
  fw::Canvas& ve() const { return *mVe; }
  fw::Canvas& cpl() const { return *mCpl; }
  fw::Canvas& cpo() const { return *mCpo; }
  fw::Canvas& cpr() const { return *mCpr; }
  fw::Canvas& cpu() const { return *mCpu; }
  fw::Canvas& und() const { return *mUnd; }
  fw::Canvas& gut() const { return *mGut; }

  void Canvas1_Paint(fw::Canvas& c, fw::Graphics& g);
  void ve_MouseEnter(fw::Canvas& c);
  void ve_MouseExit(fw::Canvas& c);
  bool ve_MouseDown(fw::Canvas& c, int32_t x, int32_t y);
  void ve_MouseDrag(fw::Canvas& c, int32_t x, int32_t y);
  void ve_Paint(fw::Canvas& c, fw::Graphics& g);
  void ve_MouseUp(fw::Canvas& c, int32_t x, int32_t y);
  void cpl_MouseEnter(fw::Canvas& c);
  void cpl_MouseExit(fw::Canvas& c);
  bool cpl_MouseDown(fw::Canvas& c, int32_t x, int32_t y);
  void cpl_MouseDrag(fw::Canvas& c, int32_t x, int32_t y);
  void cpl_MouseUp(fw::Canvas& c, int32_t x, int32_t y);
  bool cpo_MouseDown(fw::Canvas& c, int32_t x, int32_t y);
  void cpo_MouseEnter(fw::Canvas& c);
  void cpo_MouseExit(fw::Canvas& c);
  void cpo_MouseDrag(fw::Canvas& c, int32_t x, int32_t y);
  void cpo_MouseUp(fw::Canvas& c, int32_t x, int32_t y);
  void cpr_MouseEnter(fw::Canvas& c);
  void cpr_MouseExit(fw::Canvas& c);
  bool cpr_MouseDown(fw::Canvas& c, int32_t x, int32_t y);
  void cpr_MouseDrag(fw::Canvas& c, int32_t x, int32_t y);
  void cpr_MouseUp(fw::Canvas& c, int32_t x, int32_t y);
  void cpu_MouseEnter(fw::Canvas& c);
  void cpu_MouseExit(fw::Canvas& c);
  void cpu_MouseDrag(fw::Canvas& c, int32_t x, int32_t y);
  bool cpu_MouseDown(fw::Canvas& c, int32_t x, int32_t y);
  void cpu_MouseUp(fw::Canvas& c, int32_t x, int32_t y);
  void und_MouseEnter(fw::Canvas& c);
  void und_MouseExit(fw::Canvas& c);
  bool und_MouseDown(fw::Canvas& c, int32_t x, int32_t y);
  void und_MouseUp(fw::Canvas& c, int32_t x, int32_t y);
  void gut_MouseEnter(fw::Canvas& c);
  void gut_MouseExit(fw::Canvas& c);
  bool gut_MouseDown(fw::Canvas& c, int32_t x, int32_t y);
  void gut_MouseUp(fw::Canvas& c, int32_t x, int32_t y);

  // The window's own events.
  void Event_Paint(fw::Graphics& g) override;
  void Event_MouseExit() override;
  void Event_MouseMove(int32_t x, int32_t y) override;
  void Event_Activate() override;

protected:
  void Layout() override;
  void CreateControls() override;
  void CreateControls0_();

  // Redraws the crop view straight onto the canvas during a drag, when the mouse has moved.
  void neu();

  // The crop rectangle in preview pixels.
  int32_t a = 0;
  int32_t b = 0;
  int32_t w = 0;
  int32_t h = 0;
  // The window's mouse position at neu's last redraw.
  int32_t mx = 0;
  int32_t my = 0;
  // 0 until the window's first MouseMove, then 99.
  int32_t q = 0;

private:
  CropGeometry::Rect rect() const { return {a, b, w, h}; }
  void rect(const CropGeometry::Rect& r);
  // W x H of the preview; nothing to measure while bild is not set.
  CropGeometry geometry() const;
  void startRectangle();
  // The centred half, when no activation or paint has set a rectangle from bild yet.
  void ensureRectangle();
  void placeHandles();
  void showHandles(bool visible);
  bool pressHandle();
  void releaseHandle();
  // The rectangle cut out of the stored picture, read anew; nullptr when the store has no
  // picture or the rectangle lies wholly off it.
  std::shared_ptr<fw::Picture> cropStored();

  bool mRectangleStarted = false;  // a rectangle was set from bild
  fw::Canvas* mCanvas1 = nullptr;
  fw::Canvas* mVe = nullptr;
  fw::Canvas* mCpl = nullptr;
  fw::Canvas* mCpo = nullptr;
  fw::Canvas* mCpr = nullptr;
  fw::Canvas* mCpu = nullptr;
  fw::Canvas* mUnd = nullptr;
  fw::Canvas* mGut = nullptr;
};
