/*
 * Tests loading a font's data through the SampleFonts helper. Each test builds a SampleFontSpec
 * that differs from the default sample font in one thing, loads it, and checks either the
 * PDFDocumentException it raises or a value read back. Three parameterized suites cover refused
 * tables, the choice and decoding of the PostScript name from 'name' records, and metrics scaled
 * to thousandths of an em. Plain tests cover the accepted Macintosh cmap and damaged 'name'
 * tables. Every suite passes the same lambda that turns a case's description into a legal gtest
 * name.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "pdf/document/PDFDocumentException.h"
#include "pdf/fonts/FontBytes.h"
#include "pdf/fonts/PDFCIDFont.h"
#include "pdf/fonts/PDFFont.h"
#include "pdf/fonts/PDFFontMetrics.h"
#include "pdf/fonts/PDFTrueTypeCMapSubtable.h"
#include "pdf/fonts/SampleFont.h"

// Loading a font's data: the tables it needs, what is refused, the PostScript name and the
// metrics.
namespace {

using fonttest::SampleFonts;
using fonttest::SampleFontSpec;
using fonttest::U16;
using fonttest::U32;

// One refusal case: name becomes the gtest name suffix, number is the expected ErrorNumber() and
// message the full expected Message() text.
struct RefusalCase {
  const char* name;
  SampleFontSpec spec;
  int32_t number;
  std::string message;
};

// A default spec whose font leaves out every table tag in the set.
SampleFontSpec without(std::set<std::string> tags) {
  SampleFontSpec spec;
  spec.Without = std::move(tags);
  return spec;
}

// A default spec whose table under this tag holds exactly these bytes, used to give the loader
// tables too short for its reads.
SampleFontSpec replaced(const std::string& tag, std::string bytes) {
  SampleFontSpec spec;
  spec.Replaced[tag] = std::move(bytes);
  return spec;
}

// Units per em is read from 'head'; zero gets its own refusal below.
SampleFontSpec withUnitsPerEm(int32_t units) {
  SampleFontSpec spec;
  spec.UnitsPerEm = units;
  return spec;
}

// The cmap table bytes replace the sample's own, so the cases can offer a single chosen subtable.
SampleFontSpec withCmap(std::string cmap) {
  SampleFontSpec spec;
  spec.Cmap = std::move(cmap);
  return spec;
}

class FontRefusalTest : public testing::TestWithParam<RefusalCase> {};

// If Load returns, the test fails. An exception of any other type passes the catch, reaches gtest
// and fails the test as well.
TEST_P(FontRefusalTest, LoadingRaisesTheErrorThatNamesTheFaultAndTheFont) {
  const RefusalCase& c = GetParam();
  SampleFonts fonts;
  try {
    fonts.Load(c.spec);
    ADD_FAILURE() << "loaded";
  } catch (const PDFDocumentException& e) {
    EXPECT_EQ(e.ErrorNumber(), c.number);
    EXPECT_EQ(e.Message(), c.message);
  }
}

const std::string kShort = " table of font \"Sample\" is too short.";

// Missing tables raise number 5 and short tables number 10. "head without box" is 18 zero bytes,
// then 1000 at offset 18 (where 'head' keeps units per em), then 20 more zeros: 40 bytes with a
// usable units per em. It is still refused as too short, so the refusal comes from the length and
// not from the units check. Both cmap cases hold one format 0 subtable: platform 3 encoding 0, or
// platform 0 encoding 3. Neither counts as a usable encoding table.
INSTANTIATE_TEST_SUITE_P(
    Tables, FontRefusalTest,
    testing::Values(
        RefusalCase{"hhea head hmtx missing", without({"hhea", "head", "hmtx"}), 5,
                    "'hhea' table missing from font \"Sample.\""},
        RefusalCase{"head missing", without({"head"}), 5, "'head' table missing from font \"Sample.\""},
        RefusalCase{"hmtx missing", without({"hmtx"}), 5, "'hmtx' table missing from font \"Sample.\""},
        RefusalCase{"post missing", without({"post"}), 5, "'post' table missing from font \"Sample.\""},
        RefusalCase{"name missing", without({"name"}), 5, "'name' table missing from font \"Sample.\""},
        RefusalCase{"hhea short", replaced("hhea", std::string(35, '\0')), 10, "The 'hhea'" + kShort},
        RefusalCase{"head short", replaced("head", std::string(19, '\0')), 10, "The 'head'" + kShort},
        RefusalCase{"head without box", replaced("head", std::string(18, '\0') + U16(1000) + std::string(20, '\0')),
                    10, "The 'head'" + kShort},
        RefusalCase{"hmtx short", replaced("hmtx", std::string(19, '\0')), 10, "The 'hmtx'" + kShort},
        RefusalCase{"post short", replaced("post", std::string(11, '\0')), 10, "The 'post'" + kShort},
        RefusalCase{"no units per em", withUnitsPerEm(0), 10,
                    "The 'head' table of font \"Sample\" gives 0 units per em."},
        RefusalCase{"Windows symbol subtable only", withCmap(fonttest::MakeCmap({{3, 0, fonttest::Format0({})}})), 5,
                    "Could not find a usable encoding table for font Sample."},
        RefusalCase{"Unicode platform subtable only", withCmap(fonttest::MakeCmap({{0, 3, fonttest::Format0({})}})),
                    5, "Could not find a usable encoding table for font Sample."}),
    [](const testing::TestParamInfo<RefusalCase>& info) {
      // gtest only accepts letters, digits and underscores in parameter names, so "hhea head hmtx
      // missing" becomes "hhea_head_hmtx_missing". The cast to unsigned char keeps isalnum defined
      // for bytes above 127.
      std::string name = info.param.name;
      for (char& ch : name)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

// A single platform 1, encoding 0 subtable is enough to load. It becomes the default encoding
// table, and 'A' reaches glyph 1, whose sample advance is 600.
TEST(FontLoadingTest, MacintoshRomanSubtableAloneIsAccepted) {
  SampleFonts fonts;
  // One entry per byte code. Every code but 'A' maps to glyph 0.
  std::vector<uint8_t> glyphs(256, 0);
  glyphs['A'] = 1;
  auto font = fonts.Load(withCmap(fonttest::MakeCmap({{1, 0, fonttest::Format0(glyphs)}})));
  EXPECT_EQ(font->GetDefaultEncodingTable()->PlatformID, 1);
  EXPECT_EQ(font->GetCharacterWidth('A'), 600.0);
}

// Each record is given as platform ID, name ID and the raw string bytes, as the cases below show.
struct NameCase {
  const char* name;
  std::vector<fonttest::NameRecord> records;
  std::string expected;
};

class PostScriptNameTest : public testing::TestWithParam<NameCase> {};

TEST_P(PostScriptNameTest, FirstNameIDSixRecordIsDecodedByItsPlatform) {
  SampleFonts fonts;
  SampleFontSpec spec;
  spec.Names = GetParam().records;
  EXPECT_EQ(fonts.Load(spec)->PostScriptName(), GetParam().expected);
}

// Record {3, 1, "x"} has name ID 1 and is passed over. A platform 1 record is taken even when a
// Windows one follows, and its Mac Roman bytes come back as UTF-8. Platform 2 bytes are kept
// unchanged. Utf16("Ab") is four bytes; cutting it to three leaves 'A' plus half a unit, and the
// half is dropped. Two trailing zero bytes form one U+0000, which is removed.
INSTANTIATE_TEST_SUITE_P(
    Records, PostScriptNameTest,
    testing::Values(NameCase{"windows", {{3, 1, "x"}, {3, 6, fonttest::Utf16("Sans-Bold")}}, "Sans-Bold"},
                    NameCase{"unicode", {{0, 6, fonttest::Utf16("Uni")}}, "Uni"},
                    // Mac OS Roman 0x8E is é.
                    NameCase{"macintosh before windows",
                             {{1, 6, "Caf\x8E"}, {3, 6, fonttest::Utf16("Windows")}},
                             "Caf\xC3\xA9"},
                    NameCase{"other platform as it is", {{2, 6, "Raw-Name"}}, "Raw-Name"},
                    NameCase{"odd-length unicode", {{3, 6, fonttest::Utf16("Ab").substr(0, 3)}}, "A"},
                    NameCase{"NUL characters dropped", {{3, 6, fonttest::Utf16("Ab") + std::string(2, '\0')}}, "Ab"}),
    [](const testing::TestParamInfo<NameCase>& info) {
      // Same name rule as the refusal suite.
      std::string name = info.param.name;
      for (char& ch : name)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

// Without a PostScript name the font would be written as "/BaseFont /" and named by
// nothing in its page's resources.
TEST(FontLoadingTest, FontWithoutAPostScriptNameIsRefusedWithError5) {
  struct Case {
    const char* name;
    std::string table;
  };
  // Builds one 12-byte record in the standard 'name' layout: platform 3, encoding 1, language 0,
  // then name ID, string length and offset into the string storage.
  const auto record = [](uint32_t nameID, uint32_t length, uint32_t offset) {
    return U16(3) + U16(1) + U16(0) + U16(nameID) + U16(length) + U16(offset);
  };
  // Each table starts with format 0, a record count and the storage offset. Offset 18 is the
  // 6-byte header plus one 12-byte record. In the fourth case, offset 200 lies past the 26-byte
  // table. The last case has 4 bytes, too few for the 6-byte header.
  const Case cases[] = {
      {"no record of name ID 6", U16(0) + U16(1) + U16(18) + record(4, 8, 0) + fonttest::Utf16("Full")},
      {"an empty name", U16(0) + U16(1) + U16(18) + record(6, 0, 0)},
      {"a name of NUL characters", U16(0) + U16(1) + U16(18) + record(6, 4, 0) + std::string(4, '\0')},
      {"the only record outside the table", U16(0) + U16(1) + U16(18) + record(6, 8, 200) + fonttest::Utf16("Gone")},
      {"no records at all", U16(0) + U16(0) + U16(6)},
      {"a table too short for its header", U16(0) + U16(1)},
  };
  // A fresh SampleFonts for each case; SCOPED_TRACE names the case in any failure.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SampleFonts fonts;
    try {
      fonts.Load(replaced("name", c.table));
      ADD_FAILURE() << "loaded";
    } catch (const PDFDocumentException& e) {
      EXPECT_EQ(e.ErrorNumber(), PDFDocumentException::kFontTableMissing);
      EXPECT_EQ(e.Message(), "The 'name' table of font \"Sample\" holds no PostScript name.");
    }
  }
}

// The count is 2 and storage starts at 30 (6 + 2 × 12). The first record points 200 bytes into the
// storage and is skipped. The second reads the 4 bytes of "Ok" at offset 0.
TEST(FontLoadingTest, NameRecordsOutsideTheTableAreSkipped) {
  SampleFonts fonts;
  // Two records: the first's string lies past the table's end, the second's inside.
  const std::string table = U16(0) + U16(2) + U16(30) + U16(3) + U16(1) + U16(0) + U16(6) + U16(8) + U16(200) +
                            U16(3) + U16(1) + U16(0) + U16(6) + U16(4) + U16(0) + fonttest::Utf16("Ok");
  auto font = fonts.Load(replaced("name", table));
  EXPECT_EQ(font->PostScriptName(), "Ok");
  // A count far past the records that exist reads what is there.
  const std::string counted = U16(0) + U16(5000) + U16(18) + U16(3) + U16(1) + U16(0) + U16(6) + U16(4) + U16(0) +
                              fonttest::Utf16("Ok");
  EXPECT_EQ(fonts.Load(replaced("name", counted))->PostScriptName(), "Ok");
}

// field points to a float member of PDFFontMetrics, so one test body checks any metric.
struct MetricsCase {
  const char* name;
  SampleFontSpec spec;
  float PDFFontMetrics::*field;
  float expected;
};

// At 2048 units per em, ascender 1854 gives 1854 × 1000 / 2048 = 905.2734375. Glyph 3's advance of
// 1024 gives 500 when scaled once; scaled twice it would give 250.
SampleFontSpec spec2048() {
  SampleFontSpec spec;
  spec.UnitsPerEm = 2048;
  spec.Ascender = 1854;
  spec.Advances = {1000, 1229, 1229, 1024, 600};
  return spec;
}

// The italic angle is 16.16 fixed point. 0xFFF38000 is −13 + 0.5 = −12.5, and 0x000C4000 is 12 +
// 0.25 = 12.25.
SampleFontSpec withItalic(uint32_t fixed) {
  SampleFontSpec spec;
  spec.ItalicAngle = fixed;
  return spec;
}

SampleFontSpec withUnderline(int32_t thickness) {
  SampleFontSpec spec;
  spec.UnderlineThickness = thickness;
  return spec;
}

// An empty replacement resets FsType, which these cases treat as having no OS/2 table. Any other
// bytes become the whole 'OS/2' table.
SampleFontSpec withoutOS2(std::string replacement = "") {
  SampleFontSpec spec;
  if (replacement.empty()) spec.FsType.reset();
  else spec.Replaced["OS/2"] = std::move(replacement);
  return spec;
}

class FontMetricsTest : public testing::TestWithParam<MetricsCase> {};

// Applies the case's pointer-to-member to the loaded metrics, so each case reads only its own
// field.
TEST_P(FontMetricsTest, MetricsComeFromTheTablesInThousandthsOfAnEm) {
  SampleFonts fonts;
  auto metrics = fonts.Load(GetParam().spec)->GetFontMetrics();
  ASSERT_NE(metrics, nullptr);
  EXPECT_FLOAT_EQ((*metrics).*GetParam().field, GetParam().expected);
}

// The sample's box top of 950 units becomes 950 × 1000 / 2048 = 463.8671875. A 29-byte OS/2 table
// gives the same strikeout position, 240, as no table at all, while the default spec's full table
// gives 300. The default spec leaves cap height at 0.
INSTANTIATE_TEST_SUITE_P(
    Fields, FontMetricsTest,
    testing::Values(MetricsCase{"ascent 2048", spec2048(), &PDFFontMetrics::Ascent, 905.2734375f},
                    MetricsCase{"stem once scaled", spec2048(), &PDFFontMetrics::StemV, 500.0f},
                    MetricsCase{"italic zero", withItalic(0), &PDFFontMetrics::ItalicAngle, 0.0f},
                    MetricsCase{"italic negative", withItalic(0xFFF38000), &PDFFontMetrics::ItalicAngle, -12.5f},
                    MetricsCase{"italic positive", withItalic(0x000C4000), &PDFFontMetrics::ItalicAngle, 12.25f},
                    MetricsCase{"underline made positive", withUnderline(-50),
                                &PDFFontMetrics::UnderlineThickness, 50.0f},
                    MetricsCase{"strikeout from OS/2", SampleFontSpec{}, &PDFFontMetrics::StrikeoutPosition, 300.0f},
                    MetricsCase{"strikeout size without OS/2", withoutOS2(),
                                &PDFFontMetrics::StrikeoutThickness, 37.5f},
                    MetricsCase{"strikeout place without OS/2", withoutOS2(),
                                &PDFFontMetrics::StrikeoutPosition, 240.0f},
                    MetricsCase{"short OS/2 as none", withoutOS2(std::string(29, '\0')),
                                &PDFFontMetrics::StrikeoutPosition, 240.0f},
                    MetricsCase{"box top", spec2048(), &PDFFontMetrics::FontBBoxTop, 463.8671875f},
                    MetricsCase{"cap height unfilled", SampleFontSpec{}, &PDFFontMetrics::CapHeight, 0.0f}),
    [](const testing::TestParamInfo<MetricsCase>& info) {
      // Same name rule as the other suites.
      std::string name = info.param.name;
      for (char& ch : name)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

}  // namespace
