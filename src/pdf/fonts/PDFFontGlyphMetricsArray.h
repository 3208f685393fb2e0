#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "pdf/foundation/PDFNumberedObject.h"

class PDFCIDFont;

// The /Widths array object of a simple TrueType font: the widths of the codes 0 to 255 in
// thousandths of an em, whole numbers. The font names its codes WinAnsiEncoding, so each
// code is taken as that character and looked up in the font's own subtable (as Unicode,
// or as its Mac OS Roman code); a code the encoding leaves undefined, or a character the
// subtable cannot hold, has the width of glyph 0.
class PDFFontGlyphMetricsArray : public PDFNumberedObject {
public:
  explicit PDFFontGlyphMetricsArray(std::shared_ptr<PDFCIDFont> cidFont);

  void ClearReferences_() override;

  // The width of a WinAnsiEncoding code.
  virtual double WidthOfCode(int32_t code);

protected:
  std::string MakePDFCode() override;

  std::shared_ptr<PDFCIDFont> mCIDFont;
};
