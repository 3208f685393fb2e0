#include "pdf/foundation/PDFUnnumberedObject.h"

void PDFUnnumberedObject::AddObjects_(PDFObjectList& objects, const std::shared_ptr<PDFDocumentInfoForPDFPage>&) {
  AppendTo(objects);
}

std::string PDFUnnumberedObject::GetPDFCode_(int64_t byteOffset) {
  mByteOffset = byteOffset;
  return MakePDFCode();
}

int32_t PDFUnnumberedObject::GetObjectIndex_() { return -1; }

int64_t PDFUnnumberedObject::GetByteOffset_() { return mByteOffset; }

void PDFUnnumberedObject::ClearReferences_() {}
