/*
 * Builds the catalog object's text from the page tree's object number and, when an outline is set,
 * the outline's object number.
 */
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
  // The page tree is reached through fw::Deref, so PagesObject must be set before the text is
  // built.
  text.append("/Pages " + PDFUtil::Reference(fw::Deref(PagesObject).GetObjectIndex_()) + " ");
  if (OutlinesObject) text.append("/Outlines " + PDFUtil::Reference(OutlinesObject->GetObjectIndex_()) + " ");
  text.append(">> endobj");
  text.append(PDFUtil::kLF);
  return text;
}

// Releases both references; a later MakePDFCode would then fail at the page tree.
void PDFDocumentCatalogObject::ClearReferences_() {
  OutlinesObject = nullptr;
  PagesObject = nullptr;
}
