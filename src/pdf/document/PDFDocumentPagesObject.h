#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pdf/foundation/PDFObject.h"

class PDFPage;
class PDFResourcesDictionary;

// The root of the page tree, object 2 of every file. It lists the document's pages, a page
// as often as it stands in the document.
class PDFDocumentPagesObject : public PDFObject {
public:
  int32_t GetObjectIndex_() override;
  // Appends itself and takes its position as its number, at every call; then the shared
  // resources, when set and not yet numbered, so that they get a number of their own.
  void AddObjects_(PDFObjectList& objects, const std::shared_ptr<PDFDocumentInfoForPDFPage>& info) override;
  std::string GetPDFCode_(int64_t byteOffset) override;
  int64_t GetByteOffset_() override;
  // Drops the shared resources and empties Pages.
  void ClearReferences_() override;

  std::vector<std::shared_ptr<PDFPage>> Pages;
  // Resources shared by all pages; nothing in the program sets them.
  std::shared_ptr<PDFResourcesDictionary> ResourcesDictionary;

protected:
  int32_t mObjectIndex = 0;
  int64_t mByteOffset = 0;
};
