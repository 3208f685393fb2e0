#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "pdf/foundation/PDFObject.h"

class PDFDocumentCatalogObject;
class PDFDocumentCrossReferenceTable;
class PDFDocumentInfoObject;

// The trailer, the last text of the file: it names the catalog and the information
// dictionary, points to the cross-reference section and ends with "%%EOF", no line end.
class PDFDocumentFooter : public PDFObject {
public:
  int64_t GetByteOffset_() override;
  // Appends itself; it takes no number.
  void AddObjects_(PDFObjectList& objects, const std::shared_ptr<PDFDocumentInfoForPDFPage>& info) override;
  // Always -1.
  int32_t GetObjectIndex_() override;
  // Must follow the table's text, whose count and offset it writes.
  std::string GetPDFCode_(int64_t byteOffset) override;
  void ClearReferences_() override;

  std::shared_ptr<PDFDocumentCrossReferenceTable> XrefTable;
  std::shared_ptr<PDFDocumentInfoObject> DocumentInfoObject;
  std::shared_ptr<PDFDocumentCatalogObject> DocumentCatalogObject;

protected:
  int64_t mByteOffset = 0;
};
