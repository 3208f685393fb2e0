/*
 * Marks the subtable as format 12 before the base Parse reads the record.
 */
#include "pdf/fonts/PDFTrueTypeCMapSubtableType12.h"

PDFTrueTypeCMapSubtableType12::PDFTrueTypeCMapSubtableType12(const fw::MemoryBlock& data, int64_t recordOffset) {
  Format = 12.0f;
  Parse(data, recordOffset);
}
