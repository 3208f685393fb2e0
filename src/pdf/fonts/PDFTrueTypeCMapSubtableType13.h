#pragma once

#include "pdf/fonts/PDFTrueTypeCMapSubtable.h"

// Format 13 (many-to-one ranges, for last-resort fonts): recognised and kept, mapping nothing.
class PDFTrueTypeCMapSubtableType13 : public PDFTrueTypeCMapSubtable {
public:
  PDFTrueTypeCMapSubtableType13(const fw::MemoryBlock& data, int64_t recordOffset);
};
