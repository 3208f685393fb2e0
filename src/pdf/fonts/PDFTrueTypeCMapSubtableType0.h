#pragma once

#include <vector>

#include "pdf/fonts/PDFTrueTypeCMapSubtable.h"

// Format 0: one glyph byte for each of the codes 0 to 255.
class PDFTrueTypeCMapSubtableType0 : public PDFTrueTypeCMapSubtable {
public:
  PDFTrueTypeCMapSubtableType0(const fw::MemoryBlock& data, int64_t recordOffset);

  // 256 entries once parsed; bytes missing from a short subtable are glyph 0.
  std::vector<int32_t> Characters;

protected:
  int32_t Event_GlyphIndex(int32_t code) override;
  void Event_ParseData() override;
};
