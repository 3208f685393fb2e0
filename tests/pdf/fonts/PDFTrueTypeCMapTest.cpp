/*
 * Tests how a TrueType cmap table is parsed. ParseData reads the encoding records (platform,
 * encoding and offset) and builds one subtable per record according to its format.
 * GetEncodingTable returns the first subtable whose IDs match, or null if none does. Formats 0, 4
 * and 6 map codes to glyphs; the other known formats keep only their header and raw bytes.
 * Records, counts and lengths that run outside the table are skipped or cut, an unknown format
 * throws error 6, and the subtables parsed before it are kept.
 */
#include "pdf/fonts/PDFTrueTypeCMap.h"

#include <gtest/gtest.h>

#include "pdf/document/PDFDocumentException.h"
#include "pdf/fonts/FontBytes.h"
#include "pdf/fonts/PDFTrueTypeCMapSubtable.h"
#include "pdf/fonts/PDFTrueTypeCMapSubtableType4.h"

namespace {

using namespace fonttest;

std::shared_ptr<PDFTrueTypeCMap> parsed(const std::string& table) {
  auto cmap = std::make_shared<PDFTrueTypeCMap>();
  cmap->ParseData(fw::MemoryBlock(table));
  return cmap;
}

struct Lookup {
  int32_t code;
  int32_t glyph;
};

// A failure names the code that gave the wrong glyph.
void expectGlyphs(PDFTrueTypeCMapSubtable& subtable, const std::vector<Lookup>& lookups) {
  for (const Lookup& l : lookups) EXPECT_EQ(subtable.GetGlyphIndex(l.code), l.glyph) << "code " << l.code;
}

TEST(PDFTrueTypeCMapTest, Format0MapsTheBytesOfCodes0To255) {
  std::vector<uint8_t> glyphs(256);
  // Code i maps to glyph 255 - i, so 65 gives 190; codes -1 and 256 lie outside the table and give
  // 0.
  for (size_t i = 0; i < 256; ++i) glyphs[i] = static_cast<uint8_t>(255 - i);
  auto subtable = parsed(MakeCmap({{1, 0, Format0(glyphs)}}))->GetEncodingTable(1, 0);
  ASSERT_TRUE(subtable);
  EXPECT_EQ(subtable->Format, 0.0f);
  expectGlyphs(*subtable, {{0, 255}, {65, 190}, {255, 0}, {254, 1}, {-1, 0}, {256, 0}});
}

TEST(PDFTrueTypeCMapTest, Format4MapsSegmentsByDeltaAndByRangeOffset) {
  // Segment 0: 65..67 through the glyph index array with delta 10; segment 1: 97..99 by
  // delta 65535 (c - 1); the closing segment 0xFFFF.
  auto table =
      MakeCmap({{3, 1, Format4({{65, 67, 10, 6}, {97, 99, 65535, 0}, {0xFFFF, 0xFFFF, 1, 0}}, {7, 0, 65530})}});
  auto subtable = std::dynamic_pointer_cast<PDFTrueTypeCMapSubtableType4>(parsed(table)->GetEncodingTable(3, 1));
  ASSERT_TRUE(subtable);
  EXPECT_EQ(subtable->SegCountX2, 6);
  EXPECT_EQ(subtable->GlyphIndexArray, (std::vector<int32_t>{7, 0, 65530}));
  // 65 reads array entry 7 and adds 10 to get 17. 66 reads 0 and stays 0, since a zero entry gets
  // no delta. 67 gives 65530 + 10 mod 65536 = 4, and 97 + 65535 wraps to 96. 0xFFFF + 1 wraps to
  // 0.
  expectGlyphs(*subtable,
               {{65, 17}, {66, 0}, {67, 4}, {97, 96}, {99, 98}, {64, 0}, {80, 0}, {100, 0}, {0xFFFF, 0}, {-5, 0}});
  // The count adds the code spans of the three segments, including 66, which maps to 0.
  EXPECT_EQ(subtable->GetGlyphCount(), 3 + 3 + 1);
}

TEST(PDFTrueTypeCMapTest, Format4RangeOffsetsOutsideTheArrayAndCodesBelowTheFirstSegmentMapNothing) {
  // Unsorted: the first segment starts at 100, so code 50 of the second answers 0.
  auto table = MakeCmap({{3, 1, Format4({{100, 102, 0, 40}, {50, 50, 5, 0}}, {9})}});
  auto subtable = parsed(table)->GetEncodingTable(3, 1);
  // The range offset 40 points beyond the one-entry array, so codes 100 and 102 give 0.
  expectGlyphs(*subtable, {{100, 0}, {102, 0}, {50, 0}});
  auto empty = parsed(MakeCmap({{3, 1, Format4({}, {})}}))->GetEncodingTable(3, 1);
  expectGlyphs(*empty, {{0, 0}, {65, 0}});
}

TEST(PDFTrueTypeCMapTest, AFormat4SegmentCountRunningPastTheTableMapsNothing) {
  std::string subtable = Format4({{65, 90, 1, 0}}, {});
  // Byte 6 is the high byte of segCountX2, after the format, length and language words.
  subtable[6] = '\x7F';  // segCountX2 far beyond the subtable's bytes
  auto cut = parsed(MakeCmap({{3, 1, subtable}}))->GetEncodingTable(3, 1);
  ASSERT_TRUE(cut);
  expectGlyphs(*cut, {{65, 0}, {70, 0}});
}

TEST(PDFTrueTypeCMapTest, Format6MapsARunFromItsFirstCode) {
  auto subtable = parsed(MakeCmap({{1, 0, Format6(32, {5, 6, 7})}}))->GetEncodingTable(1, 0);
  // Codes outside 32..34 give 0, and an empty run maps nothing.
  expectGlyphs(*subtable, {{31, 0}, {32, 5}, {33, 6}, {34, 7}, {35, 0}});
  auto none = parsed(MakeCmap({{1, 0, Format6(32, {})}}))->GetEncodingTable(1, 0);
  expectGlyphs(*none, {{32, 0}});
}

TEST(PDFTrueTypeCMapTest, TheOtherKnownFormatsKeepTheirHeaderAndMapNothing) {
  struct Case {
    std::string subtable;
    float format;
    int32_t language;
    int64_t length;
  };
  // Each expected length is the subtable's full size: for example, the 12-byte long header plus 20
  // body bytes gives 32, and the format 2 length word of 518 covers its 6 header bytes and 512
  // zero bytes.
  const Case cases[] = {
      {LongFormat(8, 7, std::string(20, '\1')), 8.0f, 7, 32},
      {LongFormat(10, 0, std::string(8, '\1')), 10.0f, 0, 20},
      {LongFormat(12, 3, U32(1) + U32(65) + U32(90) + U32(3)), 12.0f, 3, 28},
      {LongFormat(13, 0, U32(1) + U32(0) + U32(0x10FFFF) + U32(1)), 13.0f, 0, 28},
      {U16(2) + U16(518) + U16(5) + std::string(512, '\0'), 2.0f, 5, 518},
      {Format14(), 14.0f, 0, 10},
  };
  for (const Case& c : cases) {
    auto subtable = parsed(MakeCmap({{3, 10, c.subtable}}))->GetEncodingTable(3, 10);
    ASSERT_TRUE(subtable) << c.format;
    EXPECT_EQ(subtable->Format, c.format);
    EXPECT_EQ(subtable->Language, c.language);
    EXPECT_EQ(subtable->RawData->Size(), c.length);
    expectGlyphs(*subtable, {{0, 0}, {65, 0}, {0x10000, 0}});
  }
}

TEST(PDFTrueTypeCMapTest, AVariationSequenceTableIsKeptBesideTheFormat4Table) {
  auto cmap = parsed(MakeCmap({{0, 5, Format14()}, {3, 1, Format4({{65, 65, 1, 0}}, {})}}));
  ASSERT_TRUE(cmap->GetEncodingTable(0, 5));
  // Code 65 plus delta 1 gives 66 in the format 4 table, which the format 14 record before it does
  // not hide.
  EXPECT_EQ(cmap->GetEncodingTable(3, 1)->GetGlyphIndex(65), 66);
}

TEST(PDFTrueTypeCMapTest, TheEarlierOfTwoRecordsWithTheSameIDsIsAnswered) {
  auto cmap = parsed(MakeCmap({{1, 0, Format6(0, {1})}, {1, 0, Format6(0, {2})}}));
  // Both records are (1, 0), and only the first is returned; IDs with no record, or a table with
  // no records at all, give null.
  EXPECT_EQ(cmap->GetEncodingTable(1, 0)->GetGlyphIndex(0), 1);
  EXPECT_EQ(cmap->GetEncodingTable(3, 1), nullptr);
  EXPECT_EQ(parsed(MakeCmap({}))->GetEncodingTable(1, 0), nullptr);
}

TEST(PDFTrueTypeCMapTest, AnUnknownFormatRaisesError6AfterKeepingTheEarlierSubtables) {
  auto cmap = std::make_shared<PDFTrueTypeCMap>();
  try {
    cmap->ParseData(fw::MemoryBlock(MakeCmap({{3, 1, Format4({}, {})}, {3, 2, U16(7) + U16(0x8000) + U32(12)}})));
    FAIL() << "no error";
  } catch (const PDFDocumentException& e) {
    EXPECT_EQ(e.ErrorNumber(), 6);
    // The bytes 0007 8000 are the format read as an integer, 7, and as 16.16 fixed point, 7.5.
    EXPECT_EQ(e.Message(), "Invalid encoding subtable version 7 (int) or 7.5 (float).");
  }
  EXPECT_TRUE(cmap->GetEncodingTable(3, 1));
}

TEST(PDFTrueTypeCMapTest, RecordsAndSubtablesOutsideTheTableAreSkipped) {
  std::string table = MakeCmap({{1, 0, Format6(0, {1})}, {3, 1, Format6(0, {2})}});
  // Byte 2 is the high byte of the record count, and only the two records that fit in the table
  // are read.
  table[2] = '\x7F';  // the record count claims 0x7F02 records
  table.replace(12 + 4, 4, U32(0xFFFFFFF0));  // the second record points before the table
  auto cmap = parsed(table);
  EXPECT_EQ(cmap->GetEncodingTable(1, 0)->GetGlyphIndex(0), 1);
  EXPECT_EQ(cmap->GetEncodingTable(3, 1), nullptr);
  // A length beyond the table keeps only the bytes that are there.
  std::string longer = MakeCmap({{1, 0, Format6(10, {1, 2})}});
  // At offsets 12 + 2 and 12 + 8 of the format 6 subtable sit its length and entry-count words;
  // the subtable itself holds 10 header bytes and 2 entries, which makes 14 bytes.
  longer.replace(12 + 2, 2, U16(0xFFFF));
  longer.replace(12 + 8, 2, U16(500));
  auto cut = parsed(longer)->GetEncodingTable(1, 0);
  EXPECT_EQ(cut->RawData->Size(), 14);
  expectGlyphs(*cut, {{10, 1}, {11, 2}, {12, 0}});
  // A one-byte table is too short to hold a record count, so it yields no subtables.
  EXPECT_EQ(parsed("\0")->GetEncodingTable(1, 0), nullptr);
}

TEST(PDFTrueTypeCMapTest, ThousandsOfRecordsOverOneSubtableAreReadOnlyUpToManyTimesTheTable) {
  const std::string subtable = Format6(0, std::vector<uint32_t>(2000, 1));
  const uint32_t records = 4000;
  // All 4000 records point at the one subtable placed after them, at offset 4 + 8 × 4000 = 32004.
  std::string table = U16(0) + U16(records);
  for (uint32_t k = 0; k < records; ++k) table += U16(3) + U16(k) + U32(4 + 8 * records);
  table += subtable;
  auto cmap = parsed(table);
  ASSERT_TRUE(cmap->GetEncodingTable(3, 0));
  EXPECT_EQ(cmap->GetEncodingTable(3, 0)->GetGlyphIndex(5), 1);
  // 4010 bytes per subtable against a 36014-byte table: 16 times the table is 144 subtables.
  EXPECT_TRUE(cmap->GetEncodingTable(3, 143));
  EXPECT_FALSE(cmap->GetEncodingTable(3, 144));
}

}  // namespace
