/*
 * Sets format 10 and parses only the shared record and header.
 */
#include "pdf/fonts/PDFTrueTypeCMapSubtableType10.h"

PDFTrueTypeCMapSubtableType10::PDFTrueTypeCMapSubtableType10(const fw::MemoryBlock& data, int64_t recordOffset) {
  Format = 10.0f;
  Parse(data, recordOffset);
}
