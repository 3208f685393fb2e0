#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "framework/fonts/FontService.h"
#include "pdf/document/PDFDocumentException.h"
#include "pdf/fonts/FontBytes.h"
#include "pdf/fonts/FontPDFChecks.h"
#include "pdf/fonts/FontTextContent.h"
#include "pdf/fonts/PDFFont.h"
#include "pdf/fonts/PDFTrueTypeCMapSubtable.h"
#include "pdf/fonts/PDFUtilFonts.h"
#include "pdf/fonts/SampleFont.h"
#include "support/PDFReaders.h"
#include "support/TemporaryDirectory.h"

// Every TrueType face the machine's font configuration lists, and broken copies of one
// listed through a configuration of the test's own.
namespace {

using namespace fonttest;

// The name the lookup finds the face by: its full name, else its PostScript name.
std::string lookupName(const fw::FontFace& face) {
  return !face.FullName.empty() ? face.FullName : face.PostScriptName;
}

bool mapsEvery(PDFTrueTypeCMapSubtable& subtable, const std::string& text) {
  for (const char32_t character : CodePoints(text)) {
    int32_t code = static_cast<int32_t>(character);
    if (subtable.PlatformID == 1) code = PDFUtil::UnicodeToMacRoman(code).value_or(-1);
    if (character != U' ' && (code < 0 || subtable.GetGlyphIndex(code) == 0)) return false;
  }
  return true;
}

// Characters that every reader copies out as they stand: no marks that combine with their
// neighbours, no right-to-left scripts, no ligatures or compatibility forms.
bool copiesOutAsItStands(char32_t c) {
  return (c >= 0x21 && c <= 0x7E) || (c >= 0xC0 && c <= 0xFF && c != 0xD7 && c != 0xF7) ||
         (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) || (c >= 0x3B1 && c <= 0x3C9) || (c >= 0x410 && c <= 0x44F) ||
         (c >= 0x3041 && c <= 0x3096) || (c >= 0x30A1 && c <= 0x30FA) || (c >= 0x4E00 && c <= 0x9FFF) ||
         (c >= 0xAC00 && c <= 0xD7A3);
}

std::string utf8(char32_t c) {
  std::string bytes;
  if (c < 0x80) {
    bytes += static_cast<char>(c);
  } else if (c < 0x800) {
    bytes += static_cast<char>(0xC0 | (c >> 6));
    bytes += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    bytes += static_cast<char>(0xE0 | (c >> 12));
    bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    bytes += static_cast<char>(0x80 | (c & 0x3F));
  }
  return bytes;
}

// The words of the greeting whose every character the font maps, joined by blanks (where
// the font has one), when one of them has a letter; for a
// font of another script the first few characters its own chosen subtable maps to glyphs
// that advance, among those that copy out as they stand; "" when it maps none of them.
std::string shownText(PDFFont& font) {
  const auto chosen = font.GetDefaultEncodingTable();
  if (!chosen) return "";
  PDFTrueTypeCMapSubtable& subtable = *chosen;
  std::string shown;
  // A font without a blank of its own draws the words side by side.
  const std::string blank = subtable.GetGlyphIndex(' ') != 0 ? " " : "";
  std::istringstream words(kGreeting);
  for (std::string word; words >> word;)
    if (mapsEvery(subtable, word)) shown += (shown.empty() ? "" : blank) + word;
  // Marks alone (the quotes) leave readers to guess where a word ends.
  if (std::any_of(shown.begin(), shown.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); }))
    return shown;
  shown.clear();
  int count = 0;
  for (char32_t c = 0x21; c <= 0xFFFF && count < 6; ++c) {
    if (!copiesOutAsItStands(c)) continue;
    int32_t code = static_cast<int32_t>(c);
    if (subtable.PlatformID == 1) code = PDFUtil::UnicodeToMacRoman(code).value_or(-1);
    if (code < 0) continue;
    const int32_t glyph = subtable.GetGlyphIndex(code);
    if (glyph == 0 || font.GetGlyphWidth(glyph) <= 0) continue;
    shown += utf8(c);
    ++count;
  }
  return shown;
}

// Each face takes four readers about a second; a machine with fonts for every script lists
// thousands, so beyond this many an even spread over the sorted names is taken.
constexpr size_t kMostFacesRead = 200;

std::vector<std::string> spreadOf(const std::set<std::string>& names, size_t most) {
  const std::vector<std::string> all(names.begin(), names.end());
  if (all.size() <= most) return all;
  std::vector<std::string> spread;
  for (size_t i = 0; i < most; ++i) spread.push_back(all[i * all.size() / most]);
  return spread;
}

