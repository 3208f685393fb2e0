#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pdf/foundation/PDFNumberedObject.h"

class PDFPage;
class PDFResourcesDictionary;

// The root of the page tree, object 2 of every file. It lists the document's pages, a page
// as often as it stands in the document.
class PDFDocumentPagesObject : public PDFNumberedObject {
public:
  // Appends itself and takes its position as its number, at every call; then the shared
  // resources, when set and not yet numbered, so that they get a number of their own.
  void AddObjects_(PDFObjectList& objects, const std::shared_ptr<PDFDocumentInfoForPDFPage>& info) override;
  // Drops the shared resources and empties Pages.
  void ClearReferences_() override;

  std::vector<std::shared_ptr<PDFPage>> Pages;
  // Resources shared by all pages; nothing in the program sets them.
  std::shared_ptr<PDFResourcesDictionary> ResourcesDictionary;

protected:
  std::string MakePDFCode() override;
};
