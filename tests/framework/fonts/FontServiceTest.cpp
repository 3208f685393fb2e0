#include "framework/fonts/FontService.h"

#include <gtest/gtest.h>

namespace {

class ListedFonts : public fw::FontService {
public:
  explicit ListedFonts(std::vector<fw::FontFace> faces) : mList(std::move(faces)) {}
  std::vector<fw::FontFace> ListFaces() override { return mList; }

private:
  std::vector<fw::FontFace> mList;
};

std::filesystem::path fileOf(fw::FontService& service, const std::string& name) {
  return service.FileSpecification(service.FindFromName(name)).File;
}

TEST(FontServiceTest, NamesMatchByFullNameThenPostScriptNameThenFamilyAndStyle) {
  ListedFonts service({
      {"/f/full.ttf", 0, "Alpha Bold", "Alpha-Bold", "Alpha", "Bold", "TrueType", {}},
      {"/f/ps.ttf", 0, "Beta", "Alpha-Bold-Other", "Beta", "Regular", "TrueType", {}},
      {"/f/nameless.ttf", 0, "", "", "Gamma", "Italic", "TrueType", {}},
      {"/f/named.ttf", 0, "Delta", "", "Gamma", "Bold", "TrueType", {}},
      {"/f/two.otf", 0, "Epsilon-Bd", "", "Epsilon", "Bold", "CFF", {"Epsilon Bold"}},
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
      {"/a/x.otf", 0, "Same", "", "", "", "CFF", {}},
      {"/z/x.ttf", 0, "Same", "", "", "", "TrueType", {}},
      {"/b/x.TTF", 0, "Same", "", "", "", "TrueType", {}},
      {"/a/y.pfb", 0, "Other", "", "", "", "Type 1", {}},
  });
  EXPECT_EQ(fileOf(service, "Same"), "/b/x.TTF");
  EXPECT_EQ(fileOf(service, "Other"), "/a/y.pfb");
}

TEST(FontServiceTest, HandlesOutsideTheListNameNoFile) {
  ListedFonts service({{"/f/a.ttf", 0, "A", "", "", "", "TrueType", {}}});
  for (int32_t handle : {0, -1, 2}) EXPECT_TRUE(service.FileSpecification(handle).File.empty()) << handle;
  EXPECT_EQ(service.FileSpecification(1).File, "/f/a.ttf");
}

TEST(FontServiceTest, TheInstalledDejaVuFacesAreFoundByTheirFullNamesAndNothingElseIsMadeUp) {
  fw::FontService& service = fw::FontService::Current();
  int found = 0;
  for (const auto& face : service.ListFaces()) {
    if (face.File.string().find("/dejavu/") == std::string::npos || face.FullName.empty()) continue;
    EXPECT_EQ(fileOf(service, face.FullName), face.File) << face.FullName;
    ++found;
  }
  EXPECT_GE(found, 6);
  EXPECT_EQ(service.FindFromName("DejaVu Sans Nonexistent Weight"), 0);
  EXPECT_GT(service.SystemVersion().value_or(0), 1000);
}

}  // namespace
