/*
 * Reads the file of a font's face into its sfnt tables and writes a rebuilt TrueType program as
 * the font's FontFile2 stream. Parsing runs from the constructor: GetFontFile locates the file,
 * DetermineFontFileFormat picks a reader by extension, and each reader yields one block of sfnt
 * bytes (the whole data fork, or one 'sfnt' resource from a resource map in either fork).
 * ParseFontFileData then fills mFontTables and CMap. At a write, embeddedTables picks and sorts
 * the tables, rebuiltFontSize fixes the stream length before any byte is passed, and
 * writeRebuiltFont passes the bytes, which WritePDFCode_ checks against that length. The font is
 * held weakly, and ClearReferences_ drops the tables, the cmap and the font.
 */
#include "pdf/fonts/PDFFontFile.h"

#include <algorithm>
#include <string_view>

#include "framework/core/AutoBusyCursor.h"
#include "framework/core/BackgroundTasks.h"
#include "framework/core/BinaryStream.h"
#include "framework/core/NilObjectException.h"
#include "framework/core/OutOfBoundsException.h"
#include "framework/fonts/FontService.h"
#include "pdf/document/PDFDocumentException.h"
#include "pdf/fonts/MacResourceMap.h"
#include "pdf/fonts/PDFFontFace.h"
#include "pdf/fonts/PDFReadOnlyRAMStream.h"
#include "pdf/fonts/PDFTrueTypeCMap.h"
#include "pdf/fonts/PDFTrueTypeFontTable.h"
#include "pdf/fonts/PDFUtilFonts.h"
#include "pdf/fonts/mXFile.h"
#include "pdf/foundation/PDFUtil.h"

namespace {

// The kinds DetermineFontFileFormat answers, which ParseFontFile compares by value to choose a
// reader.
constexpr char kKindTrueType[] = "TrueType";
constexpr char kKindDataFork[] = "DataFork TrueType";
constexpr char kKindResourceFork[] = "Resourcefork TrueType";
constexpr char kSfntResource[] = "sfnt";

// The sfnt offset table holds the scaler type, the table count, searchRange, entrySelector and
// rangeShift; each directory entry holds a tag, checksum, offset and length.
constexpr int64_t kOffsetTableSize = 12;
constexpr int64_t kDirectoryEntrySize = 16;

// A missing table marked Required raises kFontTableMissing; a missing optional one is left out.
struct EmbeddedTable {
  const char* Tag;
  bool Required;
};
// The tables of the rebuilt font, in the order they are looked up (and missing ones named).
// TrueType fonts need no instructions: 'cvt ', 'prep' and 'fpgm' go in when present.
constexpr EmbeddedTable kEmbeddedTables[] = {
    {"head", true}, {"cmap", true}, {"hhea", true},  {"loca", true}, {"maxp", true},
    {"cvt ", false}, {"prep", false}, {"glyf", true}, {"hmtx", true}, {"fpgm", false},
};

// Only ASCII letters change, so other bytes pass through as they are.
std::string asciiLower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
  return text;
}

bool contains(const std::string& text, const char* word) { return text.find(word) != std::string::npos; }

// Whether a resource's name suits the font's style; style words match without case.
bool suitsStyle(const std::string& resourceName, bool bold, bool italic) {
  const std::string name = asciiLower(resourceName);
  const bool hasBold = contains(name, "bold");
  const bool hasSlant = contains(name, "italic") || contains(name, "oblique");
  // Words match as substrings: "Futura Bold Oblique" suits bold and italic, and "Boldface" counts
  // as bold.
  return hasBold == bold && hasSlant == italic;
}

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

}  // namespace

// The weak mFont is set before parsing because parsing needs the font's name, handle and style
// flags through it.
PDFFontFile::PDFFontFile(std::shared_ptr<PDFFontFace> font, bool parse) : mFont(font) {
  fw::RequireObject(font);
  if (parse) ParseFontFile();
}

// An empty name once the font has been dropped or ClearReferences_ has run, so messages still
// form.
std::string PDFFontFile::fontName() {
  const auto font = mFont.lock();
  return font ? font->FontName() : std::string();
}

// Declared noreturn, so the callers' else branches never go on with unset data.
void PDFFontFile::failToParse() {
  throw PDFDocumentException("Could not parse font file for font " + quoted(fontName()) + ".",
                             PDFDocumentException::kFontFileFormat);
}

