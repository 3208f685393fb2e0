/*
 * Builds the trailer from the cross-reference table's count and byte offset and the object numbers
 * of the catalog and information dictionary. All three references are read through fw::Deref. The
 * table's text must already have been built and its offset recorded.
 */
#include "pdf/document/PDFDocumentFooter.h"

#include "framework/core/NilObjectException.h"
#include "pdf/document/PDFDocumentCatalogObject.h"
#include "pdf/document/PDFDocumentCrossReferenceTable.h"
#include "pdf/document/PDFDocumentInfoObject.h"
#include "pdf/foundation/PDFUtil.h"

std::string PDFDocumentFooter::MakePDFCode() {
  PDFDocumentCrossReferenceTable& table = fw::Deref(XrefTable);
  std::string text;
  text.append("trailer");
  text.append(PDFUtil::kLF);
  text.append("<< ");
  text.append("/Size ");
  // /Size counts the free head entry as well, so it matches the "0 n" head line of the table.
  text.append(PDFUtil::FStr(table.GetDocumentObjectCount() + 1.0, 3));
  text.append(" ");
  text.append("/Root " + PDFUtil::Reference(fw::Deref(DocumentCatalogObject).GetObjectIndex_()) + " ");
  text.append("/Info " + PDFUtil::Reference(fw::Deref(DocumentInfoObject).GetObjectIndex_()) + " ");
  text.append(">>");
  text.append(PDFUtil::kLF);
  text.append("startxref");
  text.append(PDFUtil::kLF);
  // A double holds every offset below 2^53 exactly; only the entries are limited to ten digits.
  text.append(PDFUtil::FStr(static_cast<double>(table.GetByteOffset_()), 3));
  text.append(PDFUtil::kLF);
  text.append("%%EOF");
  return text;
}

// Releases the three references; the footer's text cannot be built again after this.
void PDFDocumentFooter::ClearReferences_() {
  DocumentCatalogObject = nullptr;
  DocumentInfoObject = nullptr;
  XrefTable = nullptr;
}
