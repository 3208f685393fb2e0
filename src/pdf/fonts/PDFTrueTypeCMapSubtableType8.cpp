#include "pdf/fonts/PDFTrueTypeCMapSubtableType8.h"

PDFTrueTypeCMapSubtableType8::PDFTrueTypeCMapSubtableType8(const fw::MemoryBlock& data, int64_t recordOffset) {
  Format = 8.0f;
  Parse(data, recordOffset);
}
