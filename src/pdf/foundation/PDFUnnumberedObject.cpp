/*
 * Adds the element to the write list as it is, with -1 for its index.
 */
#include "pdf/foundation/PDFUnnumberedObject.h"

void PDFUnnumberedObject::AddObjects_(PDFObjectList& objects, const std::shared_ptr<PDFDocumentInfoForPDFPage>&) {
  AppendTo(objects);
}

int32_t PDFUnnumberedObject::GetObjectIndex_() { return -1; }
