/*
 * Builds font files, cmap subtables, resource forks and AppleDouble sidecars byte by byte, so
 * tests can hand exact inputs to the font code. All multi-byte fields go through U16 and U32,
 * which write big-endian. MakeSfnt lays out a table directory and pads each table. MinimalTables
 * feeds it a set of placeholder tables plus a cmap built by MakeCmap from the Format* helpers.
 * MakeResourceFork produces the fork that WriteSidecar wraps and writes through WriteFile.
 */
#include "pdf/fonts/FontBytes.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace fonttest {

// Keeps only the low 16 bits, high byte first, so U16(0x12345) gives the bytes 0x23 0x45.
std::string U16(uint32_t value) {
  return {static_cast<char>((value >> 8) & 0xFF), static_cast<char>(value & 0xFF)};
}

// High half first, so U32(0x01020304) gives 01 02 03 04.
std::string U32(uint32_t value) { return U16(value >> 16) + U16(value & 0xFFFF); }

// The scaler and four U16s make the 12-byte offset table; the three fields after the table count
// are left zero.
std::string MakeSfnt(const std::vector<Table>& tables, const std::string& scaler) {
  const auto count = static_cast<uint32_t>(tables.size());
  std::string header = scaler + U16(count) + U16(0) + U16(0) + U16(0);
  std::string directory;
  std::string data;
  // Each directory entry takes 16 bytes, so the first table starts after them; with two tables it
  // starts at 44.
  uint32_t offset = 12 + 16 * count;
  for (uint32_t i = 0; i < count; ++i) {
    const Table& table = tables[i];
    directory += table.Tag + U32(0x01020300 + i) + U32(offset) + U32(static_cast<uint32_t>(table.Bytes.size()));
    std::string padded = table.Bytes;
    // Pads each table to a multiple of 4: a 17-byte table gets 3 zero bytes, a 20-byte table gets
    // none. The offset advances by the padded size, while the directory records the unpadded
    // length.
    padded.append((4 - padded.size() % 4) % 4, '\0');
    data += padded;
    offset += static_cast<uint32_t>(padded.size());
  }
  return header + directory + data;
}

// Lengths 17 + i give remainders 1, 2, 3, 0 modulo 4 across the list. The cmap goes last, after
// the other tables, so the directory is not in tag order.
std::vector<Table> MinimalTables(bool withInstructions) {
  std::vector<Table> tables;
  std::vector<std::string> tags = {"head", "hhea", "loca", "maxp", "glyf", "hmtx"};
  if (withInstructions) tags.insert(tags.end(), {"cvt ", "prep", "fpgm"});
  for (size_t i = 0; i < tags.size(); ++i)
    tables.push_back({tags[i], std::string(17 + i, static_cast<char>(i + 1))});
  // Format0 with no glyphs maps every code to glyph 0, under platform 1, encoding 0.
  tables.push_back({"cmap", MakeCmap({{1, 0, Format0({})}})});
  return tables;
}

std::string MakeCmap(const std::vector<EncodingRecord>& records) {
  std::string head = U16(0) + U16(static_cast<uint32_t>(records.size()));
  std::string bodies;
  // The cmap header is 4 bytes and each record 8, so with one record the first subtable starts at
  // offset 12.
  uint32_t offset = 4 + 8 * static_cast<uint32_t>(records.size());
  for (const auto& record : records) {
    head += U16(record.PlatformID) + U16(record.EncodingID) + U32(offset);
    bodies += record.Subtable;
    offset += static_cast<uint32_t>(record.Subtable.size());
  }
  return head + bodies;
}

std::string Format0(const std::vector<uint8_t>& glyphs) {
  std::string body(256, '\0');
  for (size_t i = 0; i < glyphs.size() && i < 256; ++i) body[i] = static_cast<char>(glyphs[i]);
  // The length 262 is the 6-byte header plus the 256-byte array; glyphs past the 256th are
  // ignored.
  return U16(0) + U16(262) + U16(0) + body;
}

std::string Format4(const std::vector<Segment>& segments, const std::vector<uint32_t>& glyphIndexArray) {
  const auto segCount = static_cast<uint32_t>(segments.size());
  std::string body;
  for (const auto& s : segments) body += U16(s.End);
  // Reserved zero between the end codes and the start codes.
  body += U16(0);
  for (const auto& s : segments) body += U16(s.Start);
  for (const auto& s : segments) body += U16(s.Delta);
  for (const auto& s : segments) body += U16(s.RangeOffset);
  for (uint32_t glyph : glyphIndexArray) body += U16(glyph);
  // The 14-byte header plus the arrays: one segment with no glyph index array gives a length of
  // 24. The three search fields are written as zero.
  const auto length = static_cast<uint32_t>(14 + body.size());
  return U16(4) + U16(length) + U16(0) + U16(2 * segCount) + U16(0) + U16(0) + U16(0) + body;
}

