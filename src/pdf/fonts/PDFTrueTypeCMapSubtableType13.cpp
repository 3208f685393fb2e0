/*
 * Marks the subtable as format 13 before the base Parse reads the record.
 */
#include "pdf/fonts/PDFTrueTypeCMapSubtableType13.h"

PDFTrueTypeCMapSubtableType13::PDFTrueTypeCMapSubtableType13(const fw::MemoryBlock& data, int64_t recordOffset) {
  Format = 13.0f;
  Parse(data, recordOffset);
}
