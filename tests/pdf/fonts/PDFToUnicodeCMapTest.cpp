/*
 * Tests how a ToUnicode CMap is built. GatherPairs turns a TrueType cmap subtable into
 * glyph-to-Unicode pairs sorted by glyph, using the lowest code that reaches each glyph and
 * converting Macintosh Roman codes to Unicode. MakeCMapText writes those pairs between a fixed
 * header and trailer as bfchar lines and array-form bfrange lines. Blocks hold at most 100 lines,
 * and no range crosses a multiple of 256 or carries a character above U+00FF. readBack parses the
 * text again so the tests can check that the same glyphs come back with the same text.
 */
#include "pdf/fonts/PDFToUnicodeCMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "framework/core/MemoryBlock.h"
#include "pdf/fonts/FontBytes.h"
#include "pdf/fonts/PDFFont.h"
#include "pdf/fonts/PDFTrueTypeCMap.h"
#include "pdf/fonts/PDFTrueTypeCMapSubtable.h"
#include "pdf/fonts/SampleFont.h"

namespace {

using Pair = PDFToUnicodeCMap::Pair;
using fonttest::Format0;
using fonttest::Format4;
using fonttest::MakeCmap;

// The fixed text that opens every map, declaring a two-byte code space from 0000 to FFFF.
const std::string kHeader =
    "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
    "/CIDSystemInfo <</Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
    "/CMapType 2 def\n1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
const std::string kTrailer = "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";

// Parses raw cmap bytes and returns the subtable for the given platform and encoding, which the
// tests assert is not null.
std::shared_ptr<PDFTrueTypeCMapSubtable> subtableOf(const std::string& cmapBytes, int32_t platform,
                                                    int32_t encoding) {
  PDFTrueTypeCMap cmap;
  cmap.ParseData(fw::MemoryBlock(cmapBytes));
  return cmap.GetEncodingTable(platform, encoding);
}

// Builds the 256 glyph bytes of a format 0 subtable; every code not listed maps to glyph 0.
std::vector<uint8_t> glyphsFor(const std::vector<std::pair<int, uint8_t>>& codes) {
  std::vector<uint8_t> glyphs(256, 0);
  for (const auto& [code, glyph] : codes) glyphs[static_cast<size_t>(code)] = glyph;
  return glyphs;
}

// Writes the pairs as "glyph:unicode " with a trailing space, so an empty list compares as "".
std::string pairsText(const std::vector<Pair>& pairs) {
  std::string text;
  for (const Pair& pair : pairs) text += std::to_string(pair.Glyph) + ":" + std::to_string(pair.Unicode) + " ";
  return text;
}

struct PairsCase {
  const char* name;
  std::string cmap;
  int32_t platform;
  int32_t encoding;
  std::string pairs;
};

class ToUnicodePairsTest : public testing::TestWithParam<PairsCase> {};

TEST_P(ToUnicodePairsTest, EveryReachedGlyphCarriesTheLowestCodeAsUnicode) {
  const PairsCase& c = GetParam();
  const auto subtable = subtableOf(c.cmap, c.platform, c.encoding);
  ASSERT_NE(subtable, nullptr);
  EXPECT_EQ(pairsText(PDFToUnicodeCMap::GatherPairs(subtable)), c.pairs);
}

INSTANTIATE_TEST_SUITE_P(
    Subtables, ToUnicodePairsTest,
    testing::Values(
        PairsCase{"four codes", MakeCmap({{3, 1, Format0(glyphsFor({{32, 3}, {33, 4}, {65, 36}}))}}), 3, 1,
                  "3:32 4:33 36:65 "},
        PairsCase{"nothing mapped", MakeCmap({{3, 1, Format0({})}}), 3, 1, ""},
        PairsCase{"the lower code wins", MakeCmap({{3, 1, Format0(glyphsFor({{0xA0, 3}, {32, 3}, {200, 2}}))}}), 3,
                  1, "2:200 3:32 "},
        PairsCase{"the missing-character glyph is never listed, whatever code reaches it",
                  MakeCmap({{3, 1, Format0(glyphsFor({{0, 5}}))}}), 3, 1, "5:0 "},
        // Mac OS Roman 0x80 is Ä, 0xDB the euro sign, 0xD2 and 0xD3 the curly double quotes.
        PairsCase{"Macintosh Roman codes become Unicode",
                  MakeCmap({{1, 0, Format0(glyphsFor({{0x41, 1}, {0x80, 2}, {0xDB, 3}, {0xD2, 5}, {0xD3, 6}}))}}), 1,
                  0, "1:65 2:196 3:8364 5:8220 6:8221 "},
        // Segments: U+0041 to U+0042 by delta to glyphs 1 and 2; U+20AC to glyph 7; U+FFFF ends.
        PairsCase{"characters past the first 256 codes",
                  MakeCmap({{3, 1,
                             Format4({{0x41, 0x42, static_cast<uint32_t>(1 - 0x41) & 0xFFFF, 0},
                                      {0x20AC, 0x20AC, static_cast<uint32_t>(7 - 0x20AC) & 0xFFFF, 0},
                                      {0xFFFF, 0xFFFF, 1, 0}},
                                     {})}}),
                  3, 1, "1:65 2:66 7:8364 "}),
    [](const testing::TestParamInfo<PairsCase>& info) {
      // gtest accepts only letters, digits and underscores in a test name, so every other
      // character becomes '_'.
      std::string name = info.param.name;
      for (char& ch : name)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

TEST(ToUnicodeTextTest, SinglesGoToBfcharAndRunsToArrayBfrangesBeforeTheClosingLines) {
  // Glyph 0 and glyph 36 stand alone and become bfchar lines, while glyphs 3 and 4 are adjacent
  // and become one range whose array lists both characters. The bfchar block is written before the
  // bfrange block.
  const std::string text = PDFToUnicodeCMap::MakeCMapText({{0, 0}, {3, 32}, {4, 33}, {36, 65}});
  EXPECT_EQ(text, kHeader +
                      "2 beginbfchar\n<0000><0000>\n<0024><0041>\nendbfchar\n"
                      "1 beginbfrange\n<0003><0004> [<0020><0021>]\nendbfrange\n" +
                      kTrailer);
}

TEST(ToUnicodeTextTest, WithoutSubtableEveryCodeButTheMissingGlyphsIsItsOwnGlyphInOneRange) {
  // With no subtable, GatherPairs maps each code from 1 to 255 to itself, and all of them fit in
  // one range inside the first block of 256.
  const std::string text = PDFToUnicodeCMap::MakeCMapText(PDFToUnicodeCMap::GatherPairs(nullptr));
  std::string codes;
  for (int code = 1; code < 256; ++code) {
    char digits[8];
    snprintf(digits, sizeof digits, "<%04X>", code);
    codes += digits;
  }
  EXPECT_EQ(text, kHeader + "1 beginbfrange\n<0001><00FF> [" + codes + "]\nendbfrange\n" + kTrailer);
}

struct BlockCase {
  const char* name;
  std::vector<Pair> pairs;
  std::vector<std::string> blockHeads;
};

// Lines that open a block, in order.
std::vector<std::string> blockHeadsOf(const std::string& text) {
  std::vector<std::string> heads;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find('\n', start);
    const std::string line = text.substr(start, end - start);
    if (line.find("beginbf") != std::string::npos) heads.push_back(line);
    start = end + 1;
  }
  return heads;
}

// Glyphs two apart are never adjacent, so every pair becomes its own bfchar line.
std::vector<Pair> isolated(int count, int firstGlyph = 0) {
  std::vector<Pair> pairs;
  for (int i = 0; i < count; ++i) pairs.push_back({firstGlyph + 2 * i, i});
  return pairs;
}

// Each run is two adjacent glyphs with the same character, so each becomes one array range, and a
// gap of two glyphs keeps the runs apart.
std::vector<Pair> runsOfTwo(int count, int firstGlyph) {
  std::vector<Pair> pairs;
  for (int i = 0; i < count; ++i) {
    pairs.push_back({firstGlyph + 4 * i, i});
    pairs.push_back({firstGlyph + 4 * i + 1, i});
  }
  return pairs;
}

class ToUnicodeBlocksTest : public testing::TestWithParam<BlockCase> {};

TEST_P(ToUnicodeBlocksTest, BlocksHoldAtMostAHundredLinesAndFullOnesComeInTheOrderTheyFill) {
  // Full blocks are written as soon as they fill, and what is left comes at the end with bfchar
  // before bfrange. For example, 100 runs fill a bfrange block first, then 150 singles give blocks
  // of 100 and 50.
  EXPECT_EQ(blockHeadsOf(PDFToUnicodeCMap::MakeCMapText(GetParam().pairs)), GetParam().blockHeads);
}

std::vector<Pair> concat(std::vector<Pair> a, const std::vector<Pair>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

INSTANTIATE_TEST_SUITE_P(
    Splits, ToUnicodeBlocksTest,
    testing::Values(
        BlockCase{"256 isolated", isolated(256), {"100 beginbfchar", "100 beginbfchar", "56 beginbfchar"}},
        BlockCase{"100 runs then 150 singles",
                  concat(runsOfTwo(100, 0), isolated(150, 1024)),
                  {"100 beginbfrange", "100 beginbfchar", "50 beginbfchar"}},
        BlockCase{"a partial bfchar block before a partial bfrange block",
                  concat(runsOfTwo(30, 0), isolated(20, 1024)), {"20 beginbfchar", "30 beginbfrange"}}),
    [](const testing::TestParamInfo<BlockCase>& info) {
      std::string name = info.param.name;
      for (char& ch : name)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

// What a reader makes of the map: every glyph with its text, read from the bfchar lines and
// the bfrange lines alike, and the glyph spans of the bfrange lines and the glyphs of the
// bfchar lines as written.
struct ReadBack {
  std::vector<Pair> Pairs;
  std::vector<std::string> RangeSpans;
  std::vector<int32_t> Singles;
};

ReadBack readBack(const std::string& text) {
  ReadBack result;
  // Reads the four hex digits after the '<' at the given offset. The glyph span starts at 0 and 6
  // of a line, and a range's array entries start at 14 + 6k, since "<gggg><gggg> [" is 14
  // characters.
  const auto hexAt = [&](size_t at) { return static_cast<int32_t>(std::stoi(text.substr(at + 1, 4), nullptr, 16)); };
  bool inChars = false;
  bool inRanges = false;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find('\n', start);
    const std::string line = text.substr(start, end - start);
    if (line.find("beginbfchar") != std::string::npos) {
      inChars = true;
    } else if (line.find("beginbfrange") != std::string::npos) {
      inRanges = true;
    } else if (line == "endbfchar") {
      inChars = false;
    } else if (line == "endbfrange") {
      inRanges = false;
    } else if (inChars) {
      result.Singles.push_back(hexAt(start));
      result.Pairs.push_back({hexAt(start), hexAt(start + 6)});
    } else if (inRanges) {
      result.RangeSpans.push_back(line.substr(0, 12));
      const int32_t first = hexAt(start);
      for (int32_t glyph = first; glyph <= hexAt(start + 6); ++glyph)
        result.Pairs.push_back({glyph, hexAt(start + 14 + 6 * static_cast<size_t>(glyph - first))});
    }
    start = end + 1;
  }
  // Sorting by glyph makes the comparison independent of block order; each glyph appears only
  // once, so an unstable sort is enough.
  std::sort(result.Pairs.begin(), result.Pairs.end(), [](const Pair& a, const Pair& b) { return a.Glyph < b.Glyph; });
  return result;
}

// Consecutive glyphs with consecutive characters, the simplest input that forms a range.
std::vector<Pair> runOf(int32_t firstGlyph, int32_t lastGlyph, int32_t firstUnicode) {
  std::vector<Pair> pairs;
  for (int32_t glyph = firstGlyph; glyph <= lastGlyph; ++glyph)
    pairs.push_back({glyph, firstUnicode + glyph - firstGlyph});
  return pairs;
}

struct BoundaryCase {
  const char* name;
  std::vector<Pair> pairs;
  std::vector<std::string> rangeSpans;
  std::vector<int32_t> singles;
};

// gtest prints a failing parameter as its name instead of its raw bytes.
void PrintTo(const BoundaryCase& c, std::ostream* out) { *out << c.name; }

class ToUnicodeBoundaryTest : public testing::TestWithParam<BoundaryCase> {};

// A range's codes may differ only in their last byte: readers that keep to that rule read
// a longer range as something else. Ghostscript reads a range's text by its last byte alone.
TEST_P(ToUnicodeBoundaryTest, RangesEndAtEachMultipleOf256AndTheSameGlyphsReadBackTheSameText) {
  const BoundaryCase& c = GetParam();
  const ReadBack back = readBack(PDFToUnicodeCMap::MakeCMapText(c.pairs));
  EXPECT_EQ(back.RangeSpans, c.rangeSpans);
  EXPECT_EQ(back.Singles, c.singles);
  EXPECT_EQ(pairsText(back.Pairs), pairsText(c.pairs));
}

// from | 0xFF is the last glyph of from's block of 256, so 0x0003..0x0919 gives 0003-00FF,
// 0100-01FF, and so on up to 0900-0919.
std::vector<std::string> spansOf256From(int32_t first, int32_t last) {
  std::vector<std::string> spans;
  for (int32_t from = first; from <= last; from = (from | 0xFF) + 1) {
    char span[16];
    snprintf(span, sizeof span, "<%04X><%04X>", from, std::min(last, from | 0xFF));
    spans.push_back(span);
  }
  return spans;
}

// Glyphs of a large font whose characters all lie below U+0100.
std::vector<Pair> latinRun(int32_t firstGlyph, int32_t lastGlyph) {
  std::vector<Pair> pairs;
  // 0x20 + glyph % 0xC0 stays between 0x20 and 0xDF, so no glyph is pushed onto a line of its own
  // by its character.
  for (int32_t glyph = firstGlyph; glyph <= lastGlyph; ++glyph) pairs.push_back({glyph, 0x20 + glyph % 0xC0});
  return pairs;
}

std::vector<int32_t> glyphsFrom(int32_t first, int32_t last) {
  std::vector<int32_t> glyphs;
  for (int32_t glyph = first; glyph <= last; ++glyph) glyphs.push_back(glyph);
  return glyphs;
}

INSTANTIATE_TEST_SUITE_P(
    Boundaries, ToUnicodeBoundaryTest,
    testing::Values(
        BoundaryCase{"a run inside one block of 256", runOf(0x0103, 0x0120, 0x0041), {"<0103><0120>"}, {}},
        BoundaryCase{"a run over one boundary", runOf(0x00FE, 0x0101, 0x0061), {"<00FE><00FF>", "<0100><0101>"}, {}},
        // Cut at the boundary, each side is one glyph: a bfchar line each.
        BoundaryCase{"two glyphs either side of a boundary", runOf(0x02FF, 0x0300, 0x0041), {}, {0x02FF, 0x0300}},
        BoundaryCase{"a run of a large font's glyphs", latinRun(0x0003, 0x0919), spansOf256From(0x0003, 0x0919), {}},
        BoundaryCase{"a run that ends on a boundary's last glyph", runOf(0x0F00, 0x0FFF, 0x0000), {"<0F00><0FFF>"},
                     {}},
        BoundaryCase{"a run that starts on a boundary's last glyph",
                     concat(runOf(0x00FF, 0x0100, 0x00DF), runOf(0x0102, 0x0103, 0x0030)), {"<0102><0103>"},
                     {0x00FF, 0x0100}},
        BoundaryCase{"characters past U+00FF, each on a line of its own", runOf(0x0B82, 0x0B85, 0x20AA), {},
                     glyphsFrom(0x0B82, 0x0B85)},
        BoundaryCase{"a run whose characters pass U+00FF", runOf(0x00F0, 0x0110, 0x00F0), {"<00F0><00FF>"},
                     glyphsFrom(0x0100, 0x0110)}),
    [](const testing::TestParamInfo<BoundaryCase>& info) {
      std::string name = info.param.name;
      for (char& ch : name)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

TEST(ToUnicodeTextTest, StreamObjectCountsTheCMapBytesUpToTheLastLineFeed) {
  // Checks the written stream object against the map text for the sample font's default encoding
  // table.
  fonttest::SampleFonts fonts;
  auto font = fonts.Load(fonttest::SampleFontSpec{});
  // The expected text numbers the object 6, the number this list is created with.
  PDFObjectList objects(6);
  auto shared = std::make_shared<PDFToUnicodeCMap>(font);
  shared->AddObjects_(objects, nullptr);
  // The offset passed in is the one GetByteOffset_ reports afterwards.
  const std::string text = shared->GetPDFCode_(1234);
  EXPECT_EQ(shared->GetByteOffset_(), 1234);
  const std::string cmap =
      PDFToUnicodeCMap::MakeCMapText(PDFToUnicodeCMap::GatherPairs(font->GetDefaultEncodingTable()));
  // /Length is the size of the map text, which ends with the trailer's last line feed just before
  // "endstream".
  EXPECT_EQ(text, "6 0 obj\n<< /Length " + std::to_string(cmap.size()) + " >>\nstream\n" + cmap +
                      "endstream\nendobj\n");
  EXPECT_EQ(cmap, kHeader +
                      "1 beginbfrange\n<0001><0004> [<0041><0042><006C><0020>]\nendbfrange\n" + kTrailer);
}

}  // namespace
