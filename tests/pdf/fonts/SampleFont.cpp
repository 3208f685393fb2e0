/*
 * Builds the bytes of a small TrueType-style font from a SampleFontSpec, one helper per table,
 * each writing big-endian fields taken from the spec. SampleFontTables collects the tables, adds
 * OS/2 only when FsType is set, then drops the tags listed in Without and swaps in any Replaced
 * bytes. SampleFonts writes a font file into its folder, records it as a face and rebuilds the
 * FakeFontScope from the full face list, so a PDFFont loaded afterwards can find the family;
 * Load(spec) does all of this under the family name "Sample".
 */
#include "pdf/fonts/SampleFont.h"

#include "pdf/fonts/PDFFont.h"

namespace fonttest {

namespace {

// Writes the low 16 bits of the value, so negative numbers come out in two's complement, e.g. -200
// becomes 0xFF38.
std::string I16(int32_t value) { return U16(static_cast<uint32_t>(value) & 0xFFFF); }

std::string head(const SampleFontSpec& spec) {
  // The 16 zero bytes fill the fields between unitsPerEm and the box, whose four values follow in
  // Box order.
  std::string bytes = U32(0x00010000) + U32(0x00010000) + U32(0) + U32(0x5F0F3CF5) + U16(0) +
                      U16(static_cast<uint32_t>(spec.UnitsPerEm)) + std::string(16, '\0');
  for (int32_t value : spec.Box) bytes += I16(value);
  return bytes + U16(spec.MacStyle) + U16(8) + I16(2) + I16(0) + I16(0);
}

std::string hhea(const SampleFontSpec& spec) {
  // A spec can set this apart from the advance count to make hhea disagree with hmtx, which still
  // writes every advance.
  const uint32_t metrics = spec.NumberOfHMetrics.value_or(static_cast<uint32_t>(spec.Advances.size()));
  return U32(0x00010000) + I16(spec.Ascender) + I16(spec.Descender) + I16(spec.LineGap) + U16(spec.AdvanceWidthMax) +
         I16(spec.MinLeftSideBearing) + I16(spec.MinRightSideBearing) + I16(0) + I16(1) + I16(0) + I16(0) +
         std::string(8, '\0') + I16(0) + U16(metrics);
}

std::string hmtx(const SampleFontSpec& spec) {
  std::string bytes;
  // Each entry is 4 bytes, the advance followed by a zero side bearing; the five default advances
  // make 20 bytes.
  for (uint32_t advance : spec.Advances) bytes += U16(advance) + I16(0);
  return bytes;
}

std::string post(const SampleFontSpec& spec) {
  // ItalicAngle is written as given, already in 16.16 bits.
  return U32(0x00030000) + U32(spec.ItalicAngle) + I16(spec.UnderlinePosition) + I16(spec.UnderlineThickness) +
         U32(spec.IsFixedPitch) + std::string(16, '\0');
}

std::string os2(const SampleFontSpec& spec) {
  std::string bytes = U16(3) + I16(500) + U16(400) + U16(5) + U16(*spec.FsType);
  bytes += std::string(16, '\0');  // sub- and superscript sizes and offsets
  bytes += I16(spec.StrikeoutSize) + I16(spec.StrikeoutPosition) + U16(spec.FamilyClass);
  // The ten Panose values go in as single bytes.
  for (const uint8_t value : spec.Panose) bytes += static_cast<char>(value);
  bytes += std::string(16, '\0') + "none";  // Unicode ranges, vendor
  return bytes + U16(spec.FsSelection) + std::string(32, '\0');
}

std::string name(const SampleFontSpec& spec) {
  std::vector<NameRecord> records = spec.Names;
  // With no records given, one platform-3 record for name ID 6 holds "Sample-Bold" in UTF-16.
  if (records.empty()) records.push_back({3, 6, Utf16("Sample-Bold")});
  const auto count = static_cast<uint32_t>(records.size());
  // The string storage starts after the 6-byte header and the 12-byte records, e.g. at 18 for a
  // single record.
  std::string bytes = U16(0) + U16(count) + U16(6 + 12 * count);
  std::string strings;
  for (const auto& record : records) {
    // Platform-3 records get encoding 1 and all others get 0. Each record's offset is the length
    // of the strings written so far, so the strings lie end to end.
    bytes += U16(record.PlatformID) + U16(record.PlatformID == 3 ? 1 : 0) + U16(0) + U16(record.NameID) +
             U16(static_cast<uint32_t>(record.Bytes.size())) + U16(static_cast<uint32_t>(strings.size()));
    strings += record.Bytes;
  }
  return bytes + strings;
}

std::string defaultCmap() {
  // A format 0 subtable maps all 256 codes; every code not set below maps to glyph 0.
  std::vector<uint8_t> glyphs(256, 0);
  glyphs['A'] = 1;
  glyphs['B'] = 2;
  glyphs['l'] = 3;
  glyphs[' '] = 4;
  return MakeCmap({{3, 1, Format0(glyphs)}});
}

}  // namespace

std::string Utf16(const std::string& ascii) {
  std::string bytes;
  // Puts a zero byte before each character, which gives big-endian UTF-16 only for ASCII input.
  for (char c : ascii) bytes += std::string(1, '\0') + c;
  return bytes;
}

std::vector<Table> SampleFontTables(const SampleFontSpec& spec) {
  // maxp's glyph count and loca's entry count both follow the advance count. loca has one more
  // 2-byte zero entry than there are advances, and glyf is four zero bytes.
  std::vector<Table> tables = {
      {"head", head(spec)},
      {"hhea", hhea(spec)},
      {"hmtx", hmtx(spec)},
      {"post", post(spec)},
      {"name", name(spec)},
      {"cmap", spec.Cmap.empty() ? defaultCmap() : spec.Cmap},
      {"maxp", U32(0x00010000) + U16(static_cast<uint32_t>(spec.Advances.size()))},
      {"loca", std::string(2 * (spec.Advances.size() + 1), '\0')},
      {"glyf", std::string(4, '\0')},
  };
  // OS/2 is added last, and only when FsType has a value.
  if (spec.FsType) tables.push_back({"OS/2", os2(spec)});
  std::vector<Table> kept;
  for (auto& table : tables) {
    // Without is checked before Replaced, so a tag named in both is dropped. A Replaced tag that
    // none of the helpers makes adds nothing.
    if (spec.Without.count(table.Tag)) continue;
    if (const auto replaced = spec.Replaced.find(table.Tag); replaced != spec.Replaced.end())
      table.Bytes = replaced->second;
    kept.push_back(table);
  }
  return kept;
}

SampleFonts::SampleFonts() = default;

void SampleFonts::Add(const std::string& family, const std::string& fileBytes) {
  const auto file = mFolder / (family + ".ttf");
  WriteFile(file, fileBytes);
  // The new face points at the written file with index 0 and kind "TrueType"; the faces listed
  // earlier stay in the list.
  mFaces.push_back({file, 0, family, "", "", "", "TrueType", {}, {}});
  // The old scope is released before a new one is built from the longer face list.
  mScope.reset();
  mScope = std::make_unique<FakeFontScope>(mFaces);
}

std::shared_ptr<PDFFont> SampleFonts::Load(const std::string& family) {
  auto font = std::make_shared<PDFFont>(family, false, false);
  font->LoadFontData();
  return font;
}

std::shared_ptr<PDFFont> SampleFonts::Load(const SampleFontSpec& spec) {
  // Each call rewrites Sample.ttf and adds one more face entry to the list.
  Add("Sample", MakeSfnt(SampleFontTables(spec)));
  return Load("Sample");
}

}  // namespace fonttest
