#pragma once

#include "pdf/fonts/PDFTrueTypeCMapSubtable.h"

// Format 10 (trimmed 32-bit array): recognised and kept, mapping nothing.
class PDFTrueTypeCMapSubtableType10 : public PDFTrueTypeCMapSubtable {
public:
  PDFTrueTypeCMapSubtableType10(const fw::MemoryBlock& data, int64_t recordOffset);
};
