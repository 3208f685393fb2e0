#pragma once

#include <vector>

#include "pdf/fonts/PDFTrueTypeCMapSubtable.h"

// Format 4: segments of 16-bit codes, each mapped by a delta or through the glyph index
// array. Segments are searched from the first for every code.
class PDFTrueTypeCMapSubtableType4 : public PDFTrueTypeCMapSubtable {
public:
  PDFTrueTypeCMapSubtableType4(const fw::MemoryBlock& data, int64_t recordOffset);

  // The number of codes the segments cover.
  int32_t GetGlyphCount();

  int32_t SegCountX2 = 0;
  int32_t SearchRange = 0;
  int32_t EntrySelector = 0;
  int32_t RangeShift = 0;
  // Empty when the segments the header counts do not fit in the subtable: it maps nothing.
  std::vector<int32_t> EndCode;
  int32_t ReservedPad = 0;
  std::vector<int32_t> StartCode;
  std::vector<int32_t> IDDelta;
  std::vector<int32_t> IDRangeOffset;
  std::vector<int32_t> GlyphIndexArray;

protected:
  int32_t Event_GlyphIndex(int32_t code) override;
  void Event_ParseData() override;
};
