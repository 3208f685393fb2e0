#include "pdf/foundation/PDFNumberedObject.h"

void PDFNumberedObject::AddObjects_(PDFObjectList& objects, const std::shared_ptr<PDFDocumentInfoForPDFPage>&) {
  TakeNumberIn(objects);
}

std::string PDFNumberedObject::GetPDFCode_(int64_t byteOffset) {
  mByteOffset = byteOffset;
  return MakePDFCode();
}

int32_t PDFNumberedObject::GetObjectIndex_() { return mObjectIndex; }

int64_t PDFNumberedObject::GetByteOffset_() { return mByteOffset; }

void PDFNumberedObject::ClearReferences_() {}
