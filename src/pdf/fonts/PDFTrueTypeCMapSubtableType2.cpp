/*
 * Marks the subtable as format 2 before the base Parse reads the record.
 */
#include "pdf/fonts/PDFTrueTypeCMapSubtableType2.h"

PDFTrueTypeCMapSubtableType2::PDFTrueTypeCMapSubtableType2(const fw::MemoryBlock& data, int64_t recordOffset) {
  Format = 2.0f;
  Parse(data, recordOffset);
}
