/*
 * Parses a resource fork's header, map and type list once in Read, checking every list against the
 * bytes, and keeps the bytes together with the type entries it found. Each type's name, reference
 * count and reference-list position go into mTypes and are indexed by name in mTypePlaces. Lookups
 * then go through find, and through referenceAt for an index, and read IDs, names and data from
 * mBytes only when asked. Every position held is an absolute offset into the owned bytes.
 */
#include "pdf/fonts/MacResourceMap.h"

#include <array>

#include "framework/core/ByteReader.h"

namespace {

// The header: data offset, map offset, data length, map length.
constexpr uint64_t kMapLengthField = 12;
// Header copy, next-map handle, file reference and attributes come before the offsets.
constexpr uint64_t kTypeListOffsetField = 24;
constexpr uint64_t kNameListOffsetField = 26;
constexpr uint64_t kTypeEntrySize = 8;
// A reference: ID, name offset, attributes (1 byte), the data offset (3 bytes) and a handle.
constexpr uint64_t kReferenceSize = 12;
constexpr uint64_t kIDField = 0;
constexpr uint64_t kNameOffsetField = 2;
constexpr uint64_t kDataOffsetField = 5;
constexpr uint32_t kNoName = 0xFFFF;

// Reads width bytes at an absolute offset as a big-endian unsigned value; every caller treats an
// empty result as a failed read.
std::optional<uint32_t> bigEndianAt(const fw::ByteReader& fork, uint64_t offset, int width) {
  return fork.UnsignedAt(offset, width, fw::ByteReader::Order::Big);
}

// Mac Roman's upper half in Unicode.
constexpr std::array<char16_t, 128> kMacRomanHigh = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, 0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5,
    0x00E7, 0x00E9, 0x00E8, 0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3, 0x00F2, 0x00F4,
    0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC, 0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6,
    0x00DF, 0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8, 0x221E, 0x00B1, 0x2264, 0x2265,
    0x00A5, 0x00B5, 0x2202, 0x2211, 0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8, 0x00BF,
    0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB, 0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5,
    0x0152, 0x0153, 0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA, 0x00FF, 0x0178, 0x2044,
    0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02, 0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1,
    0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4, 0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9,
    0x0131, 0x02C6, 0x02DC, 0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7};

// Turns each byte of 0x80 and above into the UTF-8 of its table entry: two bytes below 0x800, else
// three. For 0x2020 that is 0xE2, then 0x80 from bits 6 to 11, then 0xA0 from the low six bits.
// Bytes below 0x80 are copied unchanged.
std::string macRomanToUtf8(std::string_view text) {
  std::string utf8;
  for (char byte : text) {
    const auto code = static_cast<unsigned char>(byte);
    if (code < 0x80) {
      utf8 += static_cast<char>(code);
      continue;
    }
    const char16_t unit = kMacRomanHigh[code - 0x80];
    if (unit < 0x800) {
      utf8 += static_cast<char>(0xC0 | (unit >> 6));
    } else {
      utf8 += static_cast<char>(0xE0 | (unit >> 12));
      utf8 += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
    }
    utf8 += static_cast<char>(0x80 | (unit & 0x3F));
  }
  return utf8;
}

}  // namespace

