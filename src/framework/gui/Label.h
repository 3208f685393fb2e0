#pragma once

#include <cstdint>
#include <string>

#include "framework/gui/Control.h"
#include "framework/media/Color.h"

class QLabel;
class QWidget;

namespace fw {

// Text shown in a window, top aligned. A carriage return or line feed starts a new line; a
// multi-line label also wraps words that pass its right edge.
//
// Not transparent, a label paints the window's own background under its text (the back
// colour, then the backdrop at the label's place), covering whatever the window's Paint
// drew there; transparent, everything under it shows through.
class Label : public Control {
public:
  static constexpr int32_t kAlignLeft = 0;
  static constexpr int32_t kAlignCenter = 1;
  static constexpr int32_t kAlignRight = 2;

  // Created as a hidden child of the window's surface, 100 x 20 at (0, 0), one line, left
  // aligned, not selectable and not transparent.
  Label(Window& owner, std::string name);
  ~Label() override;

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

  // UTF-8, kept byte for byte.
  const std::string& Text() const { return mText; }
  void Text(const std::string& text);
  // The font family; empty or "System" is the system's font. A family the system lacks
  // falls back to the nearest one it has.
  const std::string& TextFont() const { return mTextFont; }
  void TextFont(const std::string& family);
  // In pixels; 0 is the system font's size.
  int32_t TextSize() const { return mTextSize; }
  void TextSize(int32_t pixels);
  Color TextColor() const { return mTextColor; }
  void TextColor(Color color);
  // kAlignLeft, kAlignCenter or kAlignRight; other values align left.
  int32_t Alignment() const { return mAlignment; }
  void Alignment(int32_t alignment);
  bool Multiline() const;
  void Multiline(bool on);
  bool Selectable() const;
  void Selectable(bool on);
  bool Transparent() const { return mTransparent; }
  void Transparent(bool on);

  // The Qt widget, for tests.
  QWidget* Widget() const;

private:
  void applyFont();

  QLabel* mWidget;  // owned by the window's surface until this label goes
  std::string mText;
  std::string mTextFont;
  int32_t mTextSize = 0;
  Color mTextColor{0, 0, 0};
  int32_t mAlignment = kAlignLeft;
  bool mTransparent = false;
};

}  // namespace fw
