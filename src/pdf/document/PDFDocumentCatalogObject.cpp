#include "pdf/document/PDFDocumentCatalogObject.h"

#include "framework/core/NilObjectException.h"
#include "pdf/document/PDFDocumentOutlineNode.h"
#include "pdf/document/PDFDocumentPagesObject.h"
#include "pdf/foundation/PDFUtil.h"

int32_t PDFDocumentCatalogObject::GetObjectIndex_() { return mObjectIndex; }

void PDFDocumentCatalogObject::AddObjects_(PDFObjectList& objects, const std::shared_ptr<PDFDocumentInfoForPDFPage>&) {
  mObjectIndex = AppendTo(objects);
}

std::string PDFDocumentCatalogObject::GetPDFCode_(int64_t byteOffset) {
  mByteOffset = byteOffset;
  std::string text;
  text.append(PDFUtil::FStr(mObjectIndex, 3));
  text.append(" 0 obj << ");
  text.append("/Type /Catalog ");
  text.append("/Pages ");
  text.append(PDFUtil::FStr(fw::Deref(PagesObject).GetObjectIndex_(), 3));
  text.append(" 0 R ");
  if (OutlinesObject) {
    text.append("/Outlines ");
    text.append(PDFUtil::FStr(OutlinesObject->GetObjectIndex_(), 3));
    text.append(" 0 R ");
  }
  text.append(">> endobj");
  text.append(PDFUtil::kLF);
  return text;
}

int64_t PDFDocumentCatalogObject::GetByteOffset_() { return mByteOffset; }

void PDFDocumentCatalogObject::ClearReferences_() {
  OutlinesObject = nullptr;
  PagesObject = nullptr;
}
