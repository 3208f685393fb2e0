#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pdf/foundation/PDFNumberedObject.h"

class PDFFontFace;
class PDFFontDescriptor;
class PDFFontMetrics;
class PDFTrueTypeCMap;
class PDFTrueTypeCMapSubtable;
class PDFTrueTypeFontTable;

// The CIDFontType2 descendant of an embedded Type0 font, and for every font the holder of
// its glyph widths (thousandths of an em), its units per em and the cmap subtable through
// which character codes become glyphs. Tables and cmap are reached through its descriptor.
class PDFCIDFont : public PDFNumberedObject {
public:
  // Makes the descriptor (which reads the font file), reads the widths and chooses the
  // Windows Unicode subtable, else the Macintosh Roman one. PDFDocumentException 5 for a
  // missing 'hhea', 'head' or 'hmtx' table or no usable subtable; 10 for tables shorter
  // than their fields or 0 units per em.
  explicit PDFCIDFont(const std::shared_ptr<PDFFontFace>& font);

  // The descriptor (with the font file before it when embedded), then the CID font.
  void AddObjects_(PDFObjectList& objects, const std::shared_ptr<PDFDocumentInfoForPDFPage>& info) override;
  // Drops the descriptor, the subtable and the font; widths and numbers stay.
  void ClearReferences_() override;

  virtual std::shared_ptr<PDFTrueTypeFontTable> GetTable(const std::string& tag);
  virtual std::shared_ptr<PDFTrueTypeCMap> GetCMap();
  // The width of the glyph the chosen subtable gives for the code.
  virtual double CharacterWidth(int32_t code);
  // 0 for a negative glyph or no widths; glyphs past the stored ones share the last width.
  virtual double GlyphWidth(int32_t glyph);
  virtual std::shared_ptr<PDFTrueTypeCMapSubtable> DefaultEncodingTable();
  // The descriptor's metrics; none before GetFontMetrics.
  virtual std::shared_ptr<PDFFontMetrics> FontMetrics();
  virtual void GetFontMetrics();

  std::shared_ptr<PDFFontDescriptor> FontDescriptor;
  // One width per long horizontal metric, glyph i at index i, unrounded.
  std::vector<double> mGlyphWidths;
  int32_t UnitsPerEM = 0;

protected:
  std::string MakePDFCode() override;
  // "0 [ ", every stored width rounded and followed by a blank, "]".
  virtual std::string GetWidthsArray();
  virtual void FillWidthsArray();
  // The width of every glyph past the long metrics, written as /DW: the last stored width.
  double DefaultWidth();

  // The font holds its CID font: this way back owns nothing.
  std::weak_ptr<PDFFontFace> mFont;
  std::shared_ptr<PDFTrueTypeCMapSubtable> mDefaultEncodingTable;

private:
  PDFFontFace& font();
  std::string fontName();
};
