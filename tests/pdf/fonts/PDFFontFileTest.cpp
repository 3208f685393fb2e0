/*
 * These tests exercise PDFFontFile through OpenFontFile, a subclass that makes its protected steps
 * public. FontFileFixture parses sfnt bytes made by MakeSfnt for a font "X" and checks the tables
 * kept by tag, the parsed cmap, and the error numbers and messages of bad fonts. The rebuild tests
 * check the font bytes embedded in a PDF: a fixed set of tables sorted by tag, each padded to four
 * bytes behind a recomputed header, written as one stream object. PDFFontFileReadingTest writes
 * files into a temporary folder and reads them through a fake font service, choosing how to read
 * by file extension or resource fork and choosing the resource by the font's style.
 */
#include "pdf/fonts/PDFFontFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <sstream>
#include <string_view>
#include <vector>

#include "framework/core/MemoryBlock.h"
#include "pdf/document/PDFDocumentException.h"
#include "pdf/fonts/FontBytes.h"
#include "pdf/fonts/FontTestDoubles.h"
#include "pdf/fonts/PDFTrueTypeCMap.h"
#include "pdf/fonts/PDFTrueTypeCMapSubtable.h"
#include "pdf/fonts/PDFTrueTypeFontTable.h"
#include "support/RunProgram.h"
#include "support/TemporaryDirectory.h"

namespace {

using namespace fonttest;

// The protected steps of the font file, reached from the tests.
class OpenFontFile : public PDFFontFile {
public:
  using PDFFontFile::PDFFontFile;
  using PDFFontFile::DetermineFontFileFormat;
  using PDFFontFile::GetChecksum;
  using PDFFontFile::GetFontFileDataForPDF;
  using PDFFontFile::LargestSmallerOrEqualPowerOf2;
  using PDFFontFile::ParseFontFileData;
  using PDFFontFile::SortTableArray;
};

// Error number and message of what the call raises; 0 and "" when it raises nothing.
template <class Call>
std::pair<int32_t, std::string> failureOf(Call call) {
  // Only PDFDocumentException is caught, so any other exception escapes and fails the test.
  try {
    call();
  } catch (const PDFDocumentException& e) {
    return {e.ErrorNumber(), e.Message()};
  }
  return {0, ""};
}

class FontFileFixture : public testing::Test {
protected:
  // mFonts is declared before mFont and so is built first: the fake face "X" exists when the
  // LookedUpFont is made.
  FontFileFixture() : mFonts(FacesNamed({"X"})), mFont(std::make_shared<LookedUpFont>("X", false, false)) {}

  std::shared_ptr<OpenFontFile> parsedFrom(const std::string& bytes) {
    // The file is constructed with false, unlike the reading tests' true, and then gets its bytes
    // directly through ParseFontFileData.
    auto file = std::make_shared<OpenFontFile>(mFont, false);
    file->ParseFontFileData(std::make_shared<fw::MemoryBlock>(bytes));
    return file;
  }

  std::pair<int32_t, std::string> parseFailure(const std::string& bytes) {
    // The parsed file is dropped, since only the raised error is wanted.
    return failureOf([&] { parsedFrom(bytes); });
  }

