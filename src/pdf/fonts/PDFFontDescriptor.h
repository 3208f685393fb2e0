#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "pdf/foundation/PDFObject.h"

class PDFFont;
class PDFFontFile;
class PDFFontMetrics;
class PDFTrueTypeCMap;
class PDFTrueTypeFontTable;

// The /FontDescriptor object of a TrueType font, and the owner of the font's file object
// (read and parsed when the descriptor is made) and of its metrics (made on request). It
// points to the FontFile2 stream when the font is embedded.
class PDFFontDescriptor : public PDFObject {
public:
  // Makes the font file object, which locates, reads and parses the file at once; its
  // PDFDocumentException passes to the caller.
  explicit PDFFontDescriptor(const std::shared_ptr<PDFFont>& font);

  std::string GetPDFCode_(int64_t byteOffset) override;
  // The font file first when the font is embedded, then the descriptor.
  void AddObjects_(PDFObjectList& objects, const std::shared_ptr<PDFDocumentInfoForPDFPage>& info) override;
  int32_t GetObjectIndex_() override;
  int64_t GetByteOffset_() override;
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
  int32_t mObjectIndex = 0;
  int64_t mByteOffset = 0;
  // The font holds the descriptor through its CID font: this way back owns nothing.
  std::weak_ptr<PDFFont> mFont;
  std::shared_ptr<PDFFontFile> mFontFile;

private:
  PDFFont& font();
  // Whether the font is written by name with WinAnsiEncoding codes that its own Latin
  // subtable reaches (flags non-symbolic), rather than embedded and reached by glyph index.
  bool usesStandardLatinCodes();
};
