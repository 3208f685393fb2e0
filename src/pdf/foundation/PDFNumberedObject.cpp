/*
 * Takes an object number by appending to the write list; the page context is ignored.
 */
#include "pdf/foundation/PDFNumberedObject.h"

void PDFNumberedObject::AddObjects_(PDFObjectList& objects, const std::shared_ptr<PDFDocumentInfoForPDFPage>&) {
  TakeNumberIn(objects);
}

int32_t PDFNumberedObject::GetObjectIndex_() { return mObjectIndex; }
