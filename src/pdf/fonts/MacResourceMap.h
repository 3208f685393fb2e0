#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The resources of a Mac resource fork (or of a ".dfont" data fork, which has the same
// layout), read from its bytes. Everything is checked against the bytes while the map is
// read: the header, the map, the type list and every reference list must lie inside them,
// and the references together may not claim more room than the map has, so that lists
// that point into each other cannot multiply. A reference's ID, name and data are read from
// the bytes when asked for, so a map holds little beyond the fork's own bytes: a fork may
// name millions of references.
class MacResourceMap {
public:
  // The map of a fork's bytes, or none when its structure does not lie inside them.
  static std::optional<MacResourceMap> Read(std::string bytes);

  int32_t ResourceCount(std::string_view type) const;
  // The ID of the index-th resource of the type (from 0); none outside.
  std::optional<int32_t> ResourceID(std::string_view type, int32_t index) const;
  // The name of the index-th resource of the type, converted from Mac Roman to UTF-8; ""
  // for a resource without a name, a name that runs past the fork, or an index outside.
  std::string ResourceName(std::string_view type, int32_t index) const;
  // The data of the first resource of the type with that ID (the type's references looked
  // through in order); none when there is no such resource or its data does not lie inside
  // the fork.
  std::optional<std::string> GetResource(std::string_view type, int32_t id) const;

private:
  struct ResourceType {
    std::string Type;
    // Where its reference list lies in the fork, and how many references it holds.
    uint64_t ReferencesAt = 0;
    int32_t Count = 0;
  };

  const ResourceType* find(std::string_view type) const;
  // The place of the index-th reference of the type in the fork; none outside the list.
  std::optional<uint64_t> referenceAt(std::string_view type, int32_t index) const;

  std::string mBytes;
  int64_t mDataStart = 0;
  uint64_t mNameList = 0;
  std::vector<ResourceType> mTypes;
  // Each type's first place in mTypes. A fork may list tens of thousands of types, and a
  // reader asks for its type once for every resource of it.
  std::unordered_map<std::string, size_t> mTypePlaces;
};