std::shared_ptr<fw::FolderItem> PDFFontFile::GetFontFile() {
  const auto font = mFont.lock();
  // The font must still be alive: Deref of an expired lock fails before the font service is asked.
  return PDFUtil::FSSpecToFolderItem(fw::FontService::Current().FileSpecification(fw::Deref(font).ATSFontHandle()));
}

void PDFFontFile::ParseFontFile() {
  auto file = GetFontFile();
  // A missing item or a directory is kFontFileNotFound; any other failure further on is a format
  // or reading error.
  if (!file || !file->Exists() || file->Directory())
    throw PDFDocumentException("Could not find font file for font " + quoted(fontName()) + ".",
                               PDFDocumentException::kFontFileNotFound);
  // A kind of "" (no extension or ".suit", with no resource fork) reaches the else branch and
  // fails to parse.
  const std::string kind = DetermineFontFileFormat(file);
  std::shared_ptr<fw::MemoryBlock> data;
  if (kind == kKindDataFork)
    data = ReadDatafork_sfnt_file(file);
  else if (kind == kKindResourceFork)
    data = ReadResourcefork_sfnt_file(file);
  else if (kind == kKindTrueType)
    data = ReadTrueTypeFontFile(file);
  else
    failToParse();
  ParseFontFileData(data);
}

std::string PDFFontFile::DetermineFontFileFormat(const std::shared_ptr<fw::FolderItem>& file) {
  const fw::FolderItem& item = fw::Deref(file);
  const std::string name = item.Name();
  const size_t dot = name.rfind('.');
  // The extension keeps its dot and is lowercased: "Arial.TTF" gives ".ttf", and a name without a
  // dot gives "".
  const std::string extension = dot == std::string::npos ? "" : asciiLower(name.substr(dot));
  if (extension.empty() || extension == ".suit")
    return mXFile::XFile_ResForkLength(file) > 0 ? kKindResourceFork : "";
  if (extension == ".dfont") return kKindDataFork;
  // An ".otf" file is an sfnt file like a ".ttf" one, whatever its outlines.
  if (extension == ".ttf" || extension == ".otf") return kKindTrueType;
  throw PDFDocumentException("Unknown font file format. File: " + item.AbsolutePath(),
                             PDFDocumentException::kFontFileFormat);
}

std::shared_ptr<fw::MemoryBlock> PDFFontFile::readDataFork(const std::shared_ptr<fw::FolderItem>& file) {
  const fw::FolderItem& item = fw::Deref(file);
  const std::string place = quoted(fontName()) + " located at " + item.AbsolutePath() + ".";
  auto stream = item.OpenAsBinaryFile(false);
  if (!stream)
    throw PDFDocumentException("Failed to open stream for font " + place, PDFDocumentException::kFontFileUnreadable);
  // The length is checked before any read, so a failed length (negative) or an oversized file
  // never allocates its bytes.
  const int64_t length = stream->Length();
  if (length < 0 || length > kLargestFontFile) {
    // The stream is closed on the error path as well as after the read.
    stream->Close();
    throw PDFDocumentException("Could not read the font file for font " + place,
                               PDFDocumentException::kFontFileUnreadable);
  }
  std::string bytes = stream->Read(length);
  stream->Close();
  // A short read is refused rather than parsed as a truncated font.
  if (static_cast<int64_t>(bytes.size()) != length)
    throw PDFDocumentException("Could not read the font file for font " + place,
                               PDFDocumentException::kFontFileUnreadable);
  // The one block of the file's bytes: its tables are views of it.
  return std::make_shared<fw::MemoryBlock>(fw::MemoryBlock::Adopting(std::move(bytes)));
}

std::shared_ptr<fw::MemoryBlock> PDFFontFile::ReadTrueTypeFontFile(const std::shared_ptr<fw::FolderItem>& file) {
  return readDataFork(file);
}

