#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "framework/gui/TextControl.h"

class QAbstractButton;

namespace fw {

// A push button drawn flat: filled with its back colour (the style's button colour when it
// has none), the caption centred in its text colour. Action comes on a click: a press and
// a release inside the button.
class BevelButton : public TextControl {
public:
  // Created as a hidden child of the window's surface, 100 x 20 at (0, 0), not taking
  // the keyboard focus.
  BevelButton(Window& owner, std::string name);
  ~BevelButton() override;

  // UTF-8, kept byte for byte.
  const std::string& Caption() const { return mCaption; }
  void Caption(const std::string& text);
  // The font's size stays the system's.
  using TextControl::TextFont, TextControl::TextColor, TextControl::BackColor,
      TextControl::HasBackColor;

  std::function<void(BevelButton&)> Action;

private:
  // The button paints itself from its colours.
  void applyColors() override;

  QAbstractButton* mButtonWidget;  // Widget(), as a button
  std::string mCaption;
};

}  // namespace fw
