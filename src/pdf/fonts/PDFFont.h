#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "pdf/fonts/PDFFontFace.h"

class PDFCIDFont;
class PDFFontGlyphMetricsArray;
class PDFFontMetrics;
class PDFToUnicodeCMap;
class PDFTrueTypeCMap;
class PDFTrueTypeCMapSubtable;
class PDFTrueTypeFontTable;

// One installed TrueType face as the PDF classes see it, named by a family name and two
// style flags. The constructor looks the face up by full name, family name followed by a
// fixed series of style words; the flags end as those of the face found. In a page's
// resources the font is named by its PostScript name ("" until its data is loaded), and
// whoever puts a font into a page's resources enters it into the write list as well.
//
// LoadFontData reads the face's file and builds what the font needs. At a write the font
// is written in one of three forms: embedded, a Type0 font over a CIDFontType2 with the
// font program and a ToUnicode map; not embedded, a standard Type1 font for the five
// standard families, else a simple TrueType font with its widths and descriptor. A font
// serves one write: its parts are dropped afterwards, and a later write refuses it, also
// when its data has been loaded again in between (for widths and names, say).
// Its parts refer back to it without owning it, so a font dropped unwritten frees them.
//
// Threads: a font and its parts belong to one thread at a time, like the document it is
// written with. Documents with fonts of their own may be made and written on separate
// threads at once; the font service they reach is safe for that.
class PDFFont : public PDFFontFace {
public:
  // Stores the name and flags, then looks the face up: PDFDocumentException 7 when none fits.
  PDFFont(const std::string& name, bool bold, bool italic);

  bool Bold() override;
  std::string FontName() override;
  bool Italic() override;
  // Equal family names (byte for byte) and equal flags, as the lookup left them.
  virtual bool Matches(const std::shared_ptr<PDFFont>& other);
  std::string PostScriptName() override;
  // The font service's handle of the face found; never 0 once constructed.
  int32_t ATSFontHandle() override;
  virtual double SpaceWidth();
  // Whether the found face's file exists.
  virtual bool LocateFontFile_();

  // Reads the face's file (whatever the later form) and makes the CID font, the width
  // cache with the space width, the metrics, the PostScript name and the ToUnicode map.
  // The font must be held by a shared_ptr. PDFDocumentException of the reading passes on.
  virtual void LoadFontData();
  // Forwarded to the CID font; each raises fw::NilObjectException before LoadFontData and
  // after the write.
  std::shared_ptr<PDFTrueTypeFontTable> GetTable(const std::string& tag) override;
  virtual std::shared_ptr<PDFTrueTypeCMap> GetCMap();
  std::shared_ptr<PDFTrueTypeCMapSubtable> GetDefaultEncodingTable() override;
  virtual std::shared_ptr<PDFFontMetrics> GetFontMetrics();
  virtual double GetGlyphWidth(int32_t glyph);
  int32_t UnitsPerEM() override;
  // The width of a character code through the font's subtable, kept once asked.
  double GetCharacterWidth(int32_t code) override;
  // The sum of the widths of the string's characters (UTF-8), thousandths of an em.
  virtual double GetNormalizedStringWidth(const std::string& text);
  // False when the font's licence allows no embedding, or only of its bitmaps, and for a
  // face without TrueType outlines (CFF), which has no program to embed as FontFile2.
  virtual bool CanLegallyEmbed();

  // Appends, once per write, what the font's form needs and then the font. The context
  // must be given. A font listed in an earlier write (cleared since) is refused with
  // PDFDocumentException kAlreadyWritten, loaded again or not.
  void AddObjects_(PDFObjectList& objects, const std::shared_ptr<PDFDocumentInfoForPDFPage>& info) override;
  // Drops the CID font, the width cache, the widths array and the ToUnicode map.
  void ClearReferences_() override;

  std::shared_ptr<PDFCIDFont> CIDFont;

protected:
  // A font whose face is supplied otherwise: no lookup is made. For stand-ins in tests of
  // the objects that hold fonts.
  PDFFont() = default;

  // The font dictionary of the form chosen.
  std::string MakePDFCode() override;

  // One of the five standard PDF families: "Times", "Helvetica", "Courier", "Symbol",
  // "Zapf Dingbats".
  virtual bool IsStandardFont();
  // The standard PostScript name of the family and flags ("Times-BoldItalic", "ZapfDingbats").
  virtual std::string MakeStandardFontPostScriptName();
  // The lookup the constructor runs.
  virtual void FindATSFontHandle();
  // Reads the first PostScript name record (name ID 6) of the 'name' table;
  // PDFDocumentException 5 for a font without one, or whose name comes out empty. Records
  // outside the table are skipped.
  virtual void FindPostScriptName();

  bool mBold = false;
  std::string mFontName;
  bool mItalic = false;
  std::string mPostScriptFontName;
  int32_t mATSFontHandle = 0;
  double mSpaceWidth = 0.0;
  std::shared_ptr<std::unordered_map<int32_t, double>> mCachedCharacterWidths;
  std::shared_ptr<PDFFontGlyphMetricsArray> mWidthsForSimpleFont;
  std::shared_ptr<PDFToUnicodeCMap> ToUnicode;
  // Set when the font is cleared after a write it was listed in.
  bool mWriteServed = false;

private:
  // Asks the font service for the family name with the suffix; true when a face was found.
  bool query(const char* suffix);
  // Takes the first PostScript name record into mPostScriptFontName; leaves it without one.
  void readPostScriptName();
  std::shared_ptr<PDFFont> self();
};
