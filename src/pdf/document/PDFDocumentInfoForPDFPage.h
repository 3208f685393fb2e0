#pragma once

#include <memory>

#include "pdf/foundation/PDFObject.h"

class PDFResourcesDictionary;

// What the writer hands to every page while it builds the write list; one per write.
// Every other element of the list is given none in its place.
class PDFDocumentInfoForPDFPage {
public:
  // Resources shared by all pages; none, so that every page makes its own.
  std::shared_ptr<PDFResourcesDictionary> ResourcesObject;
  // The page tree root of this write, every page's /Parent: a page refers to it by its
  // number alone.
  std::shared_ptr<PDFObject> PagesObject;
  bool EmbedFonts = false;
  // Nothing reads it: streams are written uncompressed.
  bool Compress = false;
};
