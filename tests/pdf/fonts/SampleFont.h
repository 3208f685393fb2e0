#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "pdf/fonts/FontBytes.h"
#include "pdf/fonts/FontTestDoubles.h"
#include "support/TemporaryDirectory.h"

class PDFFont;

namespace fonttest {

struct NameRecord {
  uint32_t PlatformID;
  uint32_t NameID;
  std::string Bytes;
};

// A font whose metric tables hold chosen values, so that every number written for it can
// be traced to one field. Defaults: 1000 units per em, five glyphs, a (3, 1) subtable of
// format 0 that maps "A" to 1, "B" to 2, "l" to 3 and the space to 4.
struct SampleFontSpec {
  int32_t UnitsPerEm = 1000;
  std::vector<uint32_t> Advances = {500, 600, 700, 250, 300};
  // None: one long metric per advance.
  std::optional<uint32_t> NumberOfHMetrics;
  int32_t Ascender = 800;
  int32_t Descender = -200;
  int32_t LineGap = 90;
  uint32_t AdvanceWidthMax = 1000;
  int32_t MinLeftSideBearing = -50;
  int32_t MinRightSideBearing = -40;
  std::array<int32_t, 4> Box = {-60, -210, 1100, 950};
  uint32_t ItalicAngle = 0;  // 16.16 bits
  int32_t UnderlinePosition = -100;
  int32_t UnderlineThickness = 50;
  uint32_t IsFixedPitch = 0;
  // 'head' macStyle: bit 0 bold, bit 1 italic.
  uint32_t MacStyle = 0;
  // None: the font has no 'OS/2' table.
  std::optional<uint32_t> FsType = 0;
  uint32_t FamilyClass = 0;
  std::array<uint8_t, 10> Panose = {};
  uint32_t FsSelection = 0;
  int32_t StrikeoutSize = 60;
  int32_t StrikeoutPosition = 300;
  std::vector<NameRecord> Names;  // empty: one Windows record "Sample-Bold"
  std::string Cmap;               // empty: the default subtable
  std::set<std::string> Without;
  // Bytes that replace a table as made from the fields above.
  std::map<std::string, std::string> Replaced;
};

std::string Utf16(const std::string& ascii);
std::vector<Table> SampleFontTables(const SampleFontSpec& spec);

// A private folder for font files and a fake font service that lists the faces written
// into it; fonts made while it lives find them.
class SampleFonts {
public:
  SampleFonts();
  // Writes the font file of that family (its full name) and lists it.
  void Add(const std::string& family, const std::string& fileBytes);
  // A font of the family looked up and loaded; PDFDocumentException of the load passes on.
  std::shared_ptr<PDFFont> Load(const std::string& family);
  // A font of SampleFontTables(spec) named "Sample", loaded.
  std::shared_ptr<PDFFont> Load(const SampleFontSpec& spec);

private:
  testsupport::TemporaryDirectory mFolder;
  std::vector<fw::FontFace> mFaces;
  std::unique_ptr<FakeFontScope> mScope;
};

}  // namespace fonttest