TEST(InstalledFontsTest, ListedTrueTypeFacesEmbedIntoAFileReadersAcceptAndTheirTextCopiesOut) {
  std::set<std::string> listed;
  for (const auto& face : fw::FontService::Current().ListFaces())
    if (face.Format == "TrueType" && !lookupName(face).empty()) listed.insert(lookupName(face));
  ASSERT_FALSE(listed.empty());
  for (const auto& name : spreadOf(listed, kMostFacesRead)) {
    SCOPED_TRACE(name);
    auto font = std::make_shared<PDFFont>(name, false, false);
    font->LoadFontData();
    const std::string text = shownText(*font);
    const testsupport::TemporaryDirectory folder;
    const auto file = folder / "text.pdf";
    auto failures = std::make_shared<FailureList>();
    const bool embeds = font->CanLegallyEmbed();
    ASSERT_TRUE(WriteTextPage(font, text, true, file, failures)) << testing::PrintToString(failures->Failures);
    testsupport::ExpectReadersAccept(file);
    testsupport::ExpectGhostscriptAccepts(file);
    const auto columns = FontColumns(file);
    ASSERT_GE(columns.size(), 7u);
    EXPECT_EQ(columns[columns.size() - 5], embeds ? "yes" : "no");
    if (embeds && !text.empty()) {
      EXPECT_EQ(CopiedText(file), text);
      EXPECT_EQ(GhostscriptCopiedText(file), text);
    }
  }
}

// Whatever the machine lists (Type 1, OpenType, collections, bitmaps), a face the lookup
// answers is one the PDF classes read: a name is found readable or not found at all.
TEST(InstalledFontsTest, EveryListedNameTheLookupFindsLoads) {
  std::set<std::string> names;
  for (const auto& face : fw::FontService::Current().ListFaces()) {
    if (!face.FullName.empty()) names.insert(face.FullName);
    for (const auto& other : face.OtherFullNames) names.insert(other);
    if (!face.PostScriptName.empty()) names.insert(face.PostScriptName);
  }
  ASSERT_FALSE(names.empty());
  int loaded = 0;
  for (const auto& name : names) {
    SCOPED_TRACE(name);
    if (fw::FontService::Current().FindFromName(name) == 0) continue;
    try {
      auto font = std::make_shared<PDFFont>(name, false, false);
      font->LoadFontData();
      EXPECT_FALSE(font->PostScriptName().empty());
      ++loaded;
    } catch (const PDFDocumentException& e) {
      ADD_FAILURE() << e.ErrorNumber() << " " << e.Message();
    }
  }
  EXPECT_GE(loaded, 6);
}

struct ReadableFaceCase {
  const char* family;
  bool bold;
  bool italic;
  const char* file;  // the name of the face's file
  const char* postScriptName;
};

void PrintTo(const ReadableFaceCase& c, std::ostream* out) {
  *out << c.family << (c.bold ? " bold" : "") << (c.italic ? " italic" : "");
}

class ReadableFaceTest : public testing::TestWithParam<ReadableFaceCase> {};

// The URW families come as Type 1 and as OpenType files of the same names; the OpenType
// face is the one found, loaded and written by name.
TEST_P(ReadableFaceTest, FamiliesInstalledAsType1AndOpenTypeFindTheirOpenTypeFace) {
  const ReadableFaceCase& c = GetParam();
  auto font = std::make_shared<PDFFont>(c.family, c.bold, c.italic);
  EXPECT_EQ(font->Bold(), c.bold);
  EXPECT_EQ(font->Italic(), c.italic);
  EXPECT_EQ(fw::FontService::Current().FileSpecification(font->ATSFontHandle()).File.filename(), c.file);
  font->LoadFontData();
  EXPECT_EQ(font->PostScriptName(), c.postScriptName);
  const testsupport::TemporaryDirectory folder;
  auto failures = std::make_shared<FailureList>();
  ASSERT_TRUE(WriteTextPage(font, "Köln", true, folder / "text.pdf", failures))
      << testing::PrintToString(failures->Failures);
  testsupport::ExpectReadersAccept(folder / "text.pdf");
  testsupport::ExpectGhostscriptAccepts(folder / "text.pdf");
  const auto columns = FontColumns(folder / "text.pdf");
  ASSERT_FALSE(columns.empty());
  EXPECT_EQ(columns[0], c.postScriptName);
  EXPECT_EQ(CopiedText(folder / "text.pdf"), "Köln");
}

