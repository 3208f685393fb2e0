/*
 * Reads a format 6 subtable's first code and its run of glyph indices, then maps a code by its
 * distance from the first code.
 */
#include "pdf/fonts/PDFTrueTypeCMapSubtableType6.h"

#include "framework/core/AutoBusyCursor.h"

PDFTrueTypeCMapSubtableType6::PDFTrueTypeCMapSubtableType6(const fw::MemoryBlock& data, int64_t recordOffset) {
  Format = 6.0f;
  Parse(data, recordOffset);
}

void PDFTrueTypeCMapSubtableType6::Event_ParseData() {
  fw::AutoBusyCursor::Suspension busyCursorOff;
  FirstChar = RawU16(6);
  const int32_t count = RawU16(8);
  mCharacters.clear();
  // Stops at the header's count or at the first entry that would reach past the subtable's end.
  for (int32_t i = 0; i < count && RawFits(10 + 2 * int64_t{i}, 2); ++i)
    mCharacters.push_back(RawU16(10 + 2 * int64_t{i}));
}

int32_t PDFTrueTypeCMapSubtableType6::Event_GlyphIndex(int32_t code) {
  // Worked in 64 bits; codes below FirstChar give a negative k and map to 0.
  const int64_t k = int64_t{code} - FirstChar;
  if (k < 0 || k >= static_cast<int64_t>(mCharacters.size())) return 0;
  return mCharacters[static_cast<size_t>(k)];
}