std::shared_ptr<fw::MemoryBlock> PDFFontFile::ReadResourcefork_sfnt_file(const std::shared_ptr<fw::FolderItem>& file) {
  std::optional<std::string> forkBytes;
  // A failure at any step leaves forkBytes empty; an opened fork is closed once its bytes are
  // read.
  if (auto reference = mXFile::XFile_GetFSRef(file)) {
    if (const int32_t fork = mXFile::XFile_OpenResFork(reference, false)) {
      forkBytes = mXFile::XFile_ReadResFork(fork);
      mXFile::XFile_CloseResFork(fork);
    }
  }
  if (!forkBytes)
    throw PDFDocumentException("Failed to open resource fork for font " + quoted(fontName()) + " located at " +
                                   (file ? file->AbsolutePath() : std::string()) + ".",
                               PDFDocumentException::kFontFileUnreadable);
  return chooseSfntResource(std::move(*forkBytes));
}

std::shared_ptr<fw::MemoryBlock> PDFFontFile::ReadDatafork_sfnt_file(const std::shared_ptr<fw::FolderItem>& file) {
  auto data = readDataFork(file);
  // The whole data fork is copied into a string, because the resource map reader takes its bytes
  // as a string.
  return chooseSfntResource(data->StringValue(0, data->Size()));
}

std::shared_ptr<fw::MemoryBlock> PDFFontFile::chooseSfntResource(std::string forkBytes) {
  fw::AutoBusyCursor::Suspension busyCursorOff;
  const auto map = MacResourceMap::Read(std::move(forkBytes));
  if (!map || map->ResourceCount(kSfntResource) == 0) failToParse();
  // The lock is kept for the loop so the font stays alive while its flags are read.
  const auto heldFont = mFont.lock();
  PDFFontFace& font = fw::Deref(heldFont);
  std::optional<int32_t> chosen;
  // The first resource in index order whose name suits the flags wins; for bold upright, of
  // "Futura" and "Futura Bold" the second is chosen.
  for (int32_t i = 0; i < map->ResourceCount(kSfntResource) && !chosen; ++i) {
    if (suitsStyle(map->ResourceName(kSfntResource, i), font.Bold(), font.Italic()))
      chosen = map->ResourceID(kSfntResource, i);
  }
  // With no suitable name, the first 'sfnt' resource is used.
  if (!chosen) chosen = map->ResourceID(kSfntResource, 0);
  auto bytes = map->GetResource(kSfntResource, *chosen);
  if (!bytes) failToParse();
  return std::make_shared<fw::MemoryBlock>(fw::MemoryBlock::Adopting(std::move(*bytes)));
}

void PDFFontFile::ParseFontFileData(const std::shared_ptr<fw::MemoryBlock>& data) {
  fw::AutoBusyCursor::Suspension busyCursorOff;
  try {
    PDFReadOnlyRAMStream stream(data);
    stream.LittleEndian(false);
    // Read big-endian; "true", 0x00010000 and "OTTO" are the scaler types accepted.
    const std::string scaler = stream.Read(4);
    // "OTTO": the tables of a face with CFF outlines read alike; such a face is measured
    // and named, never embedded as a TrueType program.
    if (scaler != std::string("true") && scaler != std::string("\0\1\0\0", 4) && scaler != "OTTO")
      throw PDFDocumentException("Invalid scaler type; expecting 0x74727565 or 0x00010000, but found 0x" +
                                     PDFUtil::HexString(scaler) + ".",
                                 PDFDocumentException::kInvalidScalerType);
    // Read signed: a negative count passes the check below, loads no tables, and ends in the
    // missing "cmap" error.
    const int32_t numTables = stream.ReadShort();
    // searchRange, entrySelector and rangeShift are skipped; writeRebuiltFont computes them anew.
    for (int i = 0; i < 3; ++i) stream.ReadUShort();
    // The directory must fit in the font: ten tables need 12 + 160 = 172 bytes.
    if (kOffsetTableSize + int64_t{numTables} * kDirectoryEntrySize > stream.Length()) failToParse();
    mFontTables = std::make_shared<fw::Dictionary<std::string, std::shared_ptr<PDFTrueTypeFontTable>>>();
    // Tables of a sound font do not overlap: more bytes in tables than in the font means
    // entries that point at the same bytes again and again.
    int64_t tableBytes = 0;
    for (int32_t i = 0; i < numTables; ++i) {
      auto table = std::make_shared<PDFTrueTypeFontTable>();
      table->ReadDirectoryEntryAndLoadData(stream);
      tableBytes += table->Data->Size();
      if (tableBytes > stream.Length()) failToParse();
      mFontTables->Value(table->Tag, table);
    }
    auto cmapTable = GetTable("cmap");
    if (!cmapTable)
      throw PDFDocumentException("The required font table \"cmap\" was not found for font " + quoted(fontName()) + ".",
                                 PDFDocumentException::kFontTableMissing);
    CMap = std::make_shared<PDFTrueTypeCMap>();
    CMap->ParseData(*cmapTable->Data);
  } catch (const fw::OutOfBoundsException&) {
    failToParse();
  }
}

