#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "framework/core/Dictionary.h"
#include "pdf/foundation/PDFNumberedObject.h"
#include "pdf/foundation/PDFPageContentObject.h"

class PDFFont;

// A page's resources: the procedure sets, the XObjects its content draws and its fonts.
// Neither the XObjects nor the fonts are entered into the write list here: the content
// objects enter their XObjects, and whoever puts a font into Fonts enters the font.
class PDFResourcesDictionary : public PDFNumberedObject {
public:
  // Empties both lists; the XObjects and fonts themselves are cleared as elements of the
  // write list.
  void ClearReferences_() override;

  // Entry i is named "/XObj" followed by i.
  PDFXObjectList XObjects;
  // Each font is named by its PostScript name; the keys are the filler's and not written.
  fw::Dictionary<std::string, std::shared_ptr<PDFFont>> Fonts;

protected:
  // A none XObject or font raises fw::NilObjectException.
  std::string MakePDFCode() override;
};
