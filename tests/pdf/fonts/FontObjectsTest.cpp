/*
 * Tests what a loaded font adds to a PDF write list through AddObjects_, comparing the written
 * text byte for byte. With embedding, a font becomes a font file, a descriptor, a CIDFontType2, a
 * ToUnicode map and a Type0 font. Without it, the font becomes a descriptor, a widths array and a
 * simple TrueType font, and a standard family becomes a single Type1 font. Other tests cover
 * fsType embedding permission, /DW and /W widths, descriptor flags, name escaping, the one-write
 * rule and object lifetimes. The helpers turn the list into type tags and texts. Because element 0
 * is the header, each object's number equals its list index.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <typeinfo>
#include <vector>

#include "framework/core/NilObjectException.h"
#include "pdf/document/PDFDocumentException.h"
#include "pdf/document/PDFDocumentInfoForPDFPage.h"
#include "pdf/fonts/PDFCIDFont.h"
#include "pdf/fonts/PDFFont.h"
#include "pdf/fonts/PDFFontDescriptor.h"
#include "pdf/fonts/PDFFontFile.h"
#include "pdf/fonts/PDFFontGlyphMetricsArray.h"
#include "pdf/fonts/PDFToUnicodeCMap.h"
#include "pdf/fonts/FontPDFChecks.h"
#include "pdf/fonts/SampleFont.h"
#include "support/TemporaryDirectory.h"

// The font dictionaries and the objects a font adds to the write list, byte for byte, for
// fonts whose tables hold chosen values.
namespace {

using fonttest::SampleFonts;
using fonttest::SampleFontSpec;

// A write list whose element 0 stands for the file header, so that numbers start at 1.
PDFObjectList newList() { return PDFObjectList(1); }

// Page info whose EmbedFonts flag alone chooses the embedded or the by-name form in these tests.
std::shared_ptr<PDFDocumentInfoForPDFPage> context(bool embed) {
  auto info = std::make_shared<PDFDocumentInfoForPDFPage>();
  info->EmbedFonts = embed;
  return info;
}

// Tags each element from index first onward by its exact dynamic type, so a subclass object would
// show as "?" and not as its base.
std::vector<std::string> kindsFrom(const PDFObjectList& objects, size_t first) {
  std::vector<std::string> kinds;
  for (size_t i = first; i < objects.size(); ++i) {
    // typeid on the dereferenced object reads its dynamic type, not PDFObject.
    const PDFObject& object = *objects[i];
    if (typeid(object) == typeid(PDFFontFile)) kinds.push_back("file");
    else if (typeid(object) == typeid(PDFFontDescriptor)) kinds.push_back("descriptor");
    else if (typeid(object) == typeid(PDFCIDFont)) kinds.push_back("cid");
    else if (typeid(object) == typeid(PDFToUnicodeCMap)) kinds.push_back("tounicode");
    else if (typeid(object) == typeid(PDFFontGlyphMetricsArray)) kinds.push_back("widths");
    else if (typeid(object) == typeid(PDFFont)) kinds.push_back("font");
    else kinds.push_back("?");
  }
  return kinds;
}

// The text of every numbered element, in list order.
std::vector<std::string> textsOf(PDFObjectList& objects) {
  // texts[k] holds object k + 1, which is why texts[4] below starts "5 0 obj".
  std::vector<std::string> texts;
  for (size_t i = 1; i < objects.size(); ++i) texts.push_back(objects[i]->GetPDFCode_(0));
  return texts;
}

// Passes only if action throws PDFDocumentException with both this number and this message.
// Returning normally adds a failure naming what was expected.
void expectFontError(const std::function<void()>& action, int32_t number, const std::string& message) {
  try {
    action();
    ADD_FAILURE() << "no PDFDocumentException; expected " << number << " " << message;
  } catch (const PDFDocumentException& e) {
    EXPECT_EQ(e.ErrorNumber(), number);
    EXPECT_EQ(e.Message(), message);
  }
}

// Each part enters the list before the object that refers to it. The descriptor names FontFile2 1
// 0 R, the CID font names descriptor 2, and the Type0 font names 3 and 4. /DW 300 is the last long
// metric; /W lists all five advances because they differ.
TEST(FontObjectsTest, EmbeddedFontAddsFileDescriptorCIDFontMapAndType0InThatOrder) {
  SampleFonts fonts;
  auto font = fonts.Load(SampleFontSpec{});
  auto objects = newList();
  font->AddObjects_(objects, context(true));
  EXPECT_EQ(kindsFrom(objects, 1),
            (std::vector<std::string>{"file", "descriptor", "cid", "tounicode", "font"}));
  const auto texts = textsOf(objects);
  EXPECT_EQ(texts[4],
            "5 0 obj << /Type /Font /Subtype /Type0 /BaseFont /Sample-Bold /Encoding /Identity-H "
            "/DescendantFonts [ 3 0 R ] /ToUnicode 4 0 R >> endobj\n");
  EXPECT_EQ(texts[2],
            "3 0 obj << /Type /Font /Subtype /CIDFontType2 /BaseFont /Sample-Bold "
            "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> /FontDescriptor 2 0 R "
            "/CIDToGIDMap /Identity /DW 300 /W [ 0 [ 500 600 700 250 300 ] ] >> endobj\n");
  EXPECT_EQ(texts[1],
            "2 0 obj << /Type /FontDescriptor /FontName /Sample-Bold /Flags 4 /FontBBox [ -60 -210 1100 950 ] "
            "/ItalicAngle 0 /Ascent 800 /Descent -200 /Leading 90 /CapHeight 0 /XHeight 0 /StemV 250 "
            "/AvgWidth 0 /MaxWidth 1000 /MissingWidth 0 /FontFile2 1 0 R >> endobj\n");
}

// Objects here are descriptor 1, widths 2 and font 3. No font file is written, and flag 32 marks
// the face non-symbolic.
TEST(FontObjectsTest, FontWithoutEmbeddingIsASimpleTrueTypeFontWithWidthsAndDescriptor) {
  SampleFonts fonts;
  auto font = fonts.Load(SampleFontSpec{});
  auto objects = newList();
  font->AddObjects_(objects, context(false));
  EXPECT_EQ(kindsFrom(objects, 1), (std::vector<std::string>{"descriptor", "widths", "font"}));
  const auto texts = textsOf(objects);
  EXPECT_EQ(texts[2],
            "3 0 obj << /Type /Font /Subtype /TrueType /BaseFont /Sample-Bold /Encoding /WinAnsiEncoding "
            "/FirstChar 0 /LastChar 255 /Widths 2 0 R /FontDescriptor 1 0 R >> endobj\n");
  EXPECT_EQ(texts[0].find(" /FontFile2"), std::string::npos) << texts[0];
  // Written by name with Latin codes: non-symbolic, so that every reader draws through them.
  EXPECT_NE(texts[0].find(" /Flags 32 "), std::string::npos) << texts[0];
  // Codes 32, 65, 66 and 108 reach glyphs 4, 1, 2 and 3; every other code glyph 0.
  std::string widths = "2 0 obj [ ";
  // Codes 0 to 255 each get one entry, matching /FirstChar 0 /LastChar 255. Unmapped codes take
  // glyph 0's 500.
  for (int code = 0; code < 256; ++code) {
    const char* width = code == 32 ? "300" : code == 65 ? "600" : code == 66 ? "700" : code == 108 ? "250" : "500";
    widths += std::string(width) + " ";
  }
  EXPECT_EQ(texts[1], widths + "] endobj\n");
}

// Both Helvetica faces are registered, and the font written by name is the single Type1 object
// /Helvetica-Bold, with no descriptor and no widths.
TEST(FontObjectsTest, StandardFamilyWithoutEmbeddingIsTheType1FontOfItsStandardName) {
  SampleFonts fonts;
  fonts.Add("Helvetica", fonttest::MakeSfnt(fonttest::SampleFontTables({})));
  fonts.Add("Helvetica Bold", fonttest::MakeSfnt(fonttest::SampleFontTables({})));
  auto font = std::make_shared<PDFFont>("Helvetica", true, false);
  font->LoadFontData();
  auto objects = newList();
  font->AddObjects_(objects, context(false));
  EXPECT_EQ(kindsFrom(objects, 1), (std::vector<std::string>{"font"}));
  EXPECT_EQ(objects[1]->GetPDFCode_(0),
            "1 0 obj << /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding /WinAnsiEncoding "
            ">> endobj\n");
  // Symbol and Zapf Dingbats keep their built-in encodings.
  for (const char* symbolic : {"Symbol", "Zapf Dingbats"}) {
    fonts.Add(symbolic, fonttest::MakeSfnt(fonttest::SampleFontTables({})));
    auto symbolFont = fonts.Load(symbolic);
    auto symbolList = newList();
    symbolFont->AddObjects_(symbolList, context(false));
    EXPECT_EQ(symbolList[1]->GetPDFCode_(0), std::string("1 0 obj << /Type /Font /Subtype /Type1 /BaseFont /") +
                                                 (symbolic[0] == 'S' ? "Symbol" : "ZapfDingbats") + " >> endobj\n");
  }
  // With embedding a standard family is embedded like any other.
  auto embedded = fonts.Load("Helvetica");
  auto embeddedList = newList();
  embedded->AddObjects_(embeddedList, context(true));
  EXPECT_EQ(kindsFrom(embeddedList, 1).size(), 5u);
}

// fsType empty means the spec writes no OS/2 table, and embeds is the expected answer both before
// and after writing.
struct EmbeddingCase {
  std::optional<uint32_t> fsType;
  std::string os2Replacement;  // non-empty: these bytes are the whole 'OS/2' table
  bool embeds;
};

class EmbeddingPermissionTest : public testing::TestWithParam<EmbeddingCase> {};

// CanLegallyEmbed() before writing must match ShouldEmbed after AddObjects_. The first object
// written is the font file only when embedding goes ahead, even though the context asks for it in
// every case.
TEST_P(EmbeddingPermissionTest, RestrictedLicenceOrBitmapOnlyFontsAreWrittenWithoutTheirProgram) {
  const EmbeddingCase& c = GetParam();
  SampleFonts fonts;
  SampleFontSpec spec;
  spec.FsType = c.fsType;
  if (!c.os2Replacement.empty()) spec.Replaced["OS/2"] = c.os2Replacement;
  auto font = fonts.Load(spec);
  EXPECT_EQ(font->CanLegallyEmbed(), c.embeds);
  auto objects = newList();
  font->AddObjects_(objects, context(true));
  EXPECT_EQ(font->ShouldEmbed, c.embeds);
  EXPECT_EQ(kindsFrom(objects, 1).front(), c.embeds ? "file" : "descriptor");
}

// Per the OpenType fsType bits, 0, 4 and 8 allow embedding and 2 (restricted) refuses it. 0x0100
// (no subsetting) alone is allowed, while 0x0200 (bitmap only) refuses embedding even alongside 8.
// No OS/2 table embeds.
INSTANTIATE_TEST_SUITE_P(
    FsType, EmbeddingPermissionTest,
    testing::Values(EmbeddingCase{0, "", true}, EmbeddingCase{2, "", false}, EmbeddingCase{4, "", true},
                    EmbeddingCase{8, "", true}, EmbeddingCase{0x0102, "", false}, EmbeddingCase{0x0302, "", false},
                    EmbeddingCase{0x0200, "", false}, EmbeddingCase{0x0208, "", false},
                    EmbeddingCase{0x0100, "", true}, EmbeddingCase{std::nullopt, "", true},
                    // fsType would be 2, but the table ends before it.
                    EmbeddingCase{0, std::string("\0\3\1\364\1\220\0\5\0", 9), true}));

// numberOfHMetrics left empty keeps the spec's own count; isFixedPitch is the 'post' field; dwAndW
// is the expected text from "/DW " to just before ">>".
struct WidthsCase {
  const char* name;
  int32_t unitsPerEm;
  std::vector<uint32_t> advances;
  std::optional<uint32_t> numberOfHMetrics;
  uint32_t isFixedPitch;
  std::string dwAndW;
};

class CIDWidthsTest : public testing::TestWithParam<WidthsCase> {};

// Index 3 is the CID font, after the file and the descriptor.
TEST_P(CIDWidthsTest, DefaultWidthIsTheLastLongMetricAndWListsWidthsOnlyWhenOneDiffers) {
  const WidthsCase& c = GetParam();
  SampleFonts fonts;
  SampleFontSpec spec;
  spec.UnitsPerEm = c.unitsPerEm;
  spec.Advances = c.advances;
  spec.NumberOfHMetrics = c.numberOfHMetrics;
  spec.IsFixedPitch = c.isFixedPitch;
  auto font = fonts.Load(spec);
  auto objects = newList();
  font->AddObjects_(objects, context(true));
  const std::string text = objects[3]->GetPDFCode_(0);
  const size_t start = text.find("/DW ");
  ASSERT_NE(start, std::string::npos) << text;
  EXPECT_EQ(text.substr(start), c.dwAndW + ">> endobj\n");
}

// At 2048 units, 1229 scales to 600.09 and rounds to 600, and 2048 scales to 1000. 1228 gives
// 599.6, which also rounds to 600, so every width equals /DW and no /W is written. With two long
// metrics, glyphs 2 to 4 share 800, so /DW is 800 and /W lists only the two long ones. A
// fixed-pitch flag does not suppress /W, and equal neighbours stay separate entries in one array.
INSTANTIATE_TEST_SUITE_P(
    Forms, CIDWidthsTest,
    testing::Values(
        WidthsCase{"proportional", 1000, {500, 600, 700, 250, 300}, {}, 0, "/DW 300 /W [ 0 [ 500 600 700 250 300 ] ] "},
        WidthsCase{"all equal", 1000, {600, 600, 600, 600, 600}, {}, 0, "/DW 600 "},
        WidthsCase{"fixed pitch with one wide glyph", 1000, {1800, 600, 600, 600, 600}, {}, 1,
                   "/DW 600 /W [ 0 [ 1800 600 600 600 600 ] ] "},
        WidthsCase{"2048 units", 2048, {1229, 2048, 1229, 1229, 1229}, {}, 0,
                   "/DW 600 /W [ 0 [ 600 1000 600 600 600 ] ] "},
        WidthsCase{"rounding to the default", 2048, {1229, 1228, 1229, 1228, 1229}, {}, 0, "/DW 600 "},
        WidthsCase{"fewer long metrics", 1000, {500, 800, 700, 250, 300}, 2u, 0, "/DW 800 /W [ 0 [ 500 800 ] ] "},
        WidthsCase{"equal neighbours stay apart", 1000, {500, 500, 700, 700, 300}, {}, 0,
                   "/DW 300 /W [ 0 [ 500 500 700 700 300 ] ] "}),
    [](const testing::TestParamInfo<WidthsCase>& info) {
      // Same name rule as the other suites.
      std::string name = info.param.name;
      for (char& ch : name)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

// Everything is scaled by 1000 / 2048. Box −2048, −1024, 3072, 2048 becomes −1000, −500, 1500,
// 1000. −434 becomes −211.914, gap 67 becomes 32.715, and 4096 becomes 2000. Flags 96 is
// non-symbolic 32 plus italic 64, the italic taken from the −12.5° angle.
TEST(FontObjectsTest, DescriptorScalesMetricsAndBoxOnceAndReadsTheItalicAngle) {
  SampleFonts fonts;
  SampleFontSpec spec;
  spec.UnitsPerEm = 2048;
  spec.Advances = {1000, 1229, 1229, 1024, 600};
  spec.Ascender = 1854;
  spec.Descender = -434;
  spec.LineGap = 67;
  spec.AdvanceWidthMax = 4096;
  spec.Box = {-2048, -1024, 3072, 2048};
  spec.ItalicAngle = 0xFFF38000;
  auto font = fonts.Load(spec);
  auto objects = newList();
  font->AddObjects_(objects, context(false));
  EXPECT_EQ(objects[1]->GetPDFCode_(0),
            "1 0 obj << /Type /FontDescriptor /FontName /Sample-Bold /Flags 96 /FontBBox [ -1000 -500 1500 1000 ] "
            "/ItalicAngle -12.5 /Ascent 905.273 /Descent -211.914 /Leading 32.715 /CapHeight 0 /XHeight 0 "
            "/StemV 500 /AvgWidth 0 /MaxWidth 2000 /MissingWidth 0 >> endobj\n");
}

struct StyleCase {
  const char* name;
  // A plain function pointer, so each case's captureless lambda converts to it; it edits the
  // default spec before loading.
  void (*change)(SampleFontSpec&);
  int32_t flags;  // written by name; embedded the flags stay 4
};

// gtest prints a failing parameter through this, showing the case name and not its bytes.
void PrintTo(const StyleCase& c, std::ostream* out) { *out << c.name; }

class DescriptorFlagsTest : public testing::TestWithParam<StyleCase> {};

// Returns the digits after "/Flags " up to the next space, or an empty string when the entry is
// absent; 7 is the length of "/Flags ".
std::string flagsIn(const std::string& descriptor) {
  const size_t at = descriptor.find("/Flags ");
  if (at == std::string::npos) return "";
  return descriptor.substr(at + 7, descriptor.find(' ', at + 7) - at - 7);
}

// A reader that draws a font by name picks its substitute by these flags: serif, pitch and
// slant as the face's own tables give them.
TEST_P(DescriptorFlagsTest, FontWrittenByNameCarriesItsFacesStyleFlagsAndAnEmbeddedOneStaysSymbolic) {
  // Loads the same spec twice: once written by name, once embedded. In the embedded list the
  // descriptor sits at index 2, after the font file, and its flags stay 4 (symbolic) whatever the
  // face says.
  SampleFonts fonts;
  SampleFontSpec spec;
  GetParam().change(spec);
  auto byName = fonts.Load(spec);
  auto simpleList = newList();
  byName->AddObjects_(simpleList, context(false));
  ASSERT_EQ(kindsFrom(simpleList, 1), (std::vector<std::string>{"descriptor", "widths", "font"}));
  EXPECT_EQ(flagsIn(simpleList[1]->GetPDFCode_(0)), std::to_string(GetParam().flags));

  auto embedded = fonts.Load(spec);
  auto embeddedList = newList();
  embedded->AddObjects_(embeddedList, context(true));
  ASSERT_EQ(kindsFrom(embeddedList, 2).front(), "descriptor");
  EXPECT_EQ(flagsIn(embeddedList[2]->GetPDFCode_(0)), "4");
}

// Bit values of the PDF font descriptor Flags entry.
constexpr int32_t kNonsymbolic = 32;
constexpr int32_t kFixedPitch = 1;
constexpr int32_t kSerif = 2;
constexpr int32_t kItalic = 64;
constexpr int32_t kAllCap = 1 << 16;
constexpr int32_t kSmallCap = 1 << 17;
constexpr int32_t kForceBold = 1 << 18;

// The IBM family class counts as serif here for 0x0204, 0x0700 and 0x0501, and as sans for 0x0801
// and 0x0805. PANOSE decides only when the class says nothing, and only for family kind 2. A
// second PANOSE byte of 11 reads as sans. fsSelection 0x0001, 0x0200 and 0x0020 map to italic,
// oblique and bold; the regular bit 0x0040 alone sets nothing.
INSTANTIATE_TEST_SUITE_P(
    Faces, DescriptorFlagsTest,
    testing::Values(
        StyleCase{"upright sans without a word on its style", [](SampleFontSpec&) {}, kNonsymbolic},
        StyleCase{"fixed pitch by post", [](SampleFontSpec& s) { s.IsFixedPitch = 1; }, kNonsymbolic | kFixedPitch},
        StyleCase{"monospaced by PANOSE",
                  [](SampleFontSpec& s) { s.Panose = {2, 11, 6, 9, 0, 0, 0, 0, 0, 0}; }, kNonsymbolic | kFixedPitch},
        StyleCase{"serif by IBM class (transitional)", [](SampleFontSpec& s) { s.FamilyClass = 0x0204; },
                  kNonsymbolic | kSerif},
        StyleCase{"serif by IBM class (freeform)", [](SampleFontSpec& s) { s.FamilyClass = 0x0700; },
                  kNonsymbolic | kSerif},
        StyleCase{"sans by IBM class", [](SampleFontSpec& s) { s.FamilyClass = 0x0801; }, kNonsymbolic},
        StyleCase{"serif by PANOSE when the IBM class says nothing",
                  [](SampleFontSpec& s) { s.Panose = {2, 6, 6, 3, 0, 0, 0, 0, 0, 4}; }, kNonsymbolic | kSerif},
        StyleCase{"the IBM class before PANOSE",
                  [](SampleFontSpec& s) {
                    // The sans IBM class wins over the serif PANOSE set beside it.
                    s.FamilyClass = 0x0805;
                    s.Panose = {2, 6, 6, 3, 0, 0, 0, 0, 0, 4};
                  },
                  kNonsymbolic},
        StyleCase{"sans by PANOSE", [](SampleFontSpec& s) { s.Panose = {2, 11, 6, 3, 0, 0, 0, 0, 0, 4}; },
                  kNonsymbolic},
        StyleCase{"PANOSE serif styles of a family other than Latin text",
                  [](SampleFontSpec& s) { s.Panose = {3, 6, 6, 9, 0, 0, 0, 0, 0, 4}; }, kNonsymbolic},
        StyleCase{"italic by macStyle", [](SampleFontSpec& s) { s.MacStyle = 2; }, kNonsymbolic | kItalic},
        StyleCase{"italic by fsSelection", [](SampleFontSpec& s) { s.FsSelection = 0x0001; }, kNonsymbolic | kItalic},
        StyleCase{"oblique by fsSelection", [](SampleFontSpec& s) { s.FsSelection = 0x0200; }, kNonsymbolic | kItalic},
        StyleCase{"slanted by the italic angle", [](SampleFontSpec& s) { s.ItalicAngle = 0xFFF50000; },
                  kNonsymbolic | kItalic},
        StyleCase{"all capitals", [](SampleFontSpec& s) { s.Panose = {4, 2, 5, 3, 0, 0, 0, 0, 0, 4}; },
                  kNonsymbolic | kAllCap},
        StyleCase{"small capitals", [](SampleFontSpec& s) { s.Panose = {4, 2, 5, 3, 0, 0, 0, 0, 0, 5}; },
                  kNonsymbolic | kSmallCap},
        StyleCase{"bold by macStyle", [](SampleFontSpec& s) { s.MacStyle = 1; }, kNonsymbolic | kForceBold},
        StyleCase{"bold by fsSelection", [](SampleFontSpec& s) { s.FsSelection = 0x0020; },
                  kNonsymbolic | kForceBold},
        StyleCase{"fsSelection's regular bit alone", [](SampleFontSpec& s) { s.FsSelection = 0x0040; }, kNonsymbolic},
        StyleCase{"a bold italic serif of fixed pitch",
                  [](SampleFontSpec& s) {
                    // Every source agrees on one style, and the flags combine to 1 + 2 + 32 + 64 +
                    // (1 << 18).
                    s.IsFixedPitch = 1;
                    s.FamilyClass = 0x0501;
                    s.MacStyle = 3;
                    s.FsSelection = 0x0021;
                  },
                  kNonsymbolic | kFixedPitch | kSerif | kItalic | kForceBold},
        StyleCase{"no OS/2 table", [](SampleFontSpec& s) {
                    // Without an OS/2 table the italic still comes from macStyle in 'head'.
                    s.FsType.reset();
                    s.MacStyle = 2;
                  },
                  kNonsymbolic | kItalic},
        StyleCase{"an OS/2 table too short for its style fields",
                  [](SampleFontSpec& s) {
                    s.FamilyClass = 0x0204;
                    s.FsSelection = 0x0021;
                    s.Panose = {2, 6, 6, 9, 0, 0, 0, 0, 0, 4};
                    // These 10 bytes are the whole OS/2 table, so the class, fsSelection and
                    // PANOSE set above never reach the font, leaving only non-symbolic.
                    s.Replaced["OS/2"] = std::string("\0\0\0\0\0\0\0\0\0\0", 10);
                  },
                  kNonsymbolic}),
    [](const testing::TestParamInfo<StyleCase>& info) {
      // Same name rule as the other suites.
      std::string name = info.param.name;
      for (char& ch : name)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

// PostScriptName() keeps the raw text, while every written name escapes space, '(' and ')' as #20,
// #28 and #29.
TEST(FontObjectsTest, PostScriptNamesAreEscapedWhereverTheyAreWritten) {
  SampleFonts fonts;
  SampleFontSpec spec;
  spec.Names = {{3, 6, fonttest::Utf16("Sample Bold(1)")}};
  auto font = fonts.Load(spec);
  EXPECT_EQ(font->PostScriptName(), "Sample Bold(1)");
  auto objects = newList();
  font->AddObjects_(objects, context(true));
  // In the embedded list these are the descriptor, the CID font and the Type0 font.
  for (size_t i : {2u, 3u, 5u}) {
    const std::string text = objects[i]->GetPDFCode_(0);
    EXPECT_NE(text.find("/Sample#20Bold#281#29 "), std::string::npos) << text;
    EXPECT_EQ(text.find("Sample Bold"), std::string::npos) << text;
  }
  auto simpleFont = fonts.Load(spec);
  auto simpleList = newList();
  simpleFont->AddObjects_(simpleList, context(false));
  // Object 3 of the by-name list is the simple TrueType font.
  EXPECT_NE(simpleList[3]->GetPDFCode_(0).find("/BaseFont /Sample#20Bold#281#29 "), std::string::npos);
}

// A second AddObjects_ into the same list adds nothing.
TEST(FontObjectsTest, FontEntersAWriteListOnceAndRefusesALaterWriteAfterItsPartsAreDropped) {
  SampleFonts fonts;
  auto font = fonts.Load(SampleFontSpec{});
  auto objects = newList();
  font->AddObjects_(objects, context(true));
  const size_t listed = objects.size();
  font->AddObjects_(objects, context(true));
  EXPECT_EQ(objects.size(), listed);

  // Clearing every element's references drops the font's parts. After that, a write into a new
  // list is refused without adding an object, and a width query finds no data.
  for (size_t i = 1; i < objects.size(); ++i) objects[i]->ClearReferences_();
  auto later = newList();
  expectFontError([&] { font->AddObjects_(later, context(true)); }, PDFDocumentException::kAlreadyWritten,
                  "The font \"Sample\" was written before; a font serves one write.");
  EXPECT_EQ(later.size(), 1u);
  EXPECT_THROW(font->GetCharacterWidth(65), fw::NilObjectException);
}

// Loading the data again after a write gives the font new parts but not a new life: the
// number it keeps belongs to the first file, so a second file would name a missing object.
TEST(FontObjectsTest, SecondDocumentWithAWrittenFontFailsItsWriteThroughTheListener) {
  // Writing one page with a font succeeds once. A second document, embedded or not and with or
  // without reloading the data, fails through its failure listener and creates no file.
  struct Case {
    bool Embed;
    bool LoadedAgain;
  };
  for (const Case c : {Case{true, false}, Case{false, false}, Case{true, true}, Case{false, true}}) {
    SCOPED_TRACE(testing::Message() << "embed " << c.Embed << ", loaded again " << c.LoadedAgain);
    SampleFonts fonts;
    auto font = fonts.Load(SampleFontSpec{});
    const testsupport::TemporaryDirectory folder;
    auto first = std::make_shared<fonttest::FailureList>();
    ASSERT_TRUE(fonttest::WriteTextPage(font, "AB", c.Embed, folder / "first.pdf", first));
    if (c.LoadedAgain) {
      // Reloading makes the data readable again but does not lift the one-write rule.
      font->LoadFontData();
      EXPECT_EQ(font->GetCharacterWidth('A'), 600);
    }
    auto second = std::make_shared<fonttest::FailureList>();
    EXPECT_FALSE(fonttest::WriteTextPage(font, "AB", c.Embed, folder / "second.pdf", second));
    EXPECT_EQ(second->Failures,
              std::vector<std::string>{"The font \"Sample\" was written before; a font serves one write."});
    EXPECT_FALSE(std::filesystem::exists(folder / "second.pdf"));
  }
}

// A face with CFF outlines ("OTTO") is read, measured and named, and written by name.
TEST(FontObjectsTest, FaceWithCFFOutlinesLoadsAndIsNeverEmbedded) {
  SampleFonts fonts;
  SampleFontSpec spec;
  // Leaves out the TrueType outline tables and tags the sfnt "OTTO". The face is registered under
  // "Helvetica", yet its PostScript name still comes from its 'name' table.
  spec.Without = {"glyf", "loca"};
  fonts.Add("Helvetica", fonttest::MakeSfnt(fonttest::SampleFontTables(spec), "OTTO"));
  auto font = fonts.Load("Helvetica");
  EXPECT_EQ(font->PostScriptName(), "Sample-Bold");
  EXPECT_EQ(font->GetCharacterWidth('A'), 600);
  EXPECT_FALSE(font->CanLegallyEmbed());
  auto objects = newList();
  font->AddObjects_(objects, context(true));
  // Even with embedding requested, only the font object is written.
  EXPECT_EQ(kindsFrom(objects, 1), (std::vector<std::string>{"font"}));
}

TEST(FontObjectsTest, FontWithoutContextOrDataIsANilObject) {
  SampleFonts fonts;
  auto font = fonts.Load(SampleFontSpec{});
  auto objects = newList();
  // A null context and a font whose data was never loaded both raise NilObjectException, as does
  // reading a table from that font.
  EXPECT_THROW(font->AddObjects_(objects, nullptr), fw::NilObjectException);
  auto unloaded = std::make_shared<PDFFont>("Sample", false, false);
  EXPECT_THROW(unloaded->AddObjects_(objects, context(true)), fw::NilObjectException);
  EXPECT_THROW(unloaded->GetTable("head"), fw::NilObjectException);
}

// After the font and the list it was added to leave scope, the font, its CID font and their
// descriptor are all expected to be freed.
TEST(FontObjectsTest, FontNeverWrittenFreesItsPartsWithItself) {
  SampleFonts fonts;
  std::weak_ptr<PDFFont> font;
  std::weak_ptr<PDFCIDFont> cidFont;
  std::weak_ptr<PDFFontDescriptor> descriptor;
  {
    auto loaded = fonts.Load(SampleFontSpec{});
    font = loaded;
    cidFont = loaded->CIDFont;
    descriptor = loaded->CIDFont->FontDescriptor;
    auto objects = newList();
    loaded->AddObjects_(objects, context(false));
  }
  EXPECT_TRUE(font.expired());
  EXPECT_TRUE(cidFont.expired());
  EXPECT_TRUE(descriptor.expired());
}

TEST(FontObjectsTest, WidthsOfStringsAddTheCharacterWidthsOfTheirCodePoints) {
  SampleFonts fonts;
  auto font = fonts.Load(SampleFontSpec{});
  // Code 32 reaches glyph 4, whose advance is 300. String widths are sums of character widths in
  // thousandths of an em.
  EXPECT_EQ(font->SpaceWidth(), 300.0);
  EXPECT_EQ(font->GetNormalizedStringWidth(""), 0.0);
  EXPECT_EQ(font->GetNormalizedStringWidth("   "), 3 * font->SpaceWidth());
  EXPECT_EQ(font->GetNormalizedStringWidth("AB l"), 600.0 + 700.0 + 300.0 + 250.0);
  // Ä is one character of two bytes; the subtable maps U+00C4 to nothing, so glyph 0.
  EXPECT_EQ(font->GetNormalizedStringWidth("\xC3\x84"), 500.0);
  // A negative glyph gives 0. Glyph 99 lies past the five metrics and takes the last advance, 300.
  EXPECT_EQ(font->GetGlyphWidth(-1), 0.0);
  EXPECT_EQ(font->GetGlyphWidth(99), 300.0);
}

}  // namespace
