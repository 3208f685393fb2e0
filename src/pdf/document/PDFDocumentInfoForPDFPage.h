#pragma once

#include <memory>

class PDFDocumentPagesObject;
class PDFResourcesDictionary;

// What the writer hands to every page while it builds the write list; one per write.
// Every other element of the list is given none in its place.
class PDFDocumentInfoForPDFPage {
public:
  // Resources shared by all pages; none, so that every page makes its own.
  std::shared_ptr<PDFResourcesDictionary> ResourcesObject;
  // The page tree root of this write, every page's /Parent.
  std::shared_ptr<PDFDocumentPagesObject> PagesObject;
  bool EmbedFonts = false;
  // Nothing reads it: streams are written uncompressed.
  bool Compress = false;
};
