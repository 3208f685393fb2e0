#pragma once

#include <QImage>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "framework/gui/Control.h"
#include "framework/media/Graphics.h"
#include "framework/media/Picture.h"

class QPainter;
class QWidget;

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
class Canvas : public Control {
public:
  // Created as a hidden child of the window's surface, 100 x 100 at (0, 0).
  Canvas(Window& owner, std::string name);
  ~Canvas() override;

  int32_t Left() const;
  void Left(int32_t x);
  int32_t Top() const;
  void Top(int32_t y);
  int32_t Width() const;
  void Width(int32_t width);
  int32_t Height() const;
  void Height(int32_t height);

  bool Visible() const;
  void Visible(bool visible);
  bool Enabled() const;
  void Enabled(bool enabled);
  // The tool tip shown while the mouse rests on the canvas; empty shows none.
  std::string HelpTag() const;
  void HelpTag(const std::string& text);
  // Drawn at (0, 0) at its own size under everything else; nullptr shows none.
  std::shared_ptr<Picture> Backdrop() const { return mBackdrop; }
  void Backdrop(std::shared_ptr<Picture> picture);
  bool DoubleBuffer() const { return mDoubleBuffer; }
  void DoubleBuffer(bool on) { mDoubleBuffer = on; }
  // Whether a repaint first lets the window's surface show through (True), or paints over
  // what the canvas showed before (False). Double buffering is Qt's anyway; the setting is
  // kept for the design.
  bool EraseBackground() const { return mEraseBackground; }
  void EraseBackground(bool on);
  bool AcceptFocus() const;
  void AcceptFocus(bool on);
  bool AcceptTabs() const { return mAcceptTabs; }
  void AcceptTabs(bool on) { mAcceptTabs = on; }

  // Drawing straight onto the canvas, outside Paint. The Graphics draws at the canvas's
  // size of the moment it was taken.
  fw::Graphics Graphics();
  // Repaints: backdrop, then Paint. With erasing, what was drawn through Graphics() goes.
  void Refresh(bool eraseBackground = true);

  // What the canvas shows now, rendered as on screen (backdrop, Paint, layer).
  QImage Grab();
  // The Qt widget, for tests that drive it with real events.
  QWidget* Widget() const;

  std::function<void(Canvas&, fw::Graphics&)> Paint;
  std::function<bool(Canvas&, int32_t x, int32_t y)> MouseDown;
  std::function<void(Canvas&, int32_t x, int32_t y)> MouseDrag;
  std::function<void(Canvas&, int32_t x, int32_t y)> MouseUp;
  std::function<void(Canvas&, int32_t x, int32_t y)> MouseMove;
  std::function<void(Canvas&)> MouseEnter;
  std::function<void(Canvas&)> MouseExit;

private:
  friend class CanvasWidget;

  void paintContent(QPainter& painter);
  void fitLayer();

  CanvasWidget* mWidget;  // owned by the window's surface
  std::shared_ptr<Picture> mBackdrop;
  QImage mLayer;
  bool mDoubleBuffer = false;
  bool mEraseBackground = true;
  bool mAcceptTabs = false;
};

}  // namespace fw
