#pragma once

#include "pdf/fonts/PDFTrueTypeCMapSubtable.h"

// Format 14 (Unicode variation sequences, beside a font's format-4 table in most current
// fonts): recognised and kept, mapping nothing.
class PDFTrueTypeCMapSubtableType14 : public PDFTrueTypeCMapSubtable {
public:
  PDFTrueTypeCMapSubtableType14(const fw::MemoryBlock& data, int64_t recordOffset);
};
