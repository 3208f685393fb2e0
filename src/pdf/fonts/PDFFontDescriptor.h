#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "pdf/foundation/PDFNumberedObject.h"

class PDFFontFace;
class PDFFontFile;
class PDFFontMetrics;
class PDFTrueTypeCMap;
class PDFTrueTypeFontTable;

// The /FontDescriptor object of a TrueType font, and the owner of the font's file object
// (read and parsed when the descriptor is made) and of its metrics (made on request). It
// points to the FontFile2 stream when the font is embedded. An embedded font's flags say
// symbolic; a font written by name is non-symbolic and carries its face's style flags.
class PDFFontDescriptor : public PDFNumberedObject {
public:
  // Makes the font file object, which locates, reads and parses the file at once; its
  // PDFDocumentException passes to the caller.
  explicit PDFFontDescriptor(const std::shared_ptr<PDFFontFace>& font);

  // The font file first when the font is embedded, then the descriptor.
  void AddObjects_(PDFObjectList& objects, const std::shared_ptr<PDFDocumentInfoForPDFPage>& info) override;
  // Drops the metrics, the font and the font file; the font file clears itself as an
  // element of the write list.
  void ClearReferences_() override;

  // The font's table with that tag, or none.
  virtual std::shared_ptr<PDFTrueTypeFontTable> GetTable(const std::string& tag);
  virtual std::shared_ptr<PDFTrueTypeCMap> GetCMap();
  // Makes the metrics anew and keeps them in Metrics.
  virtual void GetFontMetrics();

  // None until GetFontMetrics has run.
  std::shared_ptr<PDFFontMetrics> Metrics;

protected:
  std::string MakePDFCode() override;

  // The font holds the descriptor through its CID font: this way back owns nothing.
  std::weak_ptr<PDFFontFace> mFont;
  std::shared_ptr<PDFFontFile> mFontFile;

private:
  PDFFontFace& font();
  // Whether the font is written by name with WinAnsiEncoding codes that its own Latin
  // subtable reaches (flags non-symbolic), rather than embedded and reached by glyph index.
  bool usesStandardLatinCodes();
  // The flags of the face's pitch, serifs, slant, capitals and weight, as its 'post', 'head'
  // and 'OS/2' tables give them; a reader that draws the font by name picks its substitute
  // by them.
  int32_t faceStyleFlags();
};
