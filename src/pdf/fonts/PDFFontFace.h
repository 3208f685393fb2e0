#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "pdf/foundation/PDFResourceFont.h"

class PDFTrueTypeCMapSubtable;
class PDFTrueTypeFontTable;

// A font as its parts see it (its CID font, descriptor, font file, metrics and ToUnicode
// map): the face found, its tables and widths, and the form it is written in. The parts are
// made by the font and refer back to it through this, so that none of them needs the font
// class that makes them.
class PDFFontFace : public PDFResourceFont {
public:
  virtual bool Bold() = 0;
  virtual std::string FontName() = 0;
  virtual bool Italic() = 0;
  // The font service's handle of the face found.
  virtual int32_t ATSFontHandle() = 0;
  virtual std::shared_ptr<PDFTrueTypeFontTable> GetTable(const std::string& tag) = 0;
  virtual std::shared_ptr<PDFTrueTypeCMapSubtable> GetDefaultEncodingTable() = 0;
  // The width of a character code through the font's subtable, thousandths of an em.
  virtual double GetCharacterWidth(int32_t code) = 0;
  virtual int32_t UnitsPerEM() = 0;

  // Decided when the font enters a write list.
  bool ShouldEmbed = false;
};
