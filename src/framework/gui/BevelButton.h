#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "framework/gui/RectControl.h"
#include "framework/media/Color.h"

class QAbstractButton;

namespace fw {

// A push button drawn flat: filled with its back colour (the style's button colour when it
// has none), the caption centred in its text colour. Action comes on a click: a press and
// a release inside the button.
class BevelButton : public RectControl {
public:
  // Created as a hidden child of the window's surface, 100 x 20 at (0, 0), not taking
  // the keyboard focus.
  BevelButton(Window& owner, std::string name);
  ~BevelButton() override;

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

  std::function<void(BevelButton&)> Action;

private:
  QAbstractButton* mButtonWidget;  // Widget(), as a button
  std::string mCaption;
  std::string mTextFont;
  Color mTextColor{0, 0, 0};
  Color mBackColor{255, 255, 255};
  bool mHasBackColor = false;
};

}  // namespace fw