  FakeFontScope mFonts;
  std::shared_ptr<PDFFont> mFont;
};

using PDFFontFileParseTest = FontFileFixture;

TEST_F(PDFFontFileParseTest, KeepsEveryTableByTagAndParsesTheCmap) {
  auto tables = MinimalTables(true);
  tables.push_back({"name", "the names"});
  tables.push_back({"name", "later names"});
  // Both accepted scaler types are tried: 0x00010000 and "true".
  for (const std::string& scaler : {std::string("\0\1\0\0", 4), std::string("true")}) {
    auto file = parsedFrom(MakeSfnt(tables, scaler));
    auto name = file->GetTable("name");
    ASSERT_TRUE(name);
    // "name" is listed twice, and the later entry is the one kept.
    EXPECT_EQ(name->Data->StringValue(0, name->Data->Size()), "later names");
    EXPECT_EQ(file->GetTable("head")->Data->Size(), 17);
    EXPECT_EQ(file->GetTable("head")->Checksum, 0x01020300);
    EXPECT_EQ(file->GetTable("post"), nullptr);
    ASSERT_TRUE(file->CMap);
    EXPECT_TRUE(file->CMap->GetEncodingTable(1, 0));
  }
}

// Each tag is "~" followed by three characters made from 6-bit pieces of i, offset from '0', so
// the tags are distinct for every i up to 32000.
TEST_F(PDFFontFileParseTest, ADirectoryOfThousandsOfEmptyTablesKeepsEveryTable) {
  auto tables = MinimalTables(false);
  const size_t own = tables.size();
  std::vector<std::string> tags;
  for (uint32_t i = 0; i < 32000; ++i) {
    std::string tag = "~";
    // For example, i = 65 gives the pieces 0, 1 and 1, so the tag is "~011".
    for (uint32_t shift : {12u, 6u, 0u}) tag += static_cast<char>('0' + ((i >> shift) & 63));
    tags.push_back(tag);
  }
  for (const auto& tag : tags) tables.push_back({tag, ""});
  // A tag listed again replaces the table, as in a small directory.
  tables.push_back({tags[5], "later"});
  auto file = parsedFrom(MakeSfnt(tables));
  for (const auto& tag : tags) {
    auto table = file->GetTable(tag);
    ASSERT_TRUE(table) << tag;
    EXPECT_EQ(table->Data->Size(), tag == tags[5] ? 5 : 0) << tag;
  }
  for (size_t i = 0; i < own; ++i) EXPECT_TRUE(file->GetTable(tables[i].Tag)) << tables[i].Tag;
  // 'z' lies more than 63 past '0', so no generated tag can be "~zzz".
  EXPECT_EQ(file->GetTable("~zzz"), nullptr);
  // The extra tables are not among those embedded, so the rebuilt font equals that of the minimal
  // tables.
  EXPECT_EQ(file->GetFontFileDataForPDF(), parsedFrom(MakeSfnt(MinimalTables(false)))->GetFontFileDataForPDF());
}

TEST_F(PDFFontFileParseTest, BadFontBytesGiveTheirErrors) {
  auto noCmap = MinimalTables(true);
  noCmap.pop_back();
  std::string manyTables = MakeSfnt(MinimalTables(false));
  // Bytes 4 and 5 hold the table count; 0x7FFF entries need far more directory than the font has.
  manyTables.replace(4, 2, U16(0x7FFF));
  std::string backwards = MakeSfnt(MinimalTables(false));
  // 12 + 8 is the offset field of the first directory entry, after its tag and checksum.
  backwards.replace(12 + 8, 4, U32(0xFFFFFFF0));
  // Three entries share one 40-byte table: 120 bytes of tables in a 100-byte font.
  const std::string sharedEntry = "cmap" + U32(0) + U32(60) + U32(40);
  // The 12-byte header holds the scaler, a count of 3 and six zero bytes, and the three entries
  // end at byte 60, where the shared table begins.
  const std::string overlapping = std::string("\0\1\0\0", 4) + U16(3) + std::string(6, '\0') + sharedEntry +
                                  sharedEntry + sharedEntry + MakeCmap({}) + std::string(36, '\0');
  const std::string cannotParse = "Could not parse font file for font \"X\".";
  struct Case {
    std::string name;
    std::string bytes;
    int32_t number;
    std::string message;
  };
  // The error numbers seen here are 2 for a wrong scaler, 5 for a missing required table and 10
  // for bytes that cannot be parsed; a count of 0xFFFF fails like a font with no tables.
  const Case cases[] = {
      {"a web font", "wOFF" + std::string(40, '\0'), 2,
       "Invalid scaler type; expecting 0x74727565 or 0x00010000, but found 0x774F4646."},
      {"no cmap", MakeSfnt(noCmap), 5, "The required font table \"cmap\" was not found for font \"X\"."},
      {"no tables", MakeSfnt({}), 5, "The required font table \"cmap\" was not found for font \"X\"."},
      {"negative count", MakeSfnt({}).replace(4, 2, U16(0xFFFF)), 5,
       "The required font table \"cmap\" was not found for font \"X\"."},
      {"too short for a scaler", "\0\1", 10, cannotParse},
      {"more entries than bytes", manyTables, 10, cannotParse},
      {"offset before the start", backwards, 10, cannotParse},
      {"entries sharing their bytes", overlapping, 10, cannotParse},
  };
  for (const Case& c : cases) {
    auto [number, message] = parseFailure(c.bytes);
    EXPECT_EQ(number, c.number) << c.name;
    EXPECT_EQ(message, c.message) << c.name;
  }
}

TEST_F(PDFFontFileParseTest, AFontCutAtAnyTableBoundaryFailsWithError10) {
  const std::string whole = MakeSfnt(MinimalTables(true));
  // The directory's end and every table's start are boundaries short of the whole font.
  std::vector<size_t> cuts = {0, 4, 12, 12 + 16 * 5};
  for (size_t entry = 0; entry < 10; ++entry) {
    // Each entry's offset field sits 8 bytes into its 16-byte entry; the cut goes at that offset
    // and one byte past it.
    const auto at = 12 + 16 * entry + 8;
    const size_t offset = (static_cast<size_t>(static_cast<unsigned char>(whole[at])) << 24) |
                          (static_cast<size_t>(static_cast<unsigned char>(whole[at + 1])) << 16) |
                          (static_cast<size_t>(static_cast<unsigned char>(whole[at + 2])) << 8) |
                          static_cast<unsigned char>(whole[at + 3]);
    cuts.push_back(offset);
    cuts.push_back(offset + 1);
  }
  for (size_t cut : cuts) {
    ASSERT_LT(cut, whole.size());
    EXPECT_EQ(parseFailure(whole.substr(0, cut)).first, 10) << "cut at " << cut;
  }
  // The whole font parses without error, so each failure above comes from the cut alone.
  EXPECT_EQ(parseFailure(whole).first, 0);
}

using PDFFontFileRebuildTest = FontFileFixture;

TEST_F(PDFFontFileRebuildTest, TenTablesSortedByTagFromOffset172WithPadding) {
  auto tables = MinimalTables(true);
  tables.push_back({"name", "not embedded"});
  auto file = parsedFrom(MakeSfnt(tables, "true"));
  const std::string rebuilt = file->GetFontFileDataForPDF();
  // The header is rebuilt with scaler 0x00010000 even though the source said "true": 10 tables,
  // searchRange 128 (16 × 8), entrySelector 3, rangeShift 32 (160 − 128).
  EXPECT_EQ(rebuilt.substr(0, 12), std::string("\0\1\0\0\0\x0A\0\x80\0\x03\0\x20", 12));
  // The order is byte-wise by tag, so "cvt " comes after "cmap" because 'm' is below 'v'; "name"
  // is not embedded.
  const char* order[] = {"cmap", "cvt ", "fpgm", "glyf", "head", "hhea", "hmtx", "loca", "maxp", "prep"};
  // The tables start right after the 12-byte header and ten 16-byte entries: 12 + 160 = 172.
  uint32_t expectedOffset = 172;
  for (size_t i = 0; i < 10; ++i) {
    const std::string entry = rebuilt.substr(12 + 16 * i, 16);
    auto table = file->GetTable(order[i]);
    const auto length = static_cast<uint32_t>(table->Data->Size());
    EXPECT_EQ(entry, order[i] + U32(static_cast<uint32_t>(table->Checksum)) + U32(expectedOffset) + U32(length));
    EXPECT_EQ(rebuilt.substr(expectedOffset, length), table->Data->StringValue(0, length));
    // Lengths round up to four bytes; the 17-byte head, for example, takes 20 and is followed by 3
    // zero bytes.
    const uint32_t padded = (length + 3) / 4 * 4;
    EXPECT_EQ(rebuilt.substr(expectedOffset + length, padded - length), std::string(padded - length, '\0'));
    expectedOffset += padded;
  }
  // The font ends exactly at the last table's padding, with nothing after it.
  EXPECT_EQ(rebuilt.size(), expectedOffset);
}

TEST_F(PDFFontFileRebuildTest, InstructionTablesAreEmbeddedOnlyWhenPresent) {
  auto file = parsedFrom(MakeSfnt(MinimalTables(false)));
  const std::string rebuilt = file->GetFontFileDataForPDF();
  // With the seven tables, which leave out cvt, fpgm and prep: searchRange 64, entrySelector 2,
  // rangeShift 48 (112 − 64).
  EXPECT_EQ(rebuilt.substr(0, 12), std::string("\0\1\0\0\0\x07\0\x40\0\x02\0\x30", 12));
  EXPECT_EQ(rebuilt.substr(12, 4), "cmap");
  EXPECT_EQ(rebuilt.substr(12 + 16, 4), "glyf");
}

TEST_F(PDFFontFileRebuildTest, AMissingRequiredTableGivesError5NamingTheFirstInLookupOrder) {
  auto tables = MinimalTables(true);
  tables.erase(std::remove_if(tables.begin(), tables.end(),
                              [](const Table& t) { return t.Tag == "hmtx" || t.Tag == "loca"; }),
               tables.end());
  auto file = parsedFrom(MakeSfnt(tables));
  auto [number, message] = failureOf([&] { file->GetFontFileDataForPDF(); });
  EXPECT_EQ(number, 5);
  // hmtx is missing too, but loca is named, so the required tables are looked up in an order of
  // their own and not in sorted tag order.
  EXPECT_EQ(message, "The required font table \"loca\" was not found for font \"X\".");
}

TEST_F(PDFFontFileRebuildTest, TheStreamObjectCarriesTheFontBytesWithTheirLength) {
  auto file = parsedFrom(MakeSfnt(MinimalTables(true)));
  // The list starts with four objects, and the font file is object 5 after both AddObjects_ calls.
  PDFObjectList objects(4);
  file->AddObjects_(objects, nullptr);
  file->AddObjects_(objects, nullptr);
  EXPECT_EQ(file->GetObjectIndex_(), 5);
  const std::string font = file->GetFontFileDataForPDF();
  const std::string length = std::to_string(font.size());
  // /Length and /Length1 both carry the size of the rebuilt font, and the number given to
  // GetPDFCode_ is what GetByteOffset_ answers afterwards.
  EXPECT_EQ(file->GetPDFCode_(1234), "5 0 obj\n<< /Length " + length + " /Length1 " + length + " >>\nstream\n" + font +
                                         "\nendstream\nendobj\n");
  EXPECT_EQ(file->GetByteOffset_(), 1234);
  // ClearReferences_ drops the parsed tables and the cmap, so nothing can be looked up afterwards.
  file->ClearReferences_();
  EXPECT_EQ(file->GetTable("head"), nullptr);
  EXPECT_EQ(file->CMap, nullptr);
}

TEST_F(PDFFontFileRebuildTest, TheStreamObjectIsWrittenInPiecesWithTheTablesUncopied) {
  auto file = parsedFrom(MakeSfnt(MinimalTables(true)));
  PDFObjectList objects(2);
  file->AddObjects_(objects, nullptr);
  const std::string text = file->GetPDFCode_(0);
  std::string joined;
  std::vector<const char*> starts;
  file->WritePDFCode_(77, [&](std::string_view piece) {
    joined += piece;
    // The start address of each piece is kept, so pieces that point into a table's own memory can
    // be recognised.
    starts.push_back(piece.data());
  });
  EXPECT_EQ(joined, text);
  EXPECT_EQ(file->GetByteOffset_(), 77);
  // The writer sends each table from the font file's own bytes, not from a copy.
  for (const char* tag : {"glyf", "hmtx", "cmap"}) {
    const fw::MemoryBlock& table = *file->GetTable(tag)->Data;
    const auto* bytes = reinterpret_cast<const char*>(table.Data());
    EXPECT_NE(std::find(starts.begin(), starts.end(), bytes), starts.end()) << tag;
  }
}

TEST_F(PDFFontFileRebuildTest, PowersOfTwoChecksumsAndSorting) {
  auto file = parsedFrom(MakeSfnt(MinimalTables(false)));
  // Zero and negative numbers give 0; otherwise the result is the highest power of two not above
  // n, for example 10 gives 8.
  for (const auto& [n, power] : {std::pair{-3, 0}, {0, 0}, {1, 1}, {2, 2}, {10, 8}, {16, 16}, {17, 16}})
    EXPECT_EQ(file->LargestSmallerOrEqualPowerOf2(n), power) << n;

  fw::MemoryBlock five(std::string("\0\0\0\5\1", 5));
  // The words are read big-endian, as in the font file.
  five.LittleEndian(false);
  // The first word is 5, and the trailing byte 0x01 counts as a word padded with zeros,
  // 0x01000000, so the sum is 0x01000005.
  EXPECT_EQ(file->GetChecksum(five), 5 + 0x01000000);
  // The padding for the checksum leaves the block itself at 5 bytes.
  EXPECT_EQ(five.Size(), 5);
  EXPECT_EQ(file->GetChecksum(fw::MemoryBlock()), 0);

  std::vector<std::shared_ptr<PDFTrueTypeFontTable>> tables;
  for (const char* tag : {"prep", "cmap", "head", "cvt ", "glyf"}) {
    tables.push_back(std::make_shared<PDFTrueTypeFontTable>());
    tables.back()->Tag = tag;
  }
  file->SortTableArray(tables);
  std::string sorted;
  for (const auto& t : tables) sorted += t->Tag;
  EXPECT_EQ(sorted, "cmapcvt glyfheadprep");
}

// The font files of the installed fonts, located through a fake service.
class PDFFontFileReadingTest : public testing::Test {
protected:
  std::filesystem::path place(const std::string& name) { return mFolder / name; }

