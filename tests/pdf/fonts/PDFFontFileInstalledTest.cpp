#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <system_error>
#include <set>
#include <sstream>

#include "framework/fonts/FontService.h"
#include "pdf/fonts/FontBytes.h"
#include "pdf/fonts/FontTestDoubles.h"
#include "pdf/fonts/PDFFontFile.h"
#include "pdf/fonts/PDFTrueTypeCMap.h"
#include "pdf/fonts/PDFTrueTypeCMapSubtable.h"
#include "support/RunProgram.h"
#include "support/TemporaryDirectory.h"

namespace {

class RebuildingFontFile : public PDFFontFile {
public:
  using PDFFontFile::GetFontFileDataForPDF;
  using PDFFontFile::PDFFontFile;
};

struct DirectoryEntry {
  uint32_t checksum;
  uint32_t offset;
  uint32_t length;
  bool operator==(const DirectoryEntry&) const = default;
};

uint32_t bigEndian32(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  for (size_t k = 0; k < 4; ++k) value = (value << 8) | static_cast<unsigned char>(bytes[at + k]);
  return value;
}

std::map<std::string, DirectoryEntry> directoryOf(const std::string& font) {
  std::map<std::string, DirectoryEntry> entries;
  const size_t count = (static_cast<unsigned char>(font[4]) << 8) | static_cast<unsigned char>(font[5]);
  for (size_t i = 0; i < count; ++i) {
    const size_t at = 12 + 16 * i;
    entries[font.substr(at, 4)] = {bigEndian32(font, at + 4), bigEndian32(font, at + 8), bigEndian32(font, at + 12)};
  }
  return entries;
}

// The tables `ttx -l` lists for each file: under a line naming the file, rows of tag,
// checksum, length and offset.
std::map<std::string, std::map<std::string, DirectoryEntry>> ttxListing(const std::string& listing) {
  std::map<std::string, std::map<std::string, DirectoryEntry>> files;
  std::map<std::string, DirectoryEntry>* entries = nullptr;
  std::istringstream lines(listing);
  std::string line;
  const std::string fileLine = "Listing table info for \"";
  while (std::getline(lines, line)) {
    if (line.rfind(fileLine, 0) == 0) {
      entries = &files[line.substr(fileLine.size(), line.size() - fileLine.size() - 2)];
      continue;
    }
    // Rows start with four spaces and a four-character tag ("cvt " included).
    if (!entries || line.size() < 9 || line.compare(0, 4, "    ") != 0 || line.compare(4, 4, "----") == 0 ||
        line.compare(4, 3, "tag") == 0)
      continue;
    std::istringstream fields(line.substr(8));
    std::string checksum;
    DirectoryEntry entry{};
    fields >> checksum >> entry.length >> entry.offset;
    entry.checksum = static_cast<uint32_t>(std::stoul(checksum, nullptr, 16));
    (*entries)[line.substr(4, 4)] = entry;
  }
  return files;
}

// The installed TrueType faces in ".ttf" files that carry a full name (DejaVu on every
// machine, whatever else is installed).
std::vector<fw::FontFace> trueTypeFaces() {
  std::vector<fw::FontFace> faces;
  for (const auto& face : fw::FontService().ListFaces())
    if (face.Format == "TrueType" && face.File.extension() == ".ttf" && !face.FullName.empty())
      faces.push_back(face);
  return faces;
}

// The lookup answers the listed face's own file (the same file, reached by whatever path:
// fontconfig may list a link where the lookup answers the file linked to), or, where
// several files carry one full name, a face of that name.
bool isFaceOfThatName(int32_t handle, const fw::FontFace& face, const std::vector<fw::FontFace>& listed) {
  const auto found = fw::FontService::Current().FileSpecification(handle).File;
  std::error_code error;
  if (std::filesystem::equivalent(found, face.File, error)) return true;
  if (handle < 1 || static_cast<size_t>(handle) > listed.size()) return false;
  const fw::FontFace& other = listed[static_cast<size_t>(handle - 1)];
  auto lower = [](std::string text) {
    for (char& c : text)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return text;
  };
  std::vector<std::string> names = other.OtherFullNames;
  names.push_back(other.FullName);
  for (const auto& name : names)
    if (lower(name) == lower(face.FullName)) return true;
  return false;
}

TEST(PDFFontFileInstalledTest, EveryTrueTypeFaceIsFoundParsedAndRebuiltAsFontToolsReadsIt) {
  const auto faces = trueTypeFaces();
  const auto listed = fw::FontService::Current().ListFaces();
  ASSERT_GE(faces.size(), 22u) << "fonts-dejavu-core and fonts-dejavu-extra are installed";
  testsupport::TemporaryDirectory folder;
  std::vector<std::string> rebuiltFiles;
  std::map<std::string, std::map<std::string, DirectoryEntry>> expected;
  for (const auto& face : faces) {
    SCOPED_TRACE(face.FullName);
    auto font = std::make_shared<fonttest::LookedUpFont>(face.FullName, false, false);
    EXPECT_TRUE(isFaceOfThatName(font->ATSFontHandle(), face, listed));
    RebuildingFontFile file(font, true);
    ASSERT_TRUE(file.CMap);
    // The subtable the font's codes go through; every font here that has one maps some
    // character with it.
    auto chosen = file.CMap->GetEncodingTable(3, 1);
    if (!chosen) chosen = file.CMap->GetEncodingTable(1, 0);
    if (chosen) {
      int32_t firstMapped = 0;
      while (firstMapped <= 0xFFFF && chosen->GetGlyphIndex(firstMapped) == 0) ++firstMapped;
      EXPECT_LE(firstMapped, 0xFFFF);
    }
    const std::string rebuilt = file.GetFontFileDataForPDF();
    const auto path = folder / face.File.filename();
    fonttest::WriteFile(path, rebuilt);
    rebuiltFiles.push_back(path.string());
    expected[path.string()] = directoryOf(rebuilt);
    EXPECT_GE(expected[path.string()].size(), 7u);
  }

  std::vector<std::string> listArguments = {"-l"};
  listArguments.insert(listArguments.end(), rebuiltFiles.begin(), rebuiltFiles.end());
  const auto listing = testsupport::RunProgram("ttx", listArguments);
  ASSERT_EQ(listing.exitCode, 0) << listing.err;
  EXPECT_EQ(ttxListing(listing.out), expected);
  std::vector<std::string> loadArguments = {
      "-c",
      "import sys\nfrom fontTools.ttLib import TTFont\nfor p in sys.argv[1:]:\n"
      "  f = TTFont(p)\n  [f[t] for t in f.keys() if t != 'GlyphOrder']\n  f['glyf'].glyphs and f.getBestCmap()\n"};
  loadArguments.insert(loadArguments.end(), rebuiltFiles.begin(), rebuiltFiles.end());
  // Debian's python3, for which python3-fonttools is installed.
  const auto load = testsupport::RunProgram("/usr/bin/python3", loadArguments);
  EXPECT_EQ(load.exitCode, 0) << load.err;
}

// What goes into a PDF is the font's own tables: each embedded table's bytes are those of
// the table of that tag in the font file, its directory entry keeps the file's checksum,
// and the fill up to the next table is zeros.
TEST(PDFFontFileInstalledTest, EveryEmbeddedTableIsTheFilesTableByteForByte) {
  const std::set<std::string> embeddable = {"head", "cmap", "hhea", "loca", "maxp",
                                            "cvt ", "prep", "glyf", "hmtx", "fpgm"};
  for (const auto& face : trueTypeFaces()) {
    SCOPED_TRACE(face.FullName);
    auto font = std::make_shared<fonttest::LookedUpFont>(face.FullName, false, false);
    RebuildingFontFile file(font, true);
    const std::string rebuilt = file.GetFontFileDataForPDF();
    // The file the lookup found, which another file of the same name may stand beside.
    const std::string original =
        fonttest::ReadFile(fw::FontService::Current().FileSpecification(font->ATSFontHandle()).File);
    const auto originalTables = directoryOf(original);
    std::set<std::string> expectedTags;
    for (const auto& [tag, entry] : originalTables)
      if (embeddable.contains(tag)) expectedTags.insert(tag);
    std::set<std::string> embeddedTags;
    for (const auto& [tag, entry] : directoryOf(rebuilt)) {
      embeddedTags.insert(tag);
      ASSERT_TRUE(originalTables.contains(tag)) << tag;
      const DirectoryEntry& source = originalTables.at(tag);
      EXPECT_EQ(entry.checksum, source.checksum) << tag;
      ASSERT_EQ(entry.length, source.length) << tag;
      ASSERT_LE(uint64_t{entry.offset} + (entry.length + 3) / 4 * 4, rebuilt.size()) << tag;
      EXPECT_TRUE(rebuilt.compare(entry.offset, entry.length, original, source.offset, source.length) == 0) << tag;
      EXPECT_EQ(rebuilt.substr(entry.offset + entry.length, (4 - entry.length % 4) % 4),
                std::string((4 - entry.length % 4) % 4, '\0'))
          << tag;
    }
    EXPECT_EQ(embeddedTags, expectedTags);
  }
}

}  // namespace
