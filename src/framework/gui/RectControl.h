#pragma once

#include <cstdint>
#include <string>

#include "framework/gui/Control.h"

class QPoint;
class QWidget;

namespace fw {

// A control with a place on its window: a child widget of the window's surface whose
// position, size, visibility and the like it answers for. The concrete control makes the
// widget; this class owns it from then on.
class RectControl : public Control {
public:
  ~RectControl() override;

  // The place in the window's coordinates, also for a control inside another control.
  int32_t Left() const;
  void Left(int32_t x);
  int32_t Top() const;
  void Top(int32_t y);
  int32_t Width() const;
  void Width(int32_t width);
  int32_t Height() const;
  void Height(int32_t height);

  virtual bool Visible() const;
  virtual void Visible(bool visible);
  bool Enabled() const;
  void Enabled(bool enabled);
  bool AcceptFocus() const;
  void AcceptFocus(bool on);
  // The tool tip shown while the mouse rests on the control; empty shows none.
  std::string HelpTag() const;
  void HelpTag(const std::string& text);

  // Which edges keep their distance to the window's edges when the window's size changes:
  // locked to both sides, the control grows with the window; locked to the right or bottom
  // only, it moves; otherwise it stays.
  bool LockLeft() const { return mLockLeft; }
  void LockLeft(bool on) { mLockLeft = on; }
  bool LockTop() const { return mLockTop; }
  void LockTop(bool on) { mLockTop = on; }
  bool LockRight() const { return mLockRight; }
  void LockRight(bool on) { mLockRight = on; }
  bool LockBottom() const { return mLockBottom; }
  void LockBottom(bool on) { mLockBottom = on; }

  // The Qt widget, for tests that drive it with real events.
  QWidget* Widget() const { return mWidget; }

protected:
  // Takes `widget` (a child of the window's surface) and hides it at (0, 0) in the
  // control's initial size until the window's layout places and shows it.
  RectControl(Window& owner, std::string name, QWidget* widget, int32_t width, int32_t height);

  // After Width or Height changed the size; for a control that keeps something at its size.
  virtual void Resized() {}

private:
  friend class Window;

  // The window's size changed by (dx, dy).
  void followWindow(int32_t dx, int32_t dy);
  // Where the widget's parent lies in the window, (0, 0) for the window's surface.
  QPoint parentOrigin() const;

  QWidget* mWidget;  // a child of the window's surface or of another control's widget
  bool mLockLeft = false;
  bool mLockTop = false;
  bool mLockRight = false;
  bool mLockBottom = false;
};

}  // namespace fw