std::shared_ptr<PDFTrueTypeFontTable> PDFFontFile::GetTable(const std::string& tag) {
  // No tables before parsing or after ClearReferences_.
  if (!mFontTables) return nullptr;
  return mFontTables->Lookup(tag, nullptr);
}

// The loop doubles v while v ≤ n: n = 10 gives 1, 2, 4, 8 and answers 8, and n ≤ 0 answers 0. v is
// 64-bit so doubling never overflows.
int32_t PDFFontFile::LargestSmallerOrEqualPowerOf2(int32_t n) {
  int32_t last = 0;
  for (int64_t v = 1; v <= n; v *= 2) {
    last = static_cast<int32_t>(v);
    fw::YieldToBackgroundTasks();
  }
  return last;
}

int32_t PDFFontFile::GetChecksum(const fw::MemoryBlock& data) {
  // The copy is rounded up to whole words: 6 bytes become 8, the last two zero.
  fw::MemoryBlock padded((data.Size() + 3) / 4 * 4);
  padded.LittleEndian(data.LittleEndian());
  padded.CopyBytes(data, 0, 0, data.Size());
  uint32_t sum = 0;
  // The unsigned sum wraps modulo 2^32, as the sfnt checksum requires; the cast keeps its bits.
  for (int64_t offset = 0; offset < padded.Size(); offset += 4) sum += padded.UInt32Value(offset);
  return static_cast<int32_t>(sum);
}

// An insertion sort: tables that compare equal keep the order of kEmbeddedTables.
void PDFFontFile::SortTableArray(std::vector<std::shared_ptr<PDFTrueTypeFontTable>>& tables) {
  for (size_t i = 1; i < tables.size(); ++i) {
    auto key = tables[i];
    size_t j = i;
    while (j > 0 && tables[j - 1]->IsGreaterThan(key)) {
      tables[j] = tables[j - 1];
      --j;
    }
    tables[j] = key;
  }
}

std::vector<std::shared_ptr<PDFTrueTypeFontTable>> PDFFontFile::embeddedTables() {
  std::vector<std::shared_ptr<PDFTrueTypeFontTable>> tables;
  for (const EmbeddedTable& wanted : kEmbeddedTables) {
    auto table = GetTable(wanted.Tag);
    if (!table && !wanted.Required) continue;
    if (!table)
      throw PDFDocumentException("The required font table " + quoted(wanted.Tag) + " was not found for font " +
                                     quoted(fontName()) + ".",
                                 PDFDocumentException::kFontTableMissing);
    // A table the directory listed always had its data loaded by ReadDirectoryEntryAndLoadData, so
    // this check guards an inconsistent state.
    if (!table->Data)
      throw PDFDocumentException(
          "This can never happen! If you see this, report it immediately with details on how it happened!",
          PDFDocumentException::kFontFileInconsistent);
    tables.push_back(table);
  }
  SortTableArray(tables);
  return tables;
}

int64_t PDFFontFile::rebuiltFontSize(const std::vector<std::shared_ptr<PDFTrueTypeFontTable>>& tables) {
  // Eight tables give 12 + 128 = 140 bytes before the tables, each of which is counted rounded up
  // to a multiple of 4.
  int64_t fontSize = kOffsetTableSize + kDirectoryEntrySize * static_cast<int64_t>(tables.size());
  for (const auto& table : tables) fontSize += (table->Data->Size() + 3) / 4 * 4;
  return fontSize;
}

