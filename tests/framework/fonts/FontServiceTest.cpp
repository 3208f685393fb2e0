#include "framework/fonts/FontService.h"

#include <gtest/gtest.h>

namespace {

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

std::filesystem::path fileOf(fw::FontService& service, const std::string& name) {
  return service.FileSpecification(service.FindFromName(name)).File;
}

TEST(FontServiceTest, NamesMatchByFullNameThenPostScriptNameThenFamilyAndStyle) {
  ListedFonts service({
      {"/f/full.ttf", 0, "Alpha Bold", "Alpha-Bold", "Alpha", "Bold", "TrueType", {}, {}},
      {"/f/ps.ttf", 0, "Beta", "Alpha-Bold-Other", "Beta", "Regular", "TrueType", {}, {}},
      {"/f/nameless.ttf", 0, "", "", "Gamma", "Italic", "TrueType", {}, {}},
      {"/f/named.ttf", 0, "Delta", "", "Gamma", "Bold", "TrueType", {}, {}},
      {"/f/two.otf", 0, "Epsilon-Bd", "", "Epsilon", "Bold", "CFF", {"Epsilon Bold"}, {}},
  });
  struct Case {
    std::string name;
    std::filesystem::path file;
  };
  const Case cases[] = {
      {"Alpha Bold", "/f/full.ttf"},  {"aLPHA bOLD", "/f/full.ttf"}, {"Alpha-Bold-Other", "/f/ps.ttf"},
      {"Gamma Italic", "/f/nameless.ttf"}, {"Gamma Bold", ""},       {"Alpha", ""},
      {"Alpha Bold ", ""},            {"", ""}, {"Epsilon Bold", "/f/two.otf"}, {"Epsilon-Bd", "/f/two.otf"},
  };
  for (const Case& c : cases) EXPECT_EQ(fileOf(service, c.name), c.file) << '"' << c.name << '"';
}

TEST(FontServiceTest, OfSeveralFacesOfOneNameATrueTypeFileWinsThenTheSmallestPath) {
  ListedFonts service({
      {"/a/x.otf", 0, "Same", "", "", "", "CFF", {}, {}},
      {"/z/x.ttf", 0, "Same", "", "", "", "TrueType", {}, {}},
      {"/b/x.TTF", 0, "Same", "", "", "", "TrueType", {}, {}},
      {"/a/y.pfb", 0, "Other", "", "", "", "Type 1", {}, {}},
  });
  EXPECT_EQ(fileOf(service, "Same"), "/b/x.TTF");
  EXPECT_EQ(fileOf(service, "Other"), "/a/y.pfb");
}

TEST(FontServiceTest, StandardFamiliesAreFoundAmongTheirStandInsByStyleTrueTypeFirst) {
  ListedFonts service({
      {"/u/NimbusSans-Regular.otf", 0, "Nimbus Sans Regular", "", "Nimbus Sans", "Regular", "CFF", {}, {}},
      {"/u/NimbusSans-Bold.otf", 0, "Nimbus Sans Bold", "", "Nimbus Sans", "Bold", "CFF", {}, {}},
      {"/u/NimbusSans-Bold.t1", 0, "Nimbus Sans Bold", "", "Nimbus Sans", "Bold", "Type 1", {}, {}},
      {"/u/NimbusSans-Italic.t1", 0, "Nimbus Sans Italic", "", "Nimbus Sans", "Italic", "Type 1", {}, {}},
      {"/l/LiberationSans-Bold.ttf", 0, "Liberation Sans Bold", "", "Liberation Sans", "Bold", "TrueType", {}, {}},
      {"/u/Symbols.otf", 0, "Standard Symbols PS", "", "Other", "Regular", "CFF", {}, {"Standard Symbols PS"}},
      {"/d/DejaVuSans.ttf", 0, "DejaVu Sans", "", "DejaVu Sans", "Book", "TrueType", {}, {}},
  });
  struct Case {
    std::string name;
    std::filesystem::path file;
  };
  const Case cases[] = {
      {"Helvetica", "/u/NimbusSans-Regular.otf"},
      {"Helvetica Regular", "/u/NimbusSans-Regular.otf"},
      {"Helvetica Roman", "/u/NimbusSans-Regular.otf"},
      {"Helvetica Bold", "/l/LiberationSans-Bold.ttf"},
      // Only sfnt files can be read; a Type 1 italic is no italic here.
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
  for (int32_t handle : {0, -1, 2}) EXPECT_TRUE(service.FileSpecification(handle).File.empty()) << handle;
  EXPECT_EQ(service.FileSpecification(1).File, "/f/a.ttf");
}

TEST(FontServiceTest, TheInstalledDejaVuFacesAreFoundByTheirFullNamesAndNothingElseIsMadeUp) {
  fw::FontService& service = fw::FontService::Current();
  int found = 0;
  for (const auto& face : service.ListFaces()) {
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
