#include "pdf/fonts/PDFToUnicodeCMap.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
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

const std::string kHeader =
    "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
    "/CIDSystemInfo <</Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
    "/CMapType 2 def\n1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
const std::string kTrailer = "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";

std::shared_ptr<PDFTrueTypeCMapSubtable> subtableOf(const std::string& cmapBytes, int32_t platform,
                                                    int32_t encoding) {
  PDFTrueTypeCMap cmap;
  cmap.ParseData(fw::MemoryBlock(cmapBytes));
  return cmap.GetEncodingTable(platform, encoding);
}

std::vector<uint8_t> glyphsFor(const std::vector<std::pair<int, uint8_t>>& codes) {
  std::vector<uint8_t> glyphs(256, 0);
  for (const auto& [code, glyph] : codes) glyphs[static_cast<size_t>(code)] = glyph;
  return glyphs;
}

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
      std::string name = info.param.name;
      for (char& ch : name)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

TEST(ToUnicodeTextTest, SinglesGoToBfcharAndRunsToArrayBfrangesBeforeTheClosingLines) {
  const std::string text = PDFToUnicodeCMap::MakeCMapText({{0, 0}, {3, 32}, {4, 33}, {36, 65}});
  EXPECT_EQ(text, kHeader +
                      "2 beginbfchar\n<0000><0000>\n<0024><0041>\nendbfchar\n"
                      "1 beginbfrange\n<0003><0004> [<0020><0021>]\nendbfrange\n" +
                      kTrailer);
}

TEST(ToUnicodeTextTest, WithoutSubtableEveryCodeButTheMissingGlyphsIsItsOwnGlyphInOneRange) {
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

std::vector<Pair> isolated(int count, int firstGlyph = 0) {
  std::vector<Pair> pairs;
  for (int i = 0; i < count; ++i) pairs.push_back({firstGlyph + 2 * i, i});
  return pairs;
}

std::vector<Pair> runsOfTwo(int count, int firstGlyph) {
  std::vector<Pair> pairs;
  for (int i = 0; i < count; ++i) {
    pairs.push_back({firstGlyph + 3 * i, i});
    pairs.push_back({firstGlyph + 3 * i + 1, i});
  }
  return pairs;
}

class ToUnicodeBlocksTest : public testing::TestWithParam<BlockCase> {};

TEST_P(ToUnicodeBlocksTest, BlocksHoldAtMostAHundredLinesAndFullOnesComeInTheOrderTheyFill) {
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
                  concat(runsOfTwo(100, 0), isolated(150, 1000)),
                  {"100 beginbfrange", "100 beginbfchar", "50 beginbfchar"}},
        BlockCase{"a partial bfchar block before a partial bfrange block",
                  concat(runsOfTwo(30, 0), isolated(20, 1000)), {"20 beginbfchar", "30 beginbfrange"}}),
    [](const testing::TestParamInfo<BlockCase>& info) {
      std::string name = info.param.name;
      for (char& ch : name)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

TEST(ToUnicodeTextTest, StreamObjectCountsTheCMapBytesUpToTheLastLineFeed) {
  fonttest::SampleFonts fonts;
  auto font = fonts.Load(fonttest::SampleFontSpec{});
  PDFObjectList objects(6);
  auto shared = std::make_shared<PDFToUnicodeCMap>(font);
  shared->AddObjects_(objects, nullptr);
  const std::string text = shared->GetPDFCode_(1234);
  EXPECT_EQ(shared->GetByteOffset_(), 1234);
  const std::string cmap = PDFToUnicodeCMap::MakeCMapText(PDFToUnicodeCMap::GatherPairs(font->GetDefaultEncodingTable()));
  EXPECT_EQ(text, "6 0 obj\n<< /Length " + std::to_string(cmap.size()) + " >>\nstream\n" + cmap +
                      "endstream\nendobj\n");
  EXPECT_EQ(cmap, kHeader +
                      "1 beginbfrange\n<0001><0004> [<0041><0042><006C><0020>]\nendbfrange\n" + kTrailer);
}

}  // namespace
