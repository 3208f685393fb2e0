#include "pdf/document/PDFDocumentCatalogObject.h"

#include "framework/core/NilObjectException.h"
#include "pdf/document/PDFDocumentOutlineNode.h"
#include "pdf/document/PDFDocumentPagesObject.h"
#include "pdf/foundation/PDFUtil.h"

std::string PDFDocumentCatalogObject::MakePDFCode() {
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

void PDFDocumentCatalogObject::ClearReferences_() {
  OutlinesObject = nullptr;
  PagesObject = nullptr;
}