int64_t PDFFontFile::writeRebuiltFont(const std::vector<std::shared_ptr<PDFTrueTypeFontTable>>& tables,
                                      const PDFTextSink& write) {
  const auto n = static_cast<int32_t>(tables.size());
  // For n = 9: p = 8 and log2p = 3, so searchRange is 128, entrySelector 3 and rangeShift 144 −
  // 128 = 16.
  const int32_t p = LargestSmallerOrEqualPowerOf2(n);
  int32_t log2p = 0;
  while ((1 << (log2p + 1)) <= p) ++log2p;

  fw::MemoryBlock offsetTable(kOffsetTableSize);
  offsetTable.LittleEndian(false);
  // The rebuilt font always declares scaler type 0x00010000, whichever type the file had.
  offsetTable.UInt32Value(0, 0x00010000);
  offsetTable.UInt16Value(4, static_cast<uint16_t>(n));
  offsetTable.UInt16Value(6, static_cast<uint16_t>(16 * p));
  offsetTable.UInt16Value(8, static_cast<uint16_t>(log2p));
  offsetTable.UInt16Value(10, static_cast<uint16_t>(16 * n - 16 * p));

  // The offset table and the directory, whose entries are known before any table is passed.
  std::string directory(reinterpret_cast<const char*>(offsetTable.Data()), kOffsetTableSize);
  // Table data starts right after the directory; SaveEntry writes each entry starting from this
  // offset.
  int64_t runningOffset = kOffsetTableSize + kDirectoryEntrySize * n;
  fw::MemoryBlock entry(kDirectoryEntrySize);
  entry.LittleEndian(false);
  for (const auto& table : tables) {
    table->SaveEntry(entry, runningOffset);
    directory.append(reinterpret_cast<const char*>(entry.Data()), kDirectoryEntrySize);
  }
  int64_t written = 0;
  // Empty pieces are not passed; written counts only bytes that reached the sink.
  const auto pass = [&](std::string_view piece) {
    if (piece.empty()) return;
    write(piece);
    written += static_cast<int64_t>(piece.size());
  };
  pass(directory);
  // The tables go on as the font file holds them: they are most of the font.
  for (const auto& table : tables) {
    pass(table->Bytes());
    pass(table->Fill());
  }
  // WritePDFCode_ compares this count with rebuiltFontSize, since the /Length was written first.
  return written;
}

std::string PDFFontFile::GetFontFileDataForPDF() {
  fw::AutoBusyCursor::Suspension busyCursorOff;
  const auto tables = embeddedTables();
  std::string font;
  // Reserving the computed size lets the appends run without reallocating.
  font.reserve(static_cast<size_t>(rebuiltFontSize(tables)));
  writeRebuiltFont(tables, [&font](std::string_view piece) { font += piece; });
  return font;
}

std::string PDFFontFile::MakePDFCode() {
  std::string text;
  // Uses the offset recorded at the last WritePDFCode_, so the object reads as it did then.
  WritePDFCode_(mByteOffset, [&text](std::string_view piece) { text += piece; });
  return text;
}

void PDFFontFile::WritePDFCode_(int64_t byteOffset, const PDFTextSink& write) {
  mByteOffset = byteOffset;
  fw::AutoBusyCursor::Suspension busyCursorOff;
  const auto tables = embeddedTables();
  const int64_t fontSize = rebuiltFontSize(tables);
  // The stream is not compressed, so /Length and /Length1 are both the rebuilt font's size.
  const std::string length = PDFUtil::FStr(static_cast<double>(fontSize), 3);
  std::string text;
  text += PDFUtil::FStr(mObjectIndex, 3);
  text += " 0 obj";
  text += PDFUtil::kLF;
  text += "<< /Length " + length + " /Length1 " + length + " >>";
  text += PDFUtil::kLF;
  text += "stream";
  text += PDFUtil::kLF;
  write(text);
  // The length stands before the bytes it counts; the bytes written must bear it out.
  if (writeRebuiltFont(tables, write) != fontSize)
    throw PDFDocumentException("The rebuilt font of " + quoted(fontName()) + " is not the length written for it.",
                               PDFDocumentException::kFontFileInconsistent);
  // The same buffer is reused for the text after the font bytes.
  text.clear();
  text += PDFUtil::kLF;
  text += "endstream";
  text += PDFUtil::kLF;
  text += "endobj";
  text += PDFUtil::kLF;
  write(text);
}

// After this, fontName is empty and GetTable answers none, so the object cannot be written again.
void PDFFontFile::ClearReferences_() {
  CMap = nullptr;
  mFont.reset();
  mFontTables = nullptr;
}