std::optional<MacResourceMap> MacResourceMap::Read(std::string bytes) {
  MacResourceMap map;
  map.mBytes = std::move(bytes);
  const fw::ByteReader fork(map.mBytes);
  const auto dataOffset = bigEndianAt(fork, 0, 4);
  const auto mapOffset = bigEndianAt(fork, 4, 4);
  const auto mapLength = bigEndianAt(fork, kMapLengthField, 4);
  if (!dataOffset || !mapOffset || !mapLength) return std::nullopt;
  const auto mapBytes = fork.Sub(*mapOffset, *mapLength);
  if (!mapBytes) return std::nullopt;
  // The data start is kept unchecked; GetResource checks each resource's data against the bytes
  // when it reads it.
  map.mDataStart = *dataOffset;

  // The offsets lie in the map; the lists they point to are held against the whole fork.
  const auto typeListOffset = bigEndianAt(*mapBytes, kTypeListOffsetField, 2);
  const auto nameListOffset = bigEndianAt(*mapBytes, kNameListOffsetField, 2);
  if (!typeListOffset || !nameListOffset) return std::nullopt;
  // The type and name list offsets count from the map's start; a 32-bit plus a 16-bit value cannot
  // overflow the 64-bit sum.
  const uint64_t typeList = uint64_t{*mapOffset} + *typeListOffset;
  map.mNameList = uint64_t{*mapOffset} + *nameListOffset;
  const auto lastType = bigEndianAt(fork, typeList, 2);
  if (!lastType) return std::nullopt;
  // The field holds the count minus one, so a stored 2 gives 3 types and 0xFFFF wraps to 0 types.
  const uint64_t typeCount = (*lastType + 1) & 0xFFFF;
  auto typeEntries = fork.Sub(typeList + 2, typeCount * kTypeEntrySize);
  if (!typeEntries) return std::nullopt;

  // Every reference has 12 bytes of its own in a sound map.
  int64_t referenceBudget = *mapLength / kReferenceSize;
  map.mTypes.reserve(typeCount);
  for (uint64_t t = 0; t < typeCount; ++t) {
    const auto name = typeEntries->Bytes(4);
    const auto lastReference = typeEntries->U16BE();
    const auto referencesOffset = typeEntries->U16BE();
    if (!name || !lastReference || !referencesOffset) return std::nullopt;
    ResourceType type;
    type.Type = std::string(*name);
    // The count is also stored minus one, so it lies between 1 and 65536 and each type spends at
    // least one reference.
    type.Count = static_cast<int32_t>(*lastReference) + 1;
    // Reference list offsets count from the start of the type list, at its count field, not from
    // the first entry.
    type.ReferencesAt = typeList + *referencesOffset;
    referenceBudget -= type.Count;
    // A list that lies whole in the fork answers every read of its references.
    if (referenceBudget < 0 || !fork.Sub(type.ReferencesAt, static_cast<uint64_t>(type.Count) * kReferenceSize))
      return std::nullopt;
    // emplace leaves an earlier entry in place, so for a repeated type name lookups reach the
    // first one while later ones stay only in mTypes.
    map.mTypePlaces.emplace(type.Type, map.mTypes.size());
    map.mTypes.push_back(std::move(type));
  }
  return map;
}

const MacResourceMap::ResourceType* MacResourceMap::find(std::string_view type) const {
  const auto place = mTypePlaces.find(std::string(type));
  return place == mTypePlaces.end() ? nullptr : &mTypes[place->second];
}

std::optional<uint64_t> MacResourceMap::referenceAt(std::string_view type, int32_t index) const {
  const ResourceType* entry = find(type);
  if (!entry || index < 0 || index >= entry->Count) return std::nullopt;
  return entry->ReferencesAt + static_cast<uint64_t>(index) * kReferenceSize;
}

int32_t MacResourceMap::ResourceCount(std::string_view type) const {
  const ResourceType* entry = find(type);
  return entry ? entry->Count : 0;
}

std::optional<int32_t> MacResourceMap::ResourceID(std::string_view type, int32_t index) const {
  const auto at = referenceAt(type, index);
  const auto id = at ? bigEndianAt(fw::ByteReader(mBytes), *at + kIDField, 2) : std::nullopt;
  if (!id) return std::nullopt;
  // The ID is signed 16-bit: a stored 0xFFFF is returned as -1.
  return static_cast<int16_t>(*id);
}

std::string MacResourceMap::ResourceName(std::string_view type, int32_t index) const {
  const auto at = referenceAt(type, index);
  if (!at) return "";
  const fw::ByteReader fork(mBytes);
  const auto nameOffset = bigEndianAt(fork, *at + kNameOffsetField, 2);
  if (!nameOffset || *nameOffset == kNoName) return "";
  // Name offsets count from the name list; the name is a length byte followed by up to 255 Mac
  // Roman bytes.
  const uint64_t nameAt = mNameList + *nameOffset;
  const auto length = bigEndianAt(fork, nameAt, 1);
  const auto text = length ? fork.BytesAt(nameAt + 1, *length) : std::nullopt;
  return text ? macRomanToUtf8(*text) : "";
}

std::optional<std::string> MacResourceMap::GetResource(std::string_view type, int32_t id) const {
  const ResourceType* entry = find(type);
  if (!entry) return std::nullopt;
  const fw::ByteReader fork(mBytes);
  for (int32_t index = 0; index < entry->Count; ++index) {
    const uint64_t reference = entry->ReferencesAt + static_cast<uint64_t>(index) * kReferenceSize;
    const auto referenceID = bigEndianAt(fork, reference + kIDField, 2);
    // IDs are compared as signed 16-bit values, as ResourceID returns them. A matching reference
    // whose data cannot be read ends the search rather than going on to later references.
    if (!referenceID || static_cast<int16_t>(*referenceID) != id) continue;
    const auto dataOffset = bigEndianAt(fork, reference + kDataOffsetField, 3);
    if (!dataOffset) return std::nullopt;
    // The 3-byte offset counts from the data start; at that point a 4-byte length precedes the
    // resource's bytes.
    const auto at = static_cast<uint64_t>(mDataStart) + *dataOffset;
    const auto length = bigEndianAt(fork, at, 4);
    const auto data = length ? fork.BytesAt(at + 4, *length) : std::nullopt;
    if (!data) return std::nullopt;
    return std::string(*data);
  }
  return std::nullopt;
}
