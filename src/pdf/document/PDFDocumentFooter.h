#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "pdf/foundation/PDFUnnumberedObject.h"

class PDFDocumentCatalogObject;
class PDFDocumentCrossReferenceTable;
class PDFDocumentInfoObject;

// The trailer, the last text of the file: it names the catalog and the information
// dictionary, points to the cross-reference section and ends with "%%EOF", no line end.
class PDFDocumentFooter : public PDFUnnumberedObject {
public:
  void ClearReferences_() override;

  std::shared_ptr<PDFDocumentCrossReferenceTable> XrefTable;
  std::shared_ptr<PDFDocumentInfoObject> DocumentInfoObject;
  std::shared_ptr<PDFDocumentCatalogObject> DocumentCatalogObject;

protected:
  // Must follow the table's text, whose count and offset it writes.
  std::string MakePDFCode() override;
};
