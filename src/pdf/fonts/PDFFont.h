#pragma once

#include <string>

#include "pdf/foundation/PDFObject.h"

// A font of the PDF classes as a page's resources see it: a numbered object of the write
// list, named in the resources by its PostScript name ("" until the font data is loaded).
// Whoever puts a font into a page's resources enters it into the write list as well.
class PDFFont : public PDFObject {
public:
  virtual std::string PostScriptName() = 0;
};
