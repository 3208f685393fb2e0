#pragma once

#include "pdf/fonts/PDFTrueTypeCMapSubtable.h"

// Format 8 (mixed 16- and 32-bit coverage): recognised and kept, mapping nothing.
class PDFTrueTypeCMapSubtableType8 : public PDFTrueTypeCMapSubtable {
public:
  PDFTrueTypeCMapSubtableType8(const fw::MemoryBlock& data, int64_t recordOffset);
};