std::string Format6(uint32_t firstCode, const std::vector<uint32_t>& glyphs) {
  std::string body;
  for (uint32_t glyph : glyphs) body += U16(glyph);
  // The 10-byte header is format, length, language, first code and count; three glyphs give a
  // length of 16.
  return U16(6) + U16(static_cast<uint32_t>(10 + body.size())) + U16(0) + U16(firstCode) +
         U16(static_cast<uint32_t>(glyphs.size())) + body;
}

std::string LongFormat(uint32_t format, uint32_t language, const std::string& body) {
  // A reserved zero follows the format, and the 32-bit length counts the 12-byte header.
  return U16(format) + U16(0) + U32(static_cast<uint32_t>(12 + body.size())) + U32(language) + body;
}

// Format, a 32-bit length of 10 (the whole subtable) and a record count of zero.
std::string Format14() { return U16(14) + U32(10) + U32(0); }

std::string MakeResourceFork(const std::vector<Resource>& resources) {
  // Types in order of first appearance, each with its references.
  std::vector<std::string> types;
  for (const auto& r : resources)
    if (std::find(types.begin(), types.end(), r.Type) == types.end()) types.push_back(r.Type);

  std::string data;
  std::string names;
  std::vector<std::string> referenceLists(types.size());
  for (const auto& r : resources) {
    const size_t t = static_cast<size_t>(std::find(types.begin(), types.end(), r.Type) - types.begin());
    // A resource without a name gets 0xFFFF. A named one points into the name list, where it is
    // stored as a length byte followed by its bytes.
    const uint32_t nameOffset = r.Name.empty() ? 0xFFFF : static_cast<uint32_t>(names.size());
    if (!r.Name.empty()) names += static_cast<char>(r.Name.size()) + r.Name;
    const auto dataOffset = static_cast<uint32_t>(data.size());
    // Each reference is 12 bytes: ID (a negative ID is written as its 16-bit two's complement),
    // name offset, a data offset cut to 24 bits with a zero top byte, and four zero bytes.
    referenceLists[t] += U16(static_cast<uint16_t>(r.ID)) + U16(nameOffset) + U32(dataOffset & 0x00FFFFFF) + U32(0);
    // Each resource's data is prefixed by its 4-byte length.
    data += U32(static_cast<uint32_t>(r.Data.size())) + r.Data;
  }
  const uint32_t typeListSize = 2 + 8 * static_cast<uint32_t>(types.size());
  // Counts in the type list are stored minus one. Reference offsets are measured from the start of
  // the type list, so the first list starts just after it: at 10 for one type.
  std::string typeList = U16(static_cast<uint32_t>(types.size()) - 1);
  uint32_t referenceOffset = typeListSize;
  std::string references;
  for (size_t t = 0; t < types.size(); ++t) {
    const auto count = static_cast<uint32_t>(referenceLists[t].size() / 12);
    // Type names are appended as given, so they are assumed to be 4 bytes long.
    typeList += types[t] + U16(count - 1) + U16(referenceOffset);
    referenceOffset += static_cast<uint32_t>(referenceLists[t].size());
    references += referenceLists[t];
  }
  const uint32_t dataStart = 16;
  const auto mapStart = static_cast<uint32_t>(dataStart + data.size());
  // The map starts with a copy of the 16-byte header, then 4 + 2 + 2 bytes and the two 2-byte list
  // offsets, so its type list begins at 28.
  const uint32_t typeListOffset = 28;
  const auto nameListOffset = static_cast<uint32_t>(typeListOffset + typeList.size() + references.size());
  const auto mapLength = static_cast<uint32_t>(nameListOffset + names.size());
  // One unnamed 2-byte resource gives 6 data bytes, a map starting at 22, and a name list offset
  // and map length of 50.
  const std::string header = U32(dataStart) + U32(mapStart) + U32(static_cast<uint32_t>(data.size())) + U32(mapLength);
  const std::string map = header + U32(0) + U16(0) + U16(0) + U16(typeListOffset) + U16(nameListOffset) + typeList +
                          references + names;
  return header + data + map;
}

void WriteSidecar(const std::filesystem::path& file, const std::string& resourceFork) {
  const std::string finderInfo(32, '\x07');
  const uint32_t entries = 2;
  // A 26-byte header precedes the 12-byte entries, so the Finder info starts at 50 and the fork at
  // 82.
  const uint32_t finderOffset = 26 + 12 * entries;
  const auto forkOffset = static_cast<uint32_t>(finderOffset + finderInfo.size());
  const std::string bytes = U32(0x00051607) + U32(0x00020000) + std::string(16, '\0') + U16(entries) + U32(9) +
                            U32(finderOffset) + U32(static_cast<uint32_t>(finderInfo.size())) + U32(2) +
                            U32(forkOffset) + U32(static_cast<uint32_t>(resourceFork.size())) + finderInfo +
                            resourceFork;
  WriteFile(file.parent_path() / ("._" + file.filename().string()), bytes);
}

void WriteFile(const std::filesystem::path& file, const std::string& bytes) {
  // Truncates any existing file.
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// No exception is thrown; a file that cannot be opened reads as an empty string.
std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace fonttest
