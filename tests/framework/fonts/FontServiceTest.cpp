#include "framework/fonts/FontService.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/TemporaryDirectory.h"

namespace {

// Answers the faces given at construction as the whole face list, so each test decides exactly
// what the lookup can choose from.
class ListedFonts : public fw::FontService {
public:
  explicit ListedFonts(std::vector<fw::FontFace> faces) : mList(std::move(faces)) {}
  std::vector<fw::FontFace> ListFaces() override { return mList; }
  // The stand-ins a desktop's configuration gives; every other family has none.
  std::vector<std::string> StandardFamilyAliases(const std::string& family) override {
    ++AliasQueries;
    if (family == "Helvetica") return {"Nimbus Sans", "Liberation Sans"};
    if (family == "Symbol") return {"Standard Symbols PS"};
    return {};
  }
  int AliasQueries = 0;

private:
  std::vector<fw::FontFace> mList;
};

// Chains the two calls a caller needs. A name with no match gets handle 0, which FileSpecification
// answers with an empty path, so an expected "" in the tables means no face.
std::filesystem::path fileOf(fw::FontService& service, const std::string& name) {
  return service.FileSpecification(service.FindFromName(name)).File;
}

TEST(FontServiceTest, NamesMatchByFullNameThenPostScriptNameThenFamilyAndStyle) {
  ListedFonts service({
      {"/f/full.ttf", 0, "Alpha Bold", "Alpha-Bold", "Alpha", "Bold", "TrueType", {}, {}},
      {"/f/ps.ttf", 0, "Beta", "Alpha-Bold-Other", "Beta", "Regular", "TrueType", {}, {}},
      {"/f/nameless.ttf", 0, "", "", "Gamma", "Italic", "TrueType", {}, {}},
      {"/f/named.ttf", 0, "Delta", "", "Gamma", "Bold", "TrueType", {}, {}},
      {"/f/named-italic.ttf", 0, "Zeta", "", "Gamma", "Italic", "TrueType", {}, {}},
      {"/f/two.otf", 0, "Epsilon-Bd", "", "Epsilon", "Bold", "CFF", {"Epsilon Bold"}, {}},
  });
  struct Case {
    std::string name;
    std::filesystem::path file;
  };
  // Each case traces one rule. "Alpha Bold" is a full name and matches whatever its letter case.
  // "Alpha-Bold-Other" is only a PostScript name. "Gamma Bold" is only family plus style. "Alpha"
  // (a family with no such face), a trailing space and the empty name match nothing.
  const Case cases[] = {
      {"Alpha Bold", "/f/full.ttf"},  {"aLPHA bOLD", "/f/full.ttf"}, {"Alpha-Bold-Other", "/f/ps.ttf"},
      // A face without a full name before one whose full name leaves out its style.
      {"Gamma Italic", "/f/nameless.ttf"}, {"Gamma Bold", "/f/named.ttf"}, {"Alpha", ""},
      {"Alpha Bold ", ""},            {"", ""}, {"Epsilon Bold", "/f/two.otf"}, {"Epsilon-Bd", "/f/two.otf"},
  };
  // Prints the name in quotes so that a failing empty or space-ended name can be told apart in the
  // output.
  for (const Case& c : cases) EXPECT_EQ(fileOf(service, c.name), c.file) << '"' << c.name << '"';
}

// The three "Same" faces tie on name. The two TrueType ones beat the CFF one, and of those
// /b/x.TTF sorts before /z/x.ttf, which also shows the extension is read without regard to case.
TEST(FontServiceTest, OfSeveralFacesOfOneNameATrueTypeFileWinsThenTheSmallestPath) {
  ListedFonts service({
      {"/a/x.otf", 0, "Same", "", "", "", "CFF", {}, {}},
      {"/z/x.ttf", 0, "Same", "", "", "", "TrueType", {}, {}},
      {"/b/x.TTF", 0, "Same", "", "", "", "TrueType", {}, {}},
      {"/a/y.pfb", 0, "Other", "", "", "", "Type 1", {}, {}},
  });
  EXPECT_EQ(fileOf(service, "Same"), "/b/x.TTF");
  // Nor is a Type 1 file an answer, being unreadable to the PDF classes.
  EXPECT_EQ(fileOf(service, "Other"), "");
}

// The fonts of one family come as Type 1, OpenType and collections side by side; the lookup
// answers only a face whose file the PDF classes can read, never a substitute.
TEST(FontServiceTest, FacesInFilesThePDFFontReaderCannotTakeArePassedOver) {
  // Suitcase and Other.suit get a ._ companion file beside them and Bare gets none. The expected
  // answers find the first two but not Bare.
  const testsupport::TemporaryDirectory folder;
  std::ofstream(folder / "Suitcase") << "";
  std::ofstream(folder / "._Suitcase") << "sidecar";
  std::ofstream(folder / "Bare") << "";
  std::ofstream(folder / "Other.suit") << "";
  std::ofstream(folder / "._Other.suit") << "sidecar";
  ListedFonts service({
      {"/T/C059-Roman.pfb", 0, "C059 Roman", "", "C059", "Roman", "Type 1", {}, {}},
      {"/t/C059-Roman.t1", 0, "C059 Roman", "", "C059", "Roman", "Type 1", {}, {}},
      {"/o/C059-Roman.otf", 0, "C059-Roman", "C059-Roman", "C059", "Roman", "CFF", {"C059 Roman"}, {}},
      {"/T/NimbusRoman-Regular.pfb", 0, "Nimbus Roman Regular", "", "Nimbus Roman", "Regular", "Type 1", {}, {}},
      {"/o/NimbusRoman-Regular.otf", 0, "NimbusRoman-Regular", "NimbusRoman-Regular", "Nimbus Roman", "Regular",
       "CFF", {"Nimbus Roman"}, {}},
      {"/T/NimbusSans-Bold.pfb", 0, "Nimbus Sans Bold", "NimbusSans-Bold", "Nimbus Sans", "Bold", "Type 1", {}, {}},
      {"/a/Collected.ttc", 1, "Collected", "Collected", "Collected", "Regular", "TrueType", {}, {}},
      {"/a/Fixed.pcf.gz", 0, "Fixed", "", "Fixed", "Regular", "PCF", {}, {}},
      {"/a/Webby.woff", 0, "Webby", "", "Webby", "Regular", "TrueType", {}, {}},
      {"/a/Mac.dfont", 0, "Mac Face", "", "Mac", "Regular", "TrueType", {}, {}},
      {"/a/UPPER.OTF", 0, "Upper", "", "Upper", "Regular", "CFF", {}, {}},
      {folder / "Suitcase", 0, "Suitcase Face", "", "Suitcase", "Regular", "TrueType", {}, {}},
      {folder / "Bare", 0, "Bare Face", "", "Bare", "Regular", "TrueType", {}, {}},
      {folder / "Other.suit", 0, "Suit Face", "", "Suit", "Regular", "TrueType", {}, {}},
  });
  struct Case {
    std::string name;
    std::filesystem::path file;
  };
  // C059 Roman is the full name of two Type 1 faces and the family plus style of the CFF one, so
  // the match falls to the only readable face. The .ttc collection, .pcf.gz and .woff files are
  // passed over, while .dfont and an upper-case .OTF are answered.
  const Case cases[] = {
      {"C059 Roman", "/o/C059-Roman.otf"},
      {"Nimbus Roman Regular", "/o/NimbusRoman-Regular.otf"},
      {"Nimbus Roman", "/o/NimbusRoman-Regular.otf"},
      {"NimbusRoman-Regular", "/o/NimbusRoman-Regular.otf"},
      // Only a Type 1 face carries the name: none is found, and nothing stands in for it.
      {"Nimbus Sans Bold", ""},
      {"NimbusSans-Bold", ""},
      {"Collected", ""},
      {"Fixed", ""},
      {"Webby", ""},
      {"Mac Face", "/a/Mac.dfont"},
      {"Upper", "/a/UPPER.OTF"},
      {"Suitcase Face", folder / "Suitcase"},
      {"Bare Face", ""},
      {"Suit Face", folder / "Other.suit"},
  };
  for (const Case& c : cases) EXPECT_EQ(fileOf(service, c.name), c.file) << '"' << c.name << '"';
}

TEST(FontServiceTest, StandardFamiliesAreFoundAmongTheirStandInsByStyleTrueTypeFirst) {
  ListedFonts service({
      {"/u/NimbusSans-Regular.otf", 0, "Nimbus Sans Regular", "", "Nimbus Sans", "Regular", "CFF", {}, {}},
      {"/u/NimbusSans-Bold.otf", 0, "Nimbus Sans Bold", "", "Nimbus Sans", "Bold", "CFF", {}, {}},
      {"/u/NimbusSans-Bold.t1", 0, "Nimbus Sans Bold", "", "Nimbus Sans", "Bold", "Type 1", {}, {}},
      {"/u/NimbusSans-Italic.t1", 0, "Nimbus Sans Italic", "", "Nimbus Sans", "Italic", "Type 1", {}, {}},
      {"/l/LiberationSans-Bold.ttf", 0, "Liberation Sans Bold", "", "Liberation Sans", "Bold", "TrueType", {}, {}},
      {"/l/LiberationSans.ttc", 2, "Liberation Sans Italic", "", "Liberation Sans", "Italic", "TrueType", {}, {}},
      {"/u/Symbols.otf", 0, "Standard Symbols PS", "", "Other", "Regular", "CFF", {}, {"Standard Symbols PS"}},
      {"/d/DejaVuSans.ttf", 0, "DejaVu Sans", "", "DejaVu Sans", "Book", "TrueType", {}, {}},
  });
  struct Case {
    std::string name;
    std::filesystem::path file;
  };
  // Helvetica stands for Nimbus Sans and Liberation Sans. A bare, Regular or Roman request takes
  // the Regular Nimbus face, and Bold prefers Liberation's TrueType file over Nimbus's CFF one.
  const Case cases[] = {
      {"Helvetica", "/u/NimbusSans-Regular.otf"},
      {"Helvetica Regular", "/u/NimbusSans-Regular.otf"},
      {"Helvetica Roman", "/u/NimbusSans-Regular.otf"},
      {"Helvetica Bold", "/l/LiberationSans-Bold.ttf"},
      // Only sfnt files can be read; a Type 1 or collected italic is no italic here.
      {"Helvetica Italic", ""},
      {"Helvetica Bold Oblique", ""},
      {"Symbol", "/u/Symbols.otf"},
      // No stand-ins known: nothing is made up.
      {"Courier", ""},
      {"Helveticas", ""},
      {"helvetica", ""},
      {"Zapf Dingbats", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(fileOf(service, c.name), c.file) << '"' << c.name << '"';
  // The stand-ins of a family are asked once and kept.
  EXPECT_EQ(service.AliasQueries, 4);
}

TEST(FontServiceTest, TheInstalledConfigurationNamesStandInsOnlyForTheStandardFamilies) {
  fw::FontService service;
  for (const char* family : {"Times", "Helvetica", "Courier", "Symbol", "Zapf Dingbats"}) {
    const auto aliases = service.StandardFamilyAliases(family);
    EXPECT_FALSE(aliases.empty()) << family;
    // A weak fallback (a sans-serif face for anything) is no stand-in.
    for (const auto& alias : aliases) EXPECT_NE(alias, "DejaVu Sans") << family;
  }
}

TEST(FontServiceTest, HandlesOutsideTheListNameNoFile) {
  ListedFonts service({{"/f/a.ttf", 0, "A", "", "", "", "TrueType", {}, {}}});
  // Handles count from 1. With one face, 0, a negative handle and 2 all lie outside the list and
  // give an empty path, while 1 gives its file.
  for (int32_t handle : {0, -1, 2}) EXPECT_TRUE(service.FileSpecification(handle).File.empty()) << handle;
  EXPECT_EQ(service.FileSpecification(1).File, "/f/a.ttf");
}

TEST(FontServiceTest, TheInstalledDejaVuFacesAreFoundByTheirFullNamesAndNothingElseIsMadeUp) {
  fw::FontService& service = fw::FontService::Current();
  int found = 0;
  for (const auto& face : service.ListFaces()) {
    // Only faces with a /dejavu/ folder in their path and a full name are checked, so the test
    // does not depend on the rest of what is installed.
    if (face.File.string().find("/dejavu/") == std::string::npos || face.FullName.empty()) continue;
    // The same file, whatever path leads to it (a listed link answers the file it names).
    EXPECT_TRUE(std::filesystem::equivalent(fileOf(service, face.FullName), face.File)) << face.FullName;
    ++found;
  }
  EXPECT_GE(found, 6);
  EXPECT_EQ(service.FindFromName("DejaVu Sans Nonexistent Weight"), 0);
  EXPECT_GT(service.SystemVersion().value_or(0), 1000);
}

}  // namespace
