/*
 * Marks the subtable as format 14 before the base Parse reads the record.
 */
#include "pdf/fonts/PDFTrueTypeCMapSubtableType14.h"

PDFTrueTypeCMapSubtableType14::PDFTrueTypeCMapSubtableType14(const fw::MemoryBlock& data, int64_t recordOffset) {
  Format = 14.0f;
  Parse(data, recordOffset);
}
