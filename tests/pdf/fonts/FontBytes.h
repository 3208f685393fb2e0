#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// Font files, cmap tables, resource forks and AppleDouble sidecars made in code, so that
// each test shows the bytes it depends on.
namespace fonttest {

std::string U16(uint32_t value);
std::string U32(uint32_t value);

struct Table {
  std::string Tag;
  std::string Bytes;
};

// A font file: offset table, directory in the order given, tables each padded to 4 bytes.
// The checksums in the directory are 0x01020300 + the entry's index.
std::string MakeSfnt(const std::vector<Table>& tables, const std::string& scaler = std::string("\0\1\0\0", 4));

// The smallest font the rebuild accepts: the seven required tables (cmap holding one
// format-0 subtable) and, when asked, 'cvt ', 'prep' and 'fpgm'. Table i's bytes are i + 1
// repeated with lengths that exercise every padding.
std::vector<Table> MinimalTables(bool withInstructions);

struct EncodingRecord {
  uint32_t PlatformID;
  uint32_t EncodingID;
  std::string Subtable;
};
// A cmap table; records in the order given, subtables after the records.
std::string MakeCmap(const std::vector<EncodingRecord>& records);

std::string Format0(const std::vector<uint8_t>& glyphs);
struct Segment {
  uint32_t Start;
  uint32_t End;
  uint32_t Delta;
  uint32_t RangeOffset;
};
std::string Format4(const std::vector<Segment>& segments, const std::vector<uint32_t>& glyphIndexArray);
std::string Format6(uint32_t firstCode, const std::vector<uint32_t>& glyphs);
// A subtable whose header is a 16.16 format (8, 10, 12, 13) with a 32-bit length and language.
std::string LongFormat(uint32_t format, uint32_t language, const std::string& body);
// A format-14 subtable with no variation selectors.
std::string Format14();

struct Resource {
  std::string Type;
  int16_t ID;
  std::string Name;  // Mac Roman; "" for none
  std::string Data;
};
// A resource fork (or ".dfont" data fork) holding the resources in the order given.
std::string MakeResourceFork(const std::vector<Resource>& resources);

// Writes "._NAME" beside the file: an AppleDouble sidecar with a Finder-info entry (9) and
// the resource fork (entry 2).
void WriteSidecar(const std::filesystem::path& file, const std::string& resourceFork);

void WriteFile(const std::filesystem::path& file, const std::string& bytes);
std::string ReadFile(const std::filesystem::path& file);

}  // namespace fonttest
