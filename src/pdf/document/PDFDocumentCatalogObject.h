#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "pdf/foundation/PDFNumberedObject.h"

class PDFDocumentOutlineNode;
class PDFDocumentPagesObject;

// The document catalog, the root object of the file: object 1 of every file.
class PDFDocumentCatalogObject : public PDFNumberedObject {
public:
  void ClearReferences_() override;

  std::shared_ptr<PDFDocumentPagesObject> PagesObject;
  // None when the file has no outline.
  std::shared_ptr<PDFDocumentOutlineNode> OutlinesObject;

protected:
  // The page tree must be set; the outline only when the file has one.
  std::string MakePDFCode() override;
};
