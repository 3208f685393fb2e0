#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "pdf/foundation/PDFObject.h"

class PDFCIDFont;

// The /Widths array object of a simple TrueType font: the widths of the codes 0 to 255 in
// thousandths of an em, whole numbers. The font names its codes WinAnsiEncoding, so each
// code is taken as that character and looked up in the font's own subtable (as Unicode,
// or as its Mac OS Roman code); a code the encoding leaves undefined, or a character the
// subtable cannot hold, has the width of glyph 0.
class PDFFontGlyphMetricsArray : public PDFObject {
public:
  explicit PDFFontGlyphMetricsArray(std::shared_ptr<PDFCIDFont> cidFont);

  std::string GetPDFCode_(int64_t byteOffset) override;
  void AddObjects_(PDFObjectList& objects, const std::shared_ptr<PDFDocumentInfoForPDFPage>& info) override;
  int32_t GetObjectIndex_() override;
  int64_t GetByteOffset_() override;
  void ClearReferences_() override;

  // The width of a WinAnsiEncoding code.
  virtual double WidthOfCode(int32_t code);

protected:
  int64_t mByteOffset = 0;
  int32_t mObjectIndex = 0;
  std::shared_ptr<PDFCIDFont> mCIDFont;
};
