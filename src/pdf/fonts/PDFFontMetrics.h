#pragma once

#include <memory>

class PDFFontFace;

// The font-wide metrics of one TrueType font in the units of the PDF font descriptor:
// lengths in thousandths of an em, the italic angle in degrees. Read from the font's
// 'post', 'hhea', 'head' and 'OS/2' tables when made; never changed afterwards.
class PDFFontMetrics {
public:
  // The font must be loaded as far as its CID font (whose units per em are the divisor).
  // PDFDocumentException 5 for a font without 'post', 10 for a 'post', 'hhea' or 'head'
  // table shorter than the fields read.
  explicit PDFFontMetrics(PDFFontFace& font);
  virtual ~PDFFontMetrics() = default;

  float Ascent = 0.0f;
  float Descent = 0.0f;
  float Leading = 0.0f;
  // Nothing fills it: the font tables give no average the descriptor could trust.
  float AvgAdvanceWidth = 0.0f;
  float MaxAdvanceWidth = 0.0f;
  float MinLeftSideBearing = 0.0f;
  float MinRightSideBearing = 0.0f;
  float CapHeight = 0.0f;
  float xHeight = 0.0f;
  float ItalicAngle = 0.0f;
  float UnderlinePosition = 0.0f;
  float UnderlineThickness = 0.0f;
  // The advance width of "l", the usual stand-in for the dominant vertical stem.
  float StemV = 0.0f;
  float StemH = 0.0f;
  float StrikeoutPosition = 0.0f;
  float StrikeoutThickness = 0.0f;
  // The box that encloses every glyph, from the 'head' table.
  float FontBBoxLeft = 0.0f;
  float FontBBoxBottom = 0.0f;
  float FontBBoxRight = 0.0f;
  float FontBBoxTop = 0.0f;

protected:
  virtual void GetInfoFromFontFile(PDFFontFace& font);
};
