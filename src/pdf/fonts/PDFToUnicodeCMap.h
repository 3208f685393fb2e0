#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pdf/foundation/PDFNumberedObject.h"

class PDFFontFace;
class PDFTrueTypeCMapSubtable;

// The ToUnicode stream of an embedded font, whose character codes are glyph indices: for
// every glyph the font's chosen subtable reaches, the character it stands for. Of several
// characters that reach one glyph the lowest code wins. A Windows Unicode subtable gives
// every Basic Multilingual Plane character it maps; a Macintosh Roman one its 256 codes,
// each written as its Unicode value. Glyphs that follow each other within one block of 256
// share a bfrange line while their characters lie below U+0100; every other glyph has a
// bfchar line. The text is built afresh at every write.
class PDFToUnicodeCMap : public PDFNumberedObject {
public:
  explicit PDFToUnicodeCMap(const std::shared_ptr<PDFFontFace>& font);

  void ClearReferences_() override;

  // A glyph and the Unicode value written for it.
  struct Pair {
    int32_t Glyph;
    int32_t Unicode;
  };
  // The pairs of the subtable in ascending glyph order, each glyph once; without a
  // subtable every code from 0 to 255 is its own glyph.
  static std::vector<Pair> GatherPairs(const std::shared_ptr<PDFTrueTypeCMapSubtable>& subtable);
  // The CMap text between the stream's "stream" line and "endstream".
  static std::string MakeCMapText(const std::vector<Pair>& pairs);

protected:
  std::string MakePDFCode() override;

  // The font holds its map: this way back owns nothing.
  std::weak_ptr<PDFFontFace> mFont;
};
