#pragma once

#include <QImage>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "framework/gui/RectControl.h"
#include "framework/media/Graphics.h"
#include "framework/media/Picture.h"

class QPainter;

namespace fw {

class CanvasWidget;

// A control that shows its backdrop and whatever its Paint handler draws, and raises the
// mouse events with positions relative to its own top left corner.
//
// Drawing through Graphics() outside Paint goes onto a layer above backdrop and Paint,
// so it shows at once and stays until a Refresh with erasing clears it.
//
// Mouse: MouseDown answers whether the control takes the press; only then do MouseDrag
// (while the button is held) and MouseUp reach it. MouseMove comes while no button is
// held. MouseEnter and MouseExit come when the pointer crosses its edge. A press on the
// canvas never reaches the window, also not when the canvas does not take it or is
// disabled (a disabled canvas hears only MouseEnter and MouseExit).
//
// A canvas hidden while it holds a press (its MouseDown answered True and the button is
// still down) still hears that press's MouseDrag and MouseUp: until the release it only
// stops showing (and hears no MouseEnter or MouseExit), since Qt would end the press of a
// hidden widget. At the release it is hidden for real, unless it was shown again.
// Every press a canvas takes ends with its MouseUp, unless a push button takes it back
// (below): a new press anywhere on the window while a canvas still holds one (Qt sends it
// to the widget under the pointer) first ends the held one.
//
// A push button acts as the desktop's own buttons do: a press slid off it and released
// elsewhere is taken back, so its MouseUp comes only for a release over it (where the
// window shows it, and while it shows). While it holds its press, MouseExit and MouseEnter
// follow the pointer off it and back on, though Qt tells a widget that holds the mouse of
// no crossing, so that a look swapped by them says whether the release will act. Its
// MouseDown and MouseDrag come as for any canvas; a press taken back ends without a
// MouseUp (with its MouseExit where the pointer's leaving was not told yet), so a push
// button's MouseDown leaves nothing for its MouseUp to undo.
class Canvas : public RectControl {
public:
  // Created as a hidden child of the window's surface, 100 x 100 at (0, 0).
  Canvas(Window& owner, std::string name);
  // The same inside another canvas of the window: it shows only within that canvas, and
  // its place is still given in the window's coordinates.
  Canvas(Window& owner, std::string name, Canvas& parent);
  ~Canvas() override;

  bool Visible() const override;
  void Visible(bool visible) override;

  // Drawn at (0, 0) at its own size under everything else; nullptr shows none.
  std::shared_ptr<Picture> Backdrop() const { return mBackdrop; }
  void Backdrop(std::shared_ptr<Picture> picture);
  bool DoubleBuffer() const { return mDoubleBuffer; }
  void DoubleBuffer(bool on) { mDoubleBuffer = on; }
  // Whether a repaint first lets the window's surface show through (True), or paints over
  // what the canvas showed before (False). Qt buffers every widget anyway; the setting is
  // kept so that a window's controls say what they were made with.
  bool EraseBackground() const { return mEraseBackground; }
  void EraseBackground(bool on);
  bool AcceptTabs() const { return mAcceptTabs; }
  void AcceptTabs(bool on) { mAcceptTabs = on; }
  bool PushButton() const { return mPushButton; }
  void PushButton(bool on) { mPushButton = on; }

  // Drawing straight onto the canvas, outside Paint. The Graphics draws at the canvas's
  // size of the moment it was taken.
  fw::Graphics Graphics();
  // Repaints: backdrop, then Paint. With erasing, what was drawn through Graphics() goes.
  void Refresh(bool eraseBackground = true);

  // What the canvas shows now, rendered as on screen (backdrop, Paint, layer).
  QImage Grab();

  std::function<void(Canvas&, fw::Graphics&)> Paint;
  std::function<bool(Canvas&, int32_t x, int32_t y)> MouseDown;
  std::function<void(Canvas&, int32_t x, int32_t y)> MouseDrag;
  std::function<void(Canvas&, int32_t x, int32_t y)> MouseUp;
  std::function<void(Canvas&, int32_t x, int32_t y)> MouseMove;
  std::function<void(Canvas&)> MouseEnter;
  std::function<void(Canvas&)> MouseExit;

protected:
  // A hidden canvas hears of its new size only once shown; the layer keeps to each size
  // set, so shrinking crops what was drawn, also while hidden.
  void Resized() override { fitLayer(); }

private:
  friend class CanvasWidget;

  void paintContent(QPainter& painter);
  void fitLayer();
  // The press it held has ended: a canvas hidden during it goes now.
  void pressEnded();

  CanvasWidget* mCanvasWidget;  // Widget(), as the canvas's own widget class
  std::shared_ptr<Picture> mBackdrop;
  QImage mLayer;
  bool mDoubleBuffer = false;
  bool mEraseBackground = true;
  bool mAcceptTabs = false;
  bool mPushButton = false;
  bool mHiddenWhilePressed = false;  // Visible(False) during a press it holds
};

}  // namespace fw
