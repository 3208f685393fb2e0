#include "pdf/document/PDFDocumentPagesObject.h"

#include "framework/core/AutoBusyCursor.h"
#include "framework/core/NilObjectException.h"
#include "pdf/document/PDFPage.h"
#include "pdf/document/PDFResourcesDictionary.h"
#include "pdf/foundation/PDFUtil.h"

void PDFDocumentPagesObject::AddObjects_(PDFObjectList& objects, const std::shared_ptr<PDFDocumentInfoForPDFPage>&) {
  TakeNumberIn(objects);
  // Every page is handed these resources instead of making its own and appends none, so
  // without this they would be referred to under a number they never got.
  if (ResourcesDictionary && ResourcesDictionary->GetObjectIndex_() < 1)
    ResourcesDictionary->AddObjects_(objects, nullptr);
}

std::string PDFDocumentPagesObject::MakePDFCode() {
  const fw::AutoBusyCursor::Suspension busyCursorOff;
  std::string text;
  text.append(PDFUtil::FStr(mObjectIndex, 3));
  text.append(" 0 obj << /Type /Pages ");
  if (ResourcesDictionary)
    text.append("/Resources " + PDFUtil::Reference(ResourcesDictionary->GetObjectIndex_()) + " ");
  text.append("/Kids [ ");
  for (const auto& page : Pages) text.append(PDFUtil::Reference(fw::Deref(page).GetObjectIndex_()) + " ");
  text.append("] /Count ");
  text.append(PDFUtil::FStr(static_cast<double>(Pages.size()), 3));
  text.append(" >> endobj");
  text.append(PDFUtil::kLF);
  return text;
}

void PDFDocumentPagesObject::ClearReferences_() {
  ResourcesDictionary = nullptr;
  Pages = {};
}
