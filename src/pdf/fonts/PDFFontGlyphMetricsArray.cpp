/*
 * Writes the font's widths array as one numbered PDF object of 256 entries, one per code 0 to 255.
 * Each code is mapped through WinAnsiEncoding to a character, converted to Mac OS Roman when the
 * default subtable is a Macintosh one, and measured by the CID font.
 */
#include "pdf/fonts/PDFFontGlyphMetricsArray.h"

#include <optional>

#include "framework/core/AutoBusyCursor.h"
#include "framework/core/NilObjectException.h"
#include "pdf/fonts/PDFCIDFont.h"
#include "pdf/fonts/PDFTrueTypeCMapSubtable.h"
#include "pdf/fonts/PDFUtilFonts.h"
#include "pdf/foundation/PDFUtil.h"
#include "pdf/foundation/StringBuffer.h"

namespace {

constexpr int32_t kCodeCount = 256;

}  // namespace

PDFFontGlyphMetricsArray::PDFFontGlyphMetricsArray(std::shared_ptr<PDFCIDFont> cidFont)
    : mCIDFont(std::move(cidFont)) {}

double PDFFontGlyphMetricsArray::WidthOfCode(int32_t code) {
  PDFCIDFont& cidFont = fw::Deref(mCIDFont);
  const PDFTrueTypeCMapSubtable& subtable = fw::Deref(cidFont.DefaultEncodingTable());
  // A code with no WinAnsi character, or a character with no Mac Roman code, stays empty and gets
  // glyph 0's width.
  std::optional<int32_t> character = PDFUtil::WinAnsiToUnicode(code);
  if (character && subtable.PlatformID == PDFUtil::kPlatformMacintosh)
    character = PDFUtil::UnicodeToMacRoman(*character);
  return character ? cidFont.CharacterWidth(*character) : cidFont.GlyphWidth(0);
}

std::string PDFFontGlyphMetricsArray::MakePDFCode() {
  const fw::AutoBusyCursor::Suspension busyCursorOff;
  StringBuffer text;
  text.Append(PDFUtil::FStr(mObjectIndex, 3));
  text.Append(" 0 obj [ ");
  for (int32_t code = 0; code < kCodeCount; ++code) {
    text.Append(PDFUtil::FStr(WidthOfCode(code), 0));
    text.Append(" ");
  }
  text.Append("] endobj");
  text.Append(PDFUtil::kLF);
  return text.Operator_Convert();
}

void PDFFontGlyphMetricsArray::ClearReferences_() { mCIDFont = nullptr; }
