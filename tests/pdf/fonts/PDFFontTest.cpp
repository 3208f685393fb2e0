/*
 * Tests font lookup against a fake font service: FakeFontScope installs a list of face names (and
 * an optional system version), and each LookedUpFont built inside the scope asks that service for
 * faces, which records every query in order. Construction tries the family name with style
 * suffixes, and the bold and italic flags are left at the style of the face found. When no face
 * answers, or the system version is 1000 or unknown, construction throws PDFDocumentException
 * error 7. Fonts that were found are then checked for standard-font status, PostScript names,
 * Matches and whether their face file exists.
 */
#include "pdf/fonts/PDFFont.h"

#include <gtest/gtest.h>

#include <fstream>

#include "pdf/document/PDFDocumentException.h"
#include "pdf/fonts/FontTestDoubles.h"
#include "support/TemporaryDirectory.h"

namespace {

using fonttest::FacesNamed;
using fonttest::FakeFontScope;
using fonttest::LookedUpFont;

// One lookup: the faces installed, the style requested, the exact query series expected and the
// bold and italic flags the font should keep afterwards.
struct LookupCase {
  std::vector<std::string> installed;
  bool bold;
  bool italic;
  std::vector<std::string> expectedQueries;
  bool boldAfter;
  bool italicAfter;
};

class PDFFontLookupTest : public testing::TestWithParam<LookupCase> {};

// Example from the first case: bold italic with only "X Bold" installed asks Bold Italic, Bold
// Oblique, Italic and Oblique, then finds "X Bold" on the fifth query, so Bold stays true and
// Italic turns false.
TEST_P(PDFFontLookupTest, AsksTheStyleSuffixesInOrderAndKeepsTheStyleFound) {
  const LookupCase& c = GetParam();
  FakeFontScope fonts(FacesNamed(c.installed));
  LookedUpFont font("X", c.bold, c.italic);
  EXPECT_EQ(fonts.Service().Queries, c.expectedQueries);
  EXPECT_EQ(font.Bold(), c.boldAfter);
  EXPECT_EQ(font.Italic(), c.italicAfter);
  EXPECT_NE(font.ATSFontHandle(), 0);
  EXPECT_EQ(font.FontName(), "X");
}

// The full series runs Bold Italic, Bold Oblique, Italic, Oblique, Bold, plain, Regular, Roman,
// and each request starts at its own place in it: bold alone starts at Bold, italic alone at
// Italic. The last case shows the installed face matching the query whatever its letter case.
INSTANTIATE_TEST_SUITE_P(
    SuffixSeries, PDFFontLookupTest,
    testing::Values(
        LookupCase{{"X Bold"}, true, true,
                   {"X Bold Italic", "X Bold Oblique", "X Italic", "X Oblique", "X Bold"}, true, false},
        LookupCase{{"X Roman"}, true, false, {"X Bold", "X", "X Regular", "X Roman"}, false, false},
        LookupCase{{"X Oblique"}, false, true, {"X Italic", "X Oblique"}, false, true},
        LookupCase{{"X Italic"}, true, true, {"X Bold Italic", "X Bold Oblique", "X Italic"}, true, true},
        LookupCase{{"X Roman"}, true, true,
                   {"X Bold Italic", "X Bold Oblique", "X Italic", "X Oblique", "X Bold", "X", "X Regular", "X Roman"},
                   false, false},
        LookupCase{{"X"}, false, false, {"X"}, false, false},
        LookupCase{{"X Bold Italic"}, true, true, {"X Bold Italic"}, true, true},
        LookupCase{{"x bold"}, true, false, {"X Bold"}, true, false}));

// An italic request asks Italic, Oblique, plain, Regular and Roman, which is the five queries
// counted below. The message puts the family and a period inside quotes and leaves the family's
// own quotes as they are.
TEST(PDFFontTest, NoFaceOfTheNameRaisesError7NamingTheFamily) {
  FakeFontScope fonts(FacesNamed({"Y"}));
  try {
    LookedUpFont font("X \"/Quoted\"", false, true);
    FAIL() << "no error";
  } catch (const PDFDocumentException& e) {
    EXPECT_EQ(e.ErrorNumber(), 7);
    EXPECT_EQ(e.Message(), "Could not find font \"X \"/Quoted\".\"");
  }
  EXPECT_EQ(fonts.Service().Queries.size(), 5u);
}

// The version is checked before any lookup, so both values fail with no query recorded.
TEST(PDFFontTest, ASystemOfVersion1000OrUnknownMakesNoQueryAndFails) {
  for (std::optional<int32_t> version : {std::optional<int32_t>(1000), std::optional<int32_t>()}) {
    FakeFontScope fonts(FacesNamed({"X"}), version);
    try {
      LookedUpFont font("X", false, false);
      FAIL() << "no error";
    } catch (const PDFDocumentException& e) {
      EXPECT_EQ(e.ErrorNumber(), 7);
    }
    EXPECT_TRUE(fonts.Service().Queries.empty());
  }
}

// An empty family still gets a query for each suffix, so the suffixes keep their leading space.
TEST(PDFFontTest, AnEmptyFamilyNameAsksTheSuffixesAlone) {
  FakeFontScope fonts(FacesNamed({"Y"}));
  try {
    LookedUpFont font("", false, false);
    FAIL() << "no error";
  } catch (const PDFDocumentException& e) {
    EXPECT_EQ(e.Message(), "Could not find font \".\"");
  }
  EXPECT_EQ(fonts.Service().Queries, (std::vector<std::string>{"", " Regular", " Roman"}));
}

// A family is standard only when its spelling and case are exact, as "times" shows. Symbol and
// Zapf Dingbats ignore the style, and a name that is not standard still loses its spaces.
TEST(PDFFontTest, StandardFamiliesAndTheirPostScriptNames) {
  struct Case {
    std::string family;
    bool bold;
    bool italic;
    bool standard;
    std::string postScriptName;
  };
  const Case cases[] = {
      {"Times", false, false, true, "Times-Roman"},
      {"Times", true, true, true, "Times-BoldItalic"},
      {"Times", true, false, true, "Times-Bold"},
      {"Times", false, true, true, "Times-Italic"},
      {"Helvetica", true, true, true, "Helvetica-BoldOblique"},
      {"Helvetica", false, false, true, "Helvetica"},
      {"Courier", false, true, true, "Courier-Oblique"},
      {"Courier", true, false, true, "Courier-Bold"},
      {"Symbol", true, true, true, "Symbol"},
      {"Zapf Dingbats", false, false, true, "ZapfDingbats"},
      {"ZapfDingbats", false, false, false, "ZapfDingbats"},
      {"times", false, false, false, "times"},
      {"DejaVu Sans", true, false, false, "DejaVuSans"},
  };
  for (const Case& c : cases) {
    std::string face = c.family;
    if (c.bold) face += " Bold";
    if (c.italic) face += " Italic";
    // The installed face carries exactly the requested suffixes, so the lookup keeps both flags
    // and the PostScript name sees the style that was asked for.
    FakeFontScope fonts(FacesNamed({face}));
    LookedUpFont font(c.family, c.bold, c.italic);
    EXPECT_EQ(font.IsStandardFont(), c.standard) << c.family;
    EXPECT_EQ(font.MakeStandardFontPostScriptName(), c.postScriptName) << face;
  }
}

TEST(PDFFontTest, MatchesComparesTheFamilyAndTheFlagsTheLookupLeft) {
  FakeFontScope fonts(FacesNamed({"X", "X Bold", "Y"}));
  // Only "X" and "X Bold" are installed, so this font ends up bold but not italic and therefore
  // matches the bold one.
  auto boldItalic = std::make_shared<LookedUpFont>("X", true, true);  // found as "X Bold"
  auto bold = std::make_shared<LookedUpFont>("X", true, false);
  auto plain = std::make_shared<LookedUpFont>("X", false, false);
  auto other = std::make_shared<LookedUpFont>("Y", true, false);
  EXPECT_TRUE(boldItalic->Matches(bold));
  EXPECT_FALSE(bold->Matches(plain));
  EXPECT_FALSE(other->Matches(plain));
  EXPECT_FALSE(bold->Matches(nullptr));
}

TEST(PDFFontTest, LocateFontFileAnswersWhetherTheFaceFileExists) {
  testsupport::TemporaryDirectory folder;
  // Each face is given a file path inside the temporary folder, and only the first file is
  // actually written before the fonts are looked up.
  auto faces = FacesNamed({"Here", "Gone"}, folder.Path());
  { std::ofstream(faces[0].File) << "x"; }
  FakeFontScope fonts(faces);
  EXPECT_TRUE(LookedUpFont("Here", false, false).LocateFontFile_());
  EXPECT_FALSE(LookedUpFont("Gone", false, false).LocateFontFile_());
}

}  // namespace
