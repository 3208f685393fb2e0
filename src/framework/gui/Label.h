#pragma once

#include <cstdint>
#include <string>

#include "framework/gui/TextControl.h"

class QLabel;

namespace fw {

// Text shown in a window, top aligned. A carriage return or line feed starts a new line; a
// multi-line label also wraps words that pass its right edge.
//
// Not transparent, a label paints the window's own background under its text (the back
// colour, then the backdrop at the label's place), covering whatever the window's Paint
// drew there; transparent, everything under it shows through.
class Label : public TextControl {
public:
  static constexpr int32_t kAlignLeft = 0;
  static constexpr int32_t kAlignCenter = 1;
  static constexpr int32_t kAlignRight = 2;

  // Created as a hidden child of the window's surface, 100 x 20 at (0, 0), one line, left
  // aligned, not selectable and not transparent.
  Label(Window& owner, std::string name);
  ~Label() override;

  // UTF-8, kept byte for byte.
  const std::string& Text() const { return mText; }
  void Text(const std::string& text);
  using TextControl::TextFont, TextControl::TextSize, TextControl::TextColor;
  // kAlignLeft, kAlignCenter or kAlignRight; other values align left.
  int32_t Alignment() const { return mAlignment; }
  void Alignment(int32_t alignment);
  bool Multiline() const;
  void Multiline(bool on);
  bool Selectable() const;
  void Selectable(bool on);
  bool Transparent() const { return mTransparent; }
  void Transparent(bool on);

private:
  void applyColors() override;

  QLabel* mLabelWidget;  // Widget(), as a label
  std::string mText;
  int32_t mAlignment = kAlignLeft;
  bool mTransparent = false;
};

}  // namespace fw
