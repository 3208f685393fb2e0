#pragma once

#include "pdf/fonts/PDFTrueTypeCMapSubtable.h"

// Format 2 (high-byte mapping through subheaders): recognised and kept, mapping nothing.
class PDFTrueTypeCMapSubtableType2 : public PDFTrueTypeCMapSubtable {
public:
  PDFTrueTypeCMapSubtableType2(const fw::MemoryBlock& data, int64_t recordOffset);
};
