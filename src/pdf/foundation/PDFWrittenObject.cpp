/*
 * Stores the offset each text is made for, which GetByteOffset_ then answers.
 */
#include "pdf/foundation/PDFWrittenObject.h"

std::string PDFWrittenObject::GetPDFCode_(int64_t byteOffset) {
  mByteOffset = byteOffset;
  return MakePDFCode();
}

int64_t PDFWrittenObject::GetByteOffset_() { return mByteOffset; }

void PDFWrittenObject::ClearReferences_() {}
