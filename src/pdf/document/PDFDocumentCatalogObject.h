#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "pdf/foundation/PDFObject.h"

class PDFDocumentOutlineNode;
class PDFDocumentPagesObject;

// The document catalog, the root object of the file: object 1 of every file.
class PDFDocumentCatalogObject : public PDFObject {
public:
  int32_t GetObjectIndex_() override;
  // Appends itself and takes its position as its number, at every call.
  void AddObjects_(PDFObjectList& objects, const std::shared_ptr<PDFDocumentInfoForPDFPage>& info) override;
  // The page tree must be set; the outline only when the file has one.
  std::string GetPDFCode_(int64_t byteOffset) override;
  int64_t GetByteOffset_() override;
  void ClearReferences_() override;

  std::shared_ptr<PDFDocumentPagesObject> PagesObject;
  // None when the file has no outline.
  std::shared_ptr<PDFDocumentOutlineNode> OutlinesObject;

protected:
  int32_t mObjectIndex = 0;
  int64_t mByteOffset = 0;
};
