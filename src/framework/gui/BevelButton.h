#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "framework/gui/Control.h"
#include "framework/media/Color.h"

class QAbstractButton;
class QWidget;

namespace fw {

// A push button drawn flat: filled with its back colour (the style's button colour when it
// has none), the caption centred in its text colour. Action comes on a click: a press and
// a release inside the button.
class BevelButton : public Control {
public:
  // Created as a hidden child of the window's surface, 100 x 20 at (0, 0), not taking
  // the keyboard focus.
  BevelButton(Window& owner, std::string name);
  ~BevelButton() override;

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
  bool AcceptFocus() const;
  void AcceptFocus(bool on);

  // UTF-8, kept byte for byte.
  const std::string& Caption() const { return mCaption; }
  void Caption(const std::string& text);
  // The font family; empty or "System" is the system's font. A family the system lacks
  // falls back to the nearest one it has. The size stays the system's.
  const std::string& TextFont() const { return mTextFont; }
  void TextFont(const std::string& family);
  Color TextColor() const { return mTextColor; }
  void TextColor(Color color);
  Color BackColor() const { return mBackColor; }
  void BackColor(Color color);
  bool HasBackColor() const { return mHasBackColor; }
  void HasBackColor(bool on);

  // The Qt widget, for tests that drive it with real events.
  QWidget* Widget() const;

  std::function<void(BevelButton&)> Action;

private:
  QAbstractButton* mWidget;  // owned by the window's surface until this button goes
  std::string mCaption;
  std::string mTextFont;
  Color mTextColor{0, 0, 0};
  Color mBackColor{255, 255, 255};
  bool mHasBackColor = false;
};

}  // namespace fw
