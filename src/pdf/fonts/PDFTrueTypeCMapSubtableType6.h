#pragma once

#include <vector>

#include "pdf/fonts/PDFTrueTypeCMapSubtable.h"

// Format 6: one dense run of glyph indices from a first code on.
class PDFTrueTypeCMapSubtableType6 : public PDFTrueTypeCMapSubtable {
public:
  PDFTrueTypeCMapSubtableType6(const fw::MemoryBlock& data, int64_t recordOffset);

protected:
  int32_t Event_GlyphIndex(int32_t code) override;
  void Event_ParseData() override;

  // The entries that lie wholly inside the subtable; the rest of a longer count map nothing.
  std::vector<int32_t> mCharacters;
  int32_t FirstChar = 0;
};
