#pragma once

#include <cstdint>
#include <string>

#include "framework/gui/RectControl.h"
#include "framework/media/Color.h"

namespace fw {

// A control that shows text: its font and its colours. The settings are kept here; each
// kind of control makes public the ones it has (a `using` in its public part) and shows
// the colours on its widget in its own way.
class TextControl : public RectControl {
protected:
  using RectControl::RectControl;

  // The font family; empty or "System" is the system's font. A family the system lacks
  // falls back to the nearest one it has.
  const std::string& TextFont() const { return mTextFont; }
  void TextFont(const std::string& family);
  // In pixels; 0 is the system font's size.
  int32_t TextSize() const { return mTextSize; }
  void TextSize(int32_t pixels);
  Color TextColor() const { return mTextColor; }
  void TextColor(Color color);
  Color BackColor() const { return mBackColor; }
  void BackColor(Color color);
  bool HasBackColor() const { return mHasBackColor; }
  void HasBackColor(bool on);

  // Sets the widget's font from TextFont and TextSize.
  void applyFont();
  // Shows TextColor, BackColor and HasBackColor on the widget, after any of them changed.
  virtual void applyColors() = 0;

private:
  template <class Setting>
  void changeFont(Setting& setting, const Setting& value);
  template <class Setting>
  void changeColors(Setting& setting, const Setting& value);

  std::string mTextFont;
  int32_t mTextSize = 0;
  Color mTextColor{0, 0, 0};
  Color mBackColor{255, 255, 255};
  bool mHasBackColor = false;
};

}  // namespace fw
