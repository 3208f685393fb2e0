#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "pdf/fonts/FontBytes.h"
#include "pdf/fonts/FontPDFChecks.h"
#include "pdf/fonts/PDFFont.h"
#include "pdf/fonts/PDFTrueTypeCMapSubtable.h"
#include "pdf/fonts/PDFUtilFonts.h"
#include "pdf/fonts/SampleFont.h"
#include "support/PDFReaders.h"
#include "support/TemporaryDirectory.h"

// The forms other than the embedded Type0 font, and installed fonts changed in code, read
// back by real readers.
namespace {

using namespace fonttest;

// WinAnsiEncoding has no Omega.
constexpr char kWinAnsiGreeting[] = "Grüße aus Köln € “ ”";

uint32_t bigEndian(const std::string& bytes, size_t at, size_t width) {
  uint32_t value = 0;
  for (size_t k = 0; k < width; ++k) value = (value << 8) | static_cast<unsigned char>(bytes[at + k]);
  return value;
}

// The tables of a font file, in directory order.
std::vector<Table> tablesOf(const std::string& font) {
  std::vector<Table> tables;
  const size_t count = bigEndian(font, 4, 2);
  for (size_t i = 0; i < count; ++i) {
    const size_t entry = 12 + 16 * i;
    tables.push_back(
        {font.substr(entry, 4), font.substr(bigEndian(font, entry + 8, 4), bigEndian(font, entry + 12, 4))});
  }
  return tables;
}

std::string dejaVuSans() { return ReadFile(FileOfFont("DejaVu Sans")); }

// DejaVu Sans with its 'OS/2' fsType set to the value.
std::string withFsType(uint32_t fsType) {
  auto tables = tablesOf(dejaVuSans());
  for (auto& table : tables)
    if (table.Tag == "OS/2") table.Bytes.replace(8, 2, U16(fsType));
  return MakeSfnt(tables);
}

// DejaVu Sans whose only subtable is a Macintosh Roman one (format 6) with the glyphs its
// Unicode subtable gives for each Mac OS Roman character.
std::string withMacRomanSubtableOnly() {
  const std::string originalBytes = dejaVuSans();
  SampleFonts original;
  original.Add("Original", originalBytes);
  auto font = original.Load("Original");
  std::vector<uint32_t> glyphs;
  for (int32_t code = 0; code < 256; ++code)
    glyphs.push_back(
        static_cast<uint32_t>(font->GetDefaultEncodingTable()->GetGlyphIndex(PDFUtil::MacRomanToUnicode(code))));
  auto tables = tablesOf(originalBytes);
  for (auto& table : tables)
    if (table.Tag == "cmap") table.Bytes = MakeCmap({{1, 0, Format6(0, glyphs)}});
  return MakeSfnt(tables);
}

struct FormCase {
  const char* name;
  std::string family;           // as the fake font service lists it
  std::string (*fileBytes)();   // the font file
  bool embed;
  std::string type;             // pdffonts' type column(s)
  std::string encoding;
  std::string embedded;
  std::string text;             // what is shown and copied out
};

class FontFormReadersTest : public testing::TestWithParam<FormCase> {};

TEST_P(FontFormReadersTest, ReadersReportTheFormAndCopyTheText) {
  const FormCase& c = GetParam();
  SampleFonts fonts;
  fonts.Add(c.family, c.fileBytes());
  auto font = fonts.Load(c.family);
  const testsupport::TemporaryDirectory folder;
  const auto file = folder / "text.pdf";
  auto failures = std::make_shared<FailureList>();
  ASSERT_TRUE(WriteTextPage(font, c.text, c.embed, file, failures)) << testing::PrintToString(failures->Failures);

  testsupport::ExpectReadersAccept(file);
  testsupport::ExpectGhostscriptAccepts(file);
  auto columns = FontColumns(file);
  ASSERT_GE(columns.size(), 7u) << testing::PrintToString(columns);
  // The type is one word ("TrueType") or two ("Type 1", "CID TrueType").
  const bool twoWords = columns.size() == 9;
  EXPECT_EQ(twoWords ? columns[1] + " " + columns[2] : columns[1], c.type);
  EXPECT_EQ(columns[twoWords ? 3 : 2], c.encoding);
  EXPECT_EQ(columns[twoWords ? 4 : 3], c.embedded);
  EXPECT_EQ(CopiedText(file), c.text);
  // Ghostscript draws every letter too: it takes a font written by name as symbolic unless
  // its descriptor says otherwise, and then draws nothing outside ASCII.
  if (c.embedded == "no") {
    // Ghostscript draws the letters outside ASCII too: it takes a font written by name as
    // symbolic unless its descriptor says otherwise, and then draws nothing for them.
    const auto others = folder / "others.pdf";
    ASSERT_TRUE(WriteTextPage(fonts.Load(c.family), "äöüß€“”", c.embed, others, failures));
    EXPECT_GE(GhostscriptInk(others), 100);
  }
}

std::string plainDejaVu() { return dejaVuSans(); }
std::string restricted() { return withFsType(0x0002); }
std::string bitmapOnly() { return withFsType(0x0200); }

INSTANTIATE_TEST_SUITE_P(
    Forms, FontFormReadersTest,
    testing::Values(
        FormCase{"not embedded", "DejaVu Sans", plainDejaVu, false, "TrueType", "WinAnsi", "no", kWinAnsiGreeting},
        FormCase{"standard family", "Helvetica", plainDejaVu, false, "Type 1", "WinAnsi", "no", kWinAnsiGreeting},
        FormCase{"restricted licence", "DejaVu Sans", restricted, true, "TrueType", "WinAnsi", "no",
                 kWinAnsiGreeting},
        FormCase{"bitmaps only", "DejaVu Sans", bitmapOnly, true, "TrueType", "WinAnsi", "no", kWinAnsiGreeting},
        FormCase{"Macintosh Roman subtable only", "DejaVu Sans", withMacRomanSubtableOnly, true, "CID TrueType",
                 "Identity-H", "yes", kGreeting}),
    [](const testing::TestParamInfo<FormCase>& info) {
      std::string name = info.param.name;
      for (char& ch : name)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

struct StandardCase {
  const char* family;
  bool bold;
  bool italic;
  std::string baseFont;
  std::string encoding;  // pdffonts' encoding column: a built-in one is named after its font
  std::string shown;
  std::string copied;
};

class StandardFontReadersTest : public testing::TestWithParam<StandardCase> {};

// The installed configuration's stand-ins for the standard families are found, and the
// standard form names the family, which every reader draws with its own font.
TEST_P(StandardFontReadersTest, TheStandardFamilyIsFoundAndDrawnByName) {
  const StandardCase& c = GetParam();
  auto font = std::make_shared<PDFFont>(c.family, c.bold, c.italic);
  EXPECT_EQ(font->Bold(), c.bold);
  EXPECT_EQ(font->Italic(), c.italic);
  font->LoadFontData();
  const testsupport::TemporaryDirectory folder;
  const auto file = folder / "text.pdf";
  auto failures = std::make_shared<FailureList>();
  ASSERT_TRUE(WriteTextPage(font, c.shown, false, file, failures)) << testing::PrintToString(failures->Failures);
  testsupport::ExpectReadersAccept(file);
  testsupport::ExpectGhostscriptAccepts(file);
  const auto columns = FontColumns(file);
  ASSERT_EQ(columns.size(), 9u) << testing::PrintToString(columns);
  EXPECT_EQ(columns[0], c.baseFont);
  EXPECT_EQ(columns[1] + " " + columns[2], "Type 1");
  EXPECT_EQ(columns[3], c.encoding);
  EXPECT_EQ(columns[4], "no");
  EXPECT_EQ(CopiedText(file), c.copied);
}

INSTANTIATE_TEST_SUITE_P(
    Families, StandardFontReadersTest,
    testing::Values(StandardCase{"Helvetica", false, false, "Helvetica", "WinAnsi", kWinAnsiGreeting, kWinAnsiGreeting},
                    StandardCase{"Times", true, true, "Times-BoldItalic", "WinAnsi", kWinAnsiGreeting,
                                 kWinAnsiGreeting},
                    StandardCase{"Courier", true, false, "Courier-Bold", "WinAnsi", kWinAnsiGreeting,
                                 kWinAnsiGreeting},
                    // Their own encodings: "a" is alpha, "p" pi; "3" is a check mark.
                    StandardCase{"Symbol", false, false, "Symbol", "Symbol", "abgdp", "αβγδπ"},
                    StandardCase{"Zapf Dingbats", false, false, "ZapfDingbats", "ZapfDingbats", "3", "✓"}),
    [](const testing::TestParamInfo<StandardCase>& info) {
      std::string name = info.param.family;
      for (char& ch : name)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

struct SubstituteCase {
  const char* family;
  bool bold;
  bool italic;
  std::string flags;
  std::string ghostscript;  // the substitute Ghostscript loads
  std::string mupdf;        // what mupdf's substitute is
};

void PrintTo(const SubstituteCase& c, std::ostream* out) {
  *out << c.family << (c.bold ? " bold" : "") << (c.italic ? " italic" : "");
}

class SubstituteFontReadersTest : public testing::TestWithParam<SubstituteCase> {};

// Readers without the face draw a font written by name with a substitute of their own,
// chosen by the descriptor's flags: serif for serif, fixed pitch for fixed pitch, slanted
// for slanted.
TEST_P(SubstituteFontReadersTest, ReadersDrawAFontWrittenByNameWithASubstituteOfItsStyle) {
  const SubstituteCase& c = GetParam();
  auto font = std::make_shared<PDFFont>(c.family, c.bold, c.italic);
  font->LoadFontData();
  const testsupport::TemporaryDirectory folder;
  const auto file = folder / "text.pdf";
  auto failures = std::make_shared<FailureList>();
  ASSERT_TRUE(WriteTextPage(font, "Hamburgefonstiv", false, file, failures))
      << testing::PrintToString(failures->Failures);
  testsupport::ExpectReadersAccept(file);
  testsupport::ExpectGhostscriptAccepts(file);
  EXPECT_EQ(DescriptorFlags(file), c.flags);
  EXPECT_EQ(GhostscriptSubstitute(file), c.ghostscript);
  EXPECT_EQ(MupdfFontTraits(file), c.mupdf);
}

INSTANTIATE_TEST_SUITE_P(
    DejaVu, SubstituteFontReadersTest,
    testing::Values(SubstituteCase{"DejaVu Sans", false, false, "32", "NimbusSans-Regular", ""},
                    SubstituteCase{"DejaVu Serif", false, false, "34", "NimbusRoman-Regular", "serif"},
                    SubstituteCase{"DejaVu Sans Mono", false, false, "33", "NimbusMonoPS-Regular", "mono"},
                    SubstituteCase{"DejaVu Serif", false, true, "98", "NimbusRoman-Italic", "serif italic"},
                    SubstituteCase{"DejaVu Sans", false, true, "96", "NimbusSans-Italic", "italic"},
                    SubstituteCase{"DejaVu Sans Mono", true, true, "262241", "NimbusMonoPS-BoldItalic",
                                   "mono italic bold"}),
    [](const testing::TestParamInfo<SubstituteCase>& info) {
      std::string name = std::string(info.param.family) + (info.param.bold ? "Bold" : "") +
                         (info.param.italic ? "Italic" : "");
      for (char& ch : name)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

// Two font objects of one face on one page: each keeps a name of its own in the page's
// resources, and each line is drawn in its font.
TEST(FontResourceNamesTest, TwoFontsOfOneFaceOnOnePageAreBothDrawn) {
  SampleFonts fonts;
  fonts.Add("DejaVu Sans", dejaVuSans());
  for (const bool embed : {true, false}) {
    SCOPED_TRACE(embed);
    auto firstFont = fonts.Load("DejaVu Sans");
    auto secondFont = fonts.Load("DejaVu Sans");
    const testsupport::TemporaryDirectory folder;
    const auto file = folder / "text.pdf";
    auto failures = std::make_shared<FailureList>();
    ASSERT_TRUE(WriteTextLines({{firstFont, "Köln"}, {secondFont, "Grüße"}}, embed, file, failures))
        << testing::PrintToString(failures->Failures);
    testsupport::ExpectReadersAccept(file);
    testsupport::ExpectGhostscriptAccepts(file);
    EXPECT_EQ(CopiedText(file), "Köln\nGrüße");
  }
}

}  // namespace
