#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "framework/gui/TextControl.h"

class QLineEdit;

namespace fw {

// A single-line text field the user types into. Its text is UTF-8 and may hold any
// character the field takes; a line break pasted into it stays part of the one line.
//
// TextChange comes after every change of the text, typed or set by the program (setting
// the text it already has changes nothing and raises nothing).
class TextField : public TextControl {
public:
  // Created as a hidden child of the window's surface, 100 x 22 at (0, 0), with a border,
  // editable, without a length limit.
  TextField(Window& owner, std::string name);
  ~TextField() override;

  std::string Text() const;
  void Text(const std::string& text);

  // Gives the field the keyboard focus (it takes the keys once its window is active).
  void SetFocus();

  bool Border() const;
  void Border(bool on);
  bool ReadOnly() const;
  void ReadOnly(bool on);
  // The most characters the field takes; 0 is no limit.
  int32_t LimitText() const { return mLimitText; }
  void LimitText(int32_t characters);
  using TextControl::TextFont, TextControl::TextSize, TextControl::TextColor,
      TextControl::BackColor;

  std::function<void(TextField&)> TextChange;

private:
  void textChanged();
  void applyColors() override;

  QLineEdit* mLineEdit;  // Widget(), as a line edit
  int32_t mLimitText = 0;
};

}  // namespace fw
