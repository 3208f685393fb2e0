#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/Dictionary.h"
#include "framework/core/FolderItem.h"
#include "framework/core/MemoryBlock.h"
#include "pdf/foundation/PDFNumberedObject.h"

class PDFFontFace;
class PDFTrueTypeCMap;
class PDFTrueTypeFontTable;

// The tables of one installed TrueType font, read from its file, and the font program
// written into the PDF under /FontFile2: a stream of the font rebuilt from the tables the
// embedding needs, sorted by tag. Every read of the font's bytes is bounded; bytes that
// end too early or point outside the font give error 10.
class PDFFontFile : public PDFNumberedObject {
public:
  // Stores the font and, when asked, reads and parses its file at once; every failure of
  // that passes to the caller as PDFDocumentException.
  PDFFontFile(std::shared_ptr<PDFFontFace> font, bool parse);

  // Records the offset and passes the stream object on, its font's tables from the font
  // file's bytes, uncopied.
  void WritePDFCode_(int64_t byteOffset, const PDFTextSink& write) override;
  void ClearReferences_() override;

  // The table of that four-byte tag, or none.
  virtual std::shared_ptr<PDFTrueTypeFontTable> GetTable(const std::string& tag);

  // The parsed 'cmap' table.
  std::shared_ptr<PDFTrueTypeCMap> CMap;

  // Font files larger than this are refused (error 3): no font comes near it.
  static constexpr int64_t kLargestFontFile = int64_t{256} * 1024 * 1024;

protected:
  // The same text in one piece, rebuilding the font.
  std::string MakePDFCode() override;
  // The file of the font's face; none when it names no existing item.
  virtual std::shared_ptr<fw::FolderItem> GetFontFile();
  // Locates, classifies and reads the file, then parses its bytes.
  virtual void ParseFontFile();
  virtual int32_t LargestSmallerOrEqualPowerOf2(int32_t n);
  // The sfnt checksum of the bytes, read in the block's byte order and filled with zeros to
  // a multiple of 4 in a copy: the caller's block stays as it is.
  virtual int32_t GetChecksum(const fw::MemoryBlock& data);
  // The rebuilt font: the tables head, cmap, hhea, loca, maxp, glyf and hmtx, and 'cvt ',
  // 'prep' and 'fpgm' when the font has them, behind a directory sorted by tag.
  virtual std::string GetFontFileDataForPDF();
  virtual void SortTableArray(std::vector<std::shared_ptr<PDFTrueTypeFontTable>>& tables);
  // Reads the offset table, the directory and every table, and parses the 'cmap' table.
  virtual void ParseFontFileData(const std::shared_ptr<fw::MemoryBlock>& data);
  // "TrueType", "DataFork TrueType", "Resourcefork TrueType" or "" (no extension or
  // ".suit", without a resource fork); error 10 for another extension.
  virtual std::string DetermineFontFileFormat(const std::shared_ptr<fw::FolderItem>& file);
  virtual std::shared_ptr<fw::MemoryBlock> ReadTrueTypeFontFile(const std::shared_ptr<fw::FolderItem>& file);
  virtual std::shared_ptr<fw::MemoryBlock> ReadResourcefork_sfnt_file(const std::shared_ptr<fw::FolderItem>& file);
  // A ".dfont" holds a resource map in its data fork: it is read in place.
  virtual std::shared_ptr<fw::MemoryBlock> ReadDatafork_sfnt_file(const std::shared_ptr<fw::FolderItem>& file);

  // The font owns its file object through its descriptor: this way back owns nothing.
  std::weak_ptr<PDFFontFace> mFont;
  std::shared_ptr<fw::Dictionary<std::string, std::shared_ptr<PDFTrueTypeFontTable>>> mFontTables;

private:
  std::string fontName();
  [[noreturn]] void failToParse();
  // The whole data fork, at most kLargestFontFile bytes; error 3 with the messages given.
  std::shared_ptr<fw::MemoryBlock> readDataFork(const std::shared_ptr<fw::FolderItem>& file);
  // The 'sfnt' resource of a resource map that suits the font's style.
  std::shared_ptr<fw::MemoryBlock> chooseSfntResource(std::string forkBytes);
  // The tables the rebuilt font holds, sorted by tag; error 5 for a required one missing.
  std::vector<std::shared_ptr<PDFTrueTypeFontTable>> embeddedTables();
  // The rebuilt font's byte count: offset table, directory and every table filled to 4 bytes.
  static int64_t rebuiltFontSize(const std::vector<std::shared_ptr<PDFTrueTypeFontTable>>& tables);
  // Passes the offset table with the directory, then each table's bytes as they lie and
  // their fill, in the order given; answers the number of bytes passed.
  int64_t writeRebuiltFont(const std::vector<std::shared_ptr<PDFTrueTypeFontTable>>& tables, const PDFTextSink& write);
};