  // Reads the font "X" (with the flags) whose face lies in the file.
  std::pair<int32_t, std::string> readFailure(const std::filesystem::path& file, bool bold = false,
                                              bool italic = false) {
    return failureOf([&] { read(file, bold, italic); });
  }
  // The face name gets " Bold" and " Italic" from the flags, such as "X Bold Italic". The fake
  // service exists only in this scope, so the reading must happen within the constructor, which is
  // passed true.
  std::shared_ptr<OpenFontFile> read(const std::filesystem::path& file, bool bold = false, bool italic = false) {
    std::string face = "X";
    if (bold) face += " Bold";
    if (italic) face += " Italic";
    // One face at index 0 in the given file, with format "TrueType".
    FakeFontScope fonts({fw::FontFace{file, 0, face, "", "", "", "TrueType", {}, {}}});
    auto font = std::make_shared<LookedUpFont>("X", bold, italic);
    return std::make_shared<OpenFontFile>(font, true);
  }

  testsupport::TemporaryDirectory mFolder;
};

// The marker in the "name" table tells which of several sfnts was read.
std::string sfntNamed(const std::string& marker) {
  auto tables = MinimalTables(false);
  tables.push_back({"name", marker});
  return MakeSfnt(tables);
}

// A file without a "name" table gives "".
std::string nameTableOf(OpenFontFile& file) {
  auto name = file.GetTable("name");
  return name ? name->Data->StringValue(0, name->Data->Size()) : "";
}

TEST_F(PDFFontFileReadingTest, TheFileKindFollowsTheLastExtensionWithoutCase) {
  const std::string unknown = "Unknown font file format. File: ";
  struct Case {
    std::string name;
    bool withFork;
    std::string kind;
    std::string error;
  };
  // Only the last extension counts, without regard to case: .ttf and .otf read as TrueType, .dfont
  // as a data-fork resource map, and a file with a fork and no extension or .suit as a resource
  // fork. Without a fork those two give no kind and no error, while other extensions raise error
  // 10 naming the path.
  const Case cases[] = {
      {"Some.Font.ttf", false, "TrueType", ""},
      {"FONT.TTF", false, "TrueType", ""},
      {"Font.dfont", false, "DataFork TrueType", ""},
      {"Font.DFont", false, "DataFork TrueType", ""},
      {"Suitcase", true, "Resourcefork TrueType", ""},
      {"Font.suit", true, "Resourcefork TrueType", ""},
      {"Plain", false, "", ""},
      {"Font.suit", false, "", ""},
      {"Font.OTF", false, "TrueType", ""},
      {"Font.ttc", false, "", unknown},
      {"Font.ttf.bak", false, "", unknown},
  };
  for (const Case& c : cases) {
    testsupport::TemporaryDirectory folder;
    const auto path = folder / c.name;
    WriteFile(path, "data");
    // WriteSidecar gives the file a resource fork, which the kinds "Resourcefork TrueType" need.
    if (c.withFork) WriteSidecar(path, MakeResourceFork({{"sfnt", 1, "", "x"}}));
    FakeFontScope fonts(FacesNamed({"X"}));
    OpenFontFile file(std::make_shared<LookedUpFont>("X", false, false), false);
    std::string kind;
    // When the call raises, kind keeps its empty start value.
    auto [number, message] =
        failureOf([&] { kind = file.DetermineFontFileFormat(std::make_shared<fw::FolderItem>(path)); });
    EXPECT_EQ(kind, c.kind) << c.name;
    if (c.error.empty()) {
      EXPECT_EQ(number, 0) << c.name;
    } else {
      EXPECT_EQ(number, 10) << c.name;
      EXPECT_EQ(message, c.error + path.string()) << c.name;
    }
  }
}

TEST_F(PDFFontFileReadingTest, ATrueTypeFileIsReadWhole) {
  WriteFile(place("X.ttf"), sfntNamed("whole"));
  EXPECT_EQ(nameTableOf(*read(place("X.ttf"))), "whole");
}

TEST_F(PDFFontFileReadingTest, FilesThatAreNoFontFilesGiveTheirErrors) {
  // A directory named like a font and a FIFO cannot be read as regular font files.
  std::filesystem::create_directory(place("Folder.ttf"));
  ASSERT_EQ(::mkfifo(place("Pipe.ttf").c_str(), 0600), 0);
  WriteFile(place("Plain"), "no fork");
  WriteFile(place("Forkless"), "no fork");
  // A sidecar without an AppleDouble header yields no fork, and the font fails with error 10
  // instead of 7.
  WriteFile(place("._Forkless"), "a sidecar without an AppleDouble header");
  WriteFile(place("NoSfnt.dfont"), MakeResourceFork({{"FOND", 1, "X", "family"}}));
  WriteFile(place("Garbage.dfont"), "\xFF\xFF\xFF\xFF not a map");
  struct Case {
    std::string name;
    int32_t number;
    std::string message;
  };
  const std::string cannotParse = "Could not parse font file for font \"X\".";
  const Case cases[] = {
      {"Missing.ttf", 1, "Could not find font file for font \"X\"."},
      {"Folder.ttf", 1, "Could not find font file for font \"X\"."},
      {"Pipe.ttf", 3, "Failed to open stream for font \"X\" located at " + place("Pipe.ttf").string() + "."},
      // Without a sidecar the lookup passes over the file: nothing could read its fork.
      {"Plain", 7, "Could not find font \"X.\""},
      {"Forkless", 10, cannotParse},
      {"NoSfnt.dfont", 10, cannotParse},
      {"Garbage.dfont", 10, cannotParse},
  };
  for (const Case& c : cases) {
    auto [number, message] = readFailure(place(c.name));
    EXPECT_EQ(number, c.number) << c.name;
    EXPECT_EQ(message, c.message) << c.name;
  }
}

TEST_F(PDFFontFileReadingTest, AFontFileBeyondTheSizeCapIsRefusedBeforeItIsRead) {
  WriteFile(place("Huge.ttf"), "");
  // The file is sized one byte over the cap without writing data, and the error is 3 with the
  // "could not read" message.
  std::filesystem::resize_file(place("Huge.ttf"), static_cast<uintmax_t>(PDFFontFile::kLargestFontFile) + 1);
  auto [number, message] = readFailure(place("Huge.ttf"));
  EXPECT_EQ(number, 3);
  EXPECT_EQ(message, "Could not read the font file for font \"X\" located at " + place("Huge.ttf").string() + ".");
}

TEST_F(PDFFontFileReadingTest, ASuitcaseGivesTheSfntResourceOfTheFontsStyle) {
  WriteFile(place("Suitcase"), "");
  // "X BOLD" answers the bold request, so names are compared without case; the plain request gets
  // the resource named just "X".
  WriteSidecar(place("Suitcase"), MakeResourceFork({{"FOND", 128, "X", "family"},
                                                    {"sfnt", 300, "X", sfntNamed("plain")},
                                                    {"sfnt", 301, "X BOLD", sfntNamed("bold")},
                                                    {"sfnt", 302, "X Bold Italic", sfntNamed("bold italic")}}));
  EXPECT_EQ(nameTableOf(*read(place("Suitcase"), true, false)), "bold");
  EXPECT_EQ(nameTableOf(*read(place("Suitcase"), true, true)), "bold italic");
  EXPECT_EQ(nameTableOf(*read(place("Suitcase"), false, false)), "plain");
}

TEST_F(PDFFontFileReadingTest, WithoutAResourceOfItsStyleTheFirstIsTaken) {
  WriteFile(place("Styled.suit"), "");
  WriteSidecar(place("Styled.suit"), MakeResourceFork({{"sfnt", 5, "X Bold", sfntNamed("bold")},
                                                       {"sfnt", 6, "X Oblique", sfntNamed("oblique")}}));
  // No resource is named plain "X", so the plain request gets the first sfnt; "X Oblique" answers
  // the italic request.
  EXPECT_EQ(nameTableOf(*read(place("Styled.suit"), false, false)), "bold");
  EXPECT_EQ(nameTableOf(*read(place("Styled.suit"), false, true)), "oblique");
}

TEST_F(PDFFontFileReadingTest, ADfontIsReadFromItsDataForkInPlace) {
  WriteFile(place("X.dfont"), MakeResourceFork({{"sfnt", 1, "X Italic", sfntNamed("italic")},
                                               {"sfnt", 2, "X", sfntNamed("regular")}}));
  // A .dfont holds the resource map in the file's own bytes, so no sidecar is written.
  EXPECT_EQ(nameTableOf(*read(place("X.dfont"))), "regular");
  EXPECT_EQ(nameTableOf(*read(place("X.dfont"), false, true)), "italic");
}

TEST_F(PDFFontFileReadingTest, ADfontOfThousandsOfTypesAndReferencesGivesTheResourceOfTheStyle) {
  std::vector<Resource> resources;
  // As many as the map's 16-bit offset to its names allows.
  for (uint32_t t = 0; t < 1000; ++t) resources.push_back({"T" + U16(t) + "t", 1, "", "x"});
  resources.push_back({"sfnt", 0, "", sfntNamed("first")});
  // 2999 unnamed sfnts that are not fonts lie between the first resource and the styled ones, so
  // the styled ones are found by name and not by position.
  for (int16_t r = 1; r < 3000; ++r) resources.push_back({"sfnt", r, "", "not a font"});
  resources.push_back({"sfnt", 3000, "X Bold", sfntNamed("bold")});
  resources.push_back({"sfnt", 3001, "X Italic", sfntNamed("italic")});
  WriteFile(place("Many.dfont"), MakeResourceFork(resources));
  EXPECT_EQ(nameTableOf(*read(place("Many.dfont"), true, false)), "bold");
  EXPECT_EQ(nameTableOf(*read(place("Many.dfont"), false, true)), "italic");
  // No sfnt is named "X", so the plain request gets the first sfnt, ID 0.
  EXPECT_EQ(nameTableOf(*read(place("Many.dfont"), false, false)), "first");
}

}  // namespace
