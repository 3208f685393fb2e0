#pragma once

#include <string>

#include "pdf/foundation/PDFNumberedObject.h"

// A font as a page's resources know it: a numbered object of the file that its resources
// refer to by number and name by its PostScript name. The fonts themselves stand above.
class PDFResourceFont : public PDFNumberedObject {
public:
  virtual std::string PostScriptName() = 0;
};
