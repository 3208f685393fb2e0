#pragma once

#include "pdf/fonts/PDFTrueTypeCMapSubtable.h"

// Format 12 (segmented 32-bit coverage): recognised and kept, mapping nothing.
class PDFTrueTypeCMapSubtableType12 : public PDFTrueTypeCMapSubtable {
public:
  PDFTrueTypeCMapSubtableType12(const fw::MemoryBlock& data, int64_t recordOffset);
};