INSTANTIATE_TEST_SUITE_P(
    URW, ReadableFaceTest,
    testing::Values(ReadableFaceCase{"Nimbus Sans", false, false, "NimbusSans-Regular.otf", "NimbusSans-Regular"},
                    ReadableFaceCase{"Nimbus Sans", true, false, "NimbusSans-Bold.otf", "NimbusSans-Bold"},
                    ReadableFaceCase{"C059 Roman", false, false, "C059-Roman.otf", "C059-Roman"},
                    ReadableFaceCase{"Nimbus Roman Regular", false, false, "NimbusRoman-Regular.otf",
                                     "NimbusRoman-Regular"},
                    ReadableFaceCase{"Nimbus Roman", false, true, "NimbusRoman-Italic.otf", "NimbusRoman-Italic"},
                    ReadableFaceCase{"Nimbus Mono PS", true, true, "NimbusMonoPS-BoldItalic.otf",
                                     "NimbusMonoPS-BoldItalic"}),
    [](const testing::TestParamInfo<ReadableFaceCase>& info) {
      std::string name = std::string(info.param.family) + (info.param.bold ? "Bold" : "") +
                         (info.param.italic ? "Italic" : "");
      for (char& ch : name)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

// Sets FONTCONFIG_FILE for a scope, so that a new font service lists what it names.
class FontConfiguration {
public:
  explicit FontConfiguration(const std::filesystem::path& fontFolder) {
    const char* previous = std::getenv("FONTCONFIG_FILE");
    if (previous) mPrevious = previous;
    std::ofstream(mFolder / "fonts.conf")
        << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig><dir>"
        << fontFolder.string() << "</dir><cachedir>" << (mFolder / "cache").string() << "</cachedir></fontconfig>\n";
    setenv("FONTCONFIG_FILE", (mFolder / "fonts.conf").c_str(), 1);
    mScope.emplace(std::make_unique<fw::FontService>());
  }
  ~FontConfiguration() {
    mScope.reset();
    if (mPrevious) setenv("FONTCONFIG_FILE", mPrevious->c_str(), 1);
    else unsetenv("FONTCONFIG_FILE");
  }

private:
  testsupport::TemporaryDirectory mFolder;
  std::optional<std::string> mPrevious;
  std::optional<fw::FontService::Scope> mScope;
};

TEST(InstalledFontsTest, ListedButTruncatedFontsAreRefusedWithAnErrorNeverAFileReadersReject) {
  const std::string original = ReadFile(FileOfFont("DejaVu Sans"));
  int listed = 0;
  for (const size_t length : {original.size() - 1, original.size() - 1000, original.size() / 2, size_t{4096}}) {
    SCOPED_TRACE(length);
    const testsupport::TemporaryDirectory fonts;
    WriteFile(fonts / "Cut.ttf", original.substr(0, length));
    const FontConfiguration configuration(fonts.Path());
    const auto faces = fw::FontService::Current().ListFaces();
    if (faces.empty()) continue;
    ++listed;
    try {
      auto font = std::make_shared<PDFFont>(lookupName(faces.front()), false, false);
      font->LoadFontData();
      const testsupport::TemporaryDirectory folder;
      auto failures = std::make_shared<FailureList>();
      if (WriteTextPage(font, "Köln", true, folder / "text.pdf", failures)) {
        testsupport::ExpectReadersAccept(folder / "text.pdf");
      } else {
        EXPECT_EQ(failures->Failures.size(), 1u);
      }
    } catch (const PDFDocumentException& e) {
      EXPECT_EQ(e.ErrorNumber(), PDFDocumentException::kFontFileFormat) << e.Message();
    }
  }
  // fontconfig lists the copies cut inside their last table.
  EXPECT_GE(listed, 2);
}

TEST(InstalledFontsTest, FontLackingATableToEmbedFailsTheWriteThroughTheListener) {
  SampleFonts fonts;
  SampleFontSpec spec;
  spec.Without = {"loca"};
  auto font = fonts.Load(spec);
  const testsupport::TemporaryDirectory folder;
  auto failures = std::make_shared<FailureList>();
  EXPECT_FALSE(WriteTextPage(font, "AB", true, folder / "text.pdf", failures));
  EXPECT_EQ(failures->Failures,
            std::vector<std::string>{"The required font table \"loca\" was not found for font \"Sample\"."});
  EXPECT_FALSE(std::filesystem::exists(folder / "text.pdf"));
}

}  // namespace
