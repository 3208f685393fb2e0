#include "pdf/fonts/MacResourceMap.h"

#include <array>

namespace {

constexpr int64_t kHeaderSize = 16;
// Header copy, next-map handle, file reference and attributes come before the offsets.
constexpr int64_t kTypeListOffsetField = 24;
constexpr int64_t kNameListOffsetField = 26;
constexpr int64_t kTypeEntrySize = 8;
constexpr int64_t kReferenceSize = 12;
constexpr uint32_t kNoName = 0xFFFF;

// A bounded view of the fork's bytes: reads outside answer none.
class ForkBytes {
public:
  explicit ForkBytes(std::string_view bytes) : mBytes(bytes) {}
  bool Fits(int64_t offset, int64_t width) const {
    const auto size = static_cast<int64_t>(mBytes.size());
    return offset >= 0 && width >= 0 && offset <= size && width <= size - offset;
  }
  std::optional<uint32_t> Unsigned(int64_t offset, int width) const {
    if (!Fits(offset, width)) return std::nullopt;
    uint32_t value = 0;
    for (int k = 0; k < width; ++k) value = (value << 8) | static_cast<unsigned char>(mBytes[static_cast<size_t>(offset + k)]);
    return value;
  }
  std::string_view Range(int64_t offset, int64_t width) const {
    return mBytes.substr(static_cast<size_t>(offset), static_cast<size_t>(width));
  }

private:
  std::string_view mBytes;
};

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
  const ForkBytes fork(map.mBytes);
  const auto dataOffset = fork.Unsigned(0, 4);
  const auto mapOffset = fork.Unsigned(4, 4);
  const auto mapLength = fork.Unsigned(12, 4);
  if (!dataOffset || !mapOffset || !mapLength || !fork.Fits(0, kHeaderSize)) return std::nullopt;
  const int64_t mapStart = *mapOffset;
  if (!fork.Fits(mapStart, *mapLength) || *mapLength < kNameListOffsetField + 2) return std::nullopt;
  map.mDataStart = *dataOffset;

  const auto typeListOffset = fork.Unsigned(mapStart + kTypeListOffsetField, 2);
  const auto nameListOffset = fork.Unsigned(mapStart + kNameListOffsetField, 2);
  const int64_t typeList = mapStart + *typeListOffset;
  const int64_t nameList = mapStart + *nameListOffset;
  const auto lastType = fork.Unsigned(typeList, 2);
  if (!lastType) return std::nullopt;
  const int64_t typeCount = (*lastType + 1) & 0xFFFF;
  if (!fork.Fits(typeList + 2, typeCount * kTypeEntrySize)) return std::nullopt;

  // Every reference has 12 bytes of its own in a sound map.
  int64_t referenceBudget = *mapLength / kReferenceSize;
  for (int64_t t = 0; t < typeCount; ++t) {
    const int64_t entry = typeList + 2 + t * kTypeEntrySize;
    ResourceType type;
    type.Type = std::string(fork.Range(entry, 4));
    const int64_t count = *fork.Unsigned(entry + 4, 2) + 1;
    const int64_t references = typeList + *fork.Unsigned(entry + 6, 2);
    referenceBudget -= count;
    if (referenceBudget < 0 || !fork.Fits(references, count * kReferenceSize)) return std::nullopt;
    for (int64_t r = 0; r < count; ++r) {
      const int64_t at = references + r * kReferenceSize;
      Reference reference;
      reference.ID = static_cast<int16_t>(*fork.Unsigned(at, 2));
      const uint32_t nameOffset = *fork.Unsigned(at + 2, 2);
      reference.DataOffset = *fork.Unsigned(at + 5, 3);
      if (nameOffset != kNoName) {
        if (const auto length = fork.Unsigned(nameList + nameOffset, 1); length && fork.Fits(nameList + nameOffset + 1, *length))
          reference.Name = macRomanToUtf8(fork.Range(nameList + nameOffset + 1, *length));
      }
      type.References.push_back(std::move(reference));
    }
    map.mTypePlaces.emplace(type.Type, map.mTypes.size());
    map.mTypes.push_back(std::move(type));
  }
  return map;
}

const MacResourceMap::ResourceType* MacResourceMap::find(std::string_view type) const {
  const auto place = mTypePlaces.find(std::string(type));
  return place == mTypePlaces.end() ? nullptr : &mTypes[place->second];
}

int32_t MacResourceMap::ResourceCount(std::string_view type) const {
  const ResourceType* entry = find(type);
  return entry ? static_cast<int32_t>(entry->References.size()) : 0;
}

std::optional<int32_t> MacResourceMap::ResourceID(std::string_view type, int32_t index) const {
  const ResourceType* entry = find(type);
  if (!entry || index < 0 || index >= static_cast<int32_t>(entry->References.size())) return std::nullopt;
  return entry->References[static_cast<size_t>(index)].ID;
}

std::string MacResourceMap::ResourceName(std::string_view type, int32_t index) const {
  const ResourceType* entry = find(type);
  if (!entry || index < 0 || index >= static_cast<int32_t>(entry->References.size())) return "";
  return entry->References[static_cast<size_t>(index)].Name;
}

std::optional<std::string> MacResourceMap::GetResource(std::string_view type, int32_t id) const {
  const ResourceType* entry = find(type);
  if (!entry) return std::nullopt;
  const ForkBytes fork(mBytes);
  for (const auto& reference : entry->References) {
    if (reference.ID != id) continue;
    const int64_t at = mDataStart + reference.DataOffset;
    const auto length = fork.Unsigned(at, 4);
    if (!length || !fork.Fits(at + 4, *length)) return std::nullopt;
    return std::string(fork.Range(at + 4, *length));
  }
  return std::nullopt;
}
