/*
 * Keeps a text control's font and colour settings and pushes each change to the widget. A font
 * setter stores the value through changeFont, which rebuilds the widget's font. A colour setter
 * goes through changeColors, which calls the subclass's applyColors.
 */
#include "framework/gui/TextControl.h"

#include <QApplication>
#include <QWidget>

namespace fw {

namespace {
constexpr const char* kSystemFont = "System";
}  // namespace

template <class Setting>
void TextControl::changeFont(Setting& setting, const Setting& value) {
  setting = value;
  applyFont();
}

template <class Setting>
void TextControl::changeColors(Setting& setting, const Setting& value) {
  setting = value;
  applyColors();
}

void TextControl::TextFont(const std::string& family) { changeFont(mTextFont, family); }
void TextControl::TextSize(int32_t pixels) { changeFont(mTextSize, pixels); }
void TextControl::TextColor(Color color) { changeColors(mTextColor, color); }
void TextControl::BackColor(Color color) { changeColors(mBackColor, color); }
void TextControl::HasBackColor(bool on) { changeColors(mHasBackColor, on); }

void TextControl::applyFont() {
  // Starting from the application's font keeps the system's family and size wherever a setting is
  // left unset, for example TextSize 0.
  QFont font = QApplication::font();
  if (!mTextFont.empty() && mTextFont != kSystemFont)
    font.setFamily(QString::fromStdString(mTextFont));
  if (mTextSize > 0) font.setPixelSize(mTextSize);
  Widget()->setFont(font);
}

}  // namespace fw
