/*
 * These tests cover MacResourceMap::Read on resource forks that MakeResourceFork builds. The map
 * is queried by four-character type: how many resources it has, the ID and name at a position
 * within the type, and the data of a given ID. Names are stored as Mac Roman and come back as
 * UTF-8. The map is refused whole when its map, type list or reference lists claim bytes outside
 * the fork or the map. A resource whose data or name runs past the fork is answered as missing,
 * and the rest of the map still reads.
 */
#include "pdf/fonts/MacResourceMap.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "pdf/fonts/FontBytes.h"

namespace {

using namespace fonttest;

TEST(MacResourceMapTest, ListsResourcesByTypeWithTheirIDsNamesAndData) {
  // The ID -2 shows that IDs are read as signed 16-bit values, and the FOND name's high byte is
  // expected back as two UTF-8 bytes.
  auto map = MacResourceMap::Read(MakeResourceFork({{"FOND", 128, "Caf\x8E", "family"},
                                                    {"sfnt", 300, "", "plain"},
                                                    {"sfnt", -2, "X Bold", "bold"}}));
  ASSERT_TRUE(map);
  EXPECT_EQ(map->ResourceCount("sfnt"), 2);
  EXPECT_EQ(map->ResourceCount("NFNT"), 0);
  // Positions count within one type in fork order: position 1 of "sfnt" is the second sfnt
  // resource, and position 2 is past its count of 2.
  EXPECT_EQ(map->ResourceID("sfnt", 1), -2);
  EXPECT_EQ(map->ResourceID("sfnt", 2), std::nullopt);
  EXPECT_EQ(map->ResourceName("sfnt", 0), "");
  EXPECT_EQ(map->ResourceName("sfnt", 1), "X Bold");
  EXPECT_EQ(map->ResourceName("FOND", 0), "Caf\xC3\xA9");
  EXPECT_EQ(map->GetResource("sfnt", -2), "bold");
  EXPECT_EQ(map->GetResource("sfnt", 300), "plain");
  // GetResource matches the ID within the asked type only: 128 belongs to the FOND resource, so
  // "sfnt" 128 is missing.
  EXPECT_EQ(map->GetResource("sfnt", 128), std::nullopt);
}

TEST(MacResourceMapTest, StructuresOutsideTheBytesAreRefused) {
  const std::string fork = MakeResourceFork({{"sfnt", 1, "A", "data"}, {"sfnt", 2, "B", "more"}});
  // The map follows the 16-byte header and two data entries of 8 bytes each (a 4-byte length plus
  // "data" or "more"), so it starts at byte 32.
  const uint32_t mapStart = 16 + 8 + 8;
  struct Case {
    std::string name;
    size_t at;
    std::string bytes;
  };
  // The offsets inside the map: 24 holds the type list's offset, 28 the type count less one, 28 +
  // 2 begins the first type entry, whose count sits 4 bytes in and whose reference-list offset
  // sits 6 bytes in.
  const Case cases[] = {
      {"map beyond the end", 4, U32(0xFFFFFF00)},
      {"map length beyond the end", 12, U32(0x7FFFFFFF)},
      {"type list beyond the map", mapStart + 24, U16(0xFFF0)},
      {"type count beyond the map", mapStart + 28, U16(0x4000)},
      {"references beyond the map", mapStart + 28 + 2 + 6, U16(0xFFF0)},
      {"more references than the map holds", mapStart + 28 + 2 + 4, U16(0x0800)},
  };
  for (const Case& c : cases) {
    std::string broken = fork;
    // The replacement has the same length as the bytes it covers, so every other field keeps its
    // position.
    broken.replace(c.at, c.bytes.size(), c.bytes);
    EXPECT_FALSE(MacResourceMap::Read(broken)) << c.name;
  }
  EXPECT_FALSE(MacResourceMap::Read(""));
  // Cutting the last 4 bytes leaves the header's map length running past the end.
  EXPECT_FALSE(MacResourceMap::Read(fork.substr(0, fork.size() - 4)));
}

TEST(MacResourceMapTest, TypesSharingOneReferenceListCannotMultiplyIt) {
  // 200 type entries that all point at one list of 3 references: 600 references claimed in a
  // map with room for far fewer.
  std::string typeList = U16(199);
  // A count field of 2 means 3 references, and each offset 2 + 8 * 200 points just past the 200
  // eight-byte entries, at the one shared list.
  for (int t = 0; t < 200; ++t) typeList += "sfnt" + U16(2) + U16(static_cast<uint32_t>(2 + 8 * 200));
  std::string references;
  // Each reference is 12 bytes: ID, name offset 0xFFFF for no name, attributes and data offset,
  // then a reserved word.
  for (int r = 0; r < 3; ++r) references += U16(static_cast<uint32_t>(r)) + U16(0xFFFF) + U32(0) + U32(0);
  const std::string data = U32(1) + "x";
  const auto mapStart = static_cast<uint32_t>(16 + data.size());
  const auto mapLength = static_cast<uint32_t>(28 + typeList.size() + references.size());
  // The map begins with a copy of this header, followed by a handle, file reference and
  // attributes, then the type list offset 28 and a name list offset equal to the map length, which
  // leaves the names empty.
  const std::string header = U32(16) + U32(mapStart) + U32(static_cast<uint32_t>(data.size())) + U32(mapLength);
  const std::string fork =
      header + data + header + U32(0) + U16(0) + U16(0) + U16(28) + U16(mapLength) + typeList + references;
  EXPECT_FALSE(MacResourceMap::Read(fork));
}

// Names are read from the map's bytes when asked for: every reference of a large map still
// answers its own name, and the longest names, names shared by references and references
// without one come out as written.
TEST(MacResourceMapTest, EveryReferenceOfALargeMapAnswersItsOwnIDAndName) {
  // The length byte of a name caps it at 255 bytes, which is what 250 plus the five high bytes
  // make.
  const std::string longest = std::string(250, 'x') + "\x8A\x9A\x9F\xA7\xDB";  // 255 bytes
  const std::string longestUtf8 = std::string(250, 'x') + "\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F\xE2\x82\xAC";
  struct Kind {
    std::string macRoman;
    std::string utf8;
  };
  const Kind kinds[] = {{longest, longestUtf8}, {"", ""}, {"Schrift \x80", "Schrift \xC3\x84"}, {"A", "A"}};
  std::vector<Resource> resources;
  std::vector<std::string> expected;
  // As many as the map's 16-bit name offsets reach.
  for (int16_t r = 0; r < 800; ++r) {
    const Kind& kind = kinds[static_cast<size_t>(r) % std::size(kinds)];
    // Distinct names too, so that a name answered for the wrong reference shows.
    const std::string suffix = r % 8 == 3 ? " " + std::to_string(r) : "";
    // Even r become sfnt and odd r FOND, with IDs running from -400 to 399.
    resources.push_back({r % 2 == 0 ? "sfnt" : "FOND", static_cast<int16_t>(r - 400), kind.macRoman + suffix,
                         std::to_string(r)});
    expected.push_back(kind.utf8 + suffix);
  }
  const auto map = MacResourceMap::Read(MakeResourceFork(resources));
  ASSERT_TRUE(map);
  ASSERT_EQ(map->ResourceCount("sfnt"), 400);
  ASSERT_EQ(map->ResourceCount("FOND"), 400);
  for (int32_t r = 0; r < 800; ++r) {
    const char* type = r % 2 == 0 ? "sfnt" : "FOND";
    // Because the types alternate, reference r is at position r / 2 within its type.
    EXPECT_EQ(map->ResourceID(type, r / 2), r - 400) << r;
    EXPECT_EQ(map->ResourceName(type, r / 2), expected[static_cast<size_t>(r)]) << r;
  }
  // r = 799 is odd, so it is a FOND resource with ID 399 and data "799".
  EXPECT_EQ(map->GetResource("FOND", 799 - 400), "799");
  // Positions past a type's count and negative positions answer an empty name, while ResourceID
  // answers nullopt.
  EXPECT_EQ(map->ResourceName("sfnt", 400), "");
  EXPECT_EQ(map->ResourceName("sfnt", -1), "");
  EXPECT_EQ(map->ResourceID("FOND", -1), std::nullopt);
}

TEST(MacResourceMapTest, DataAndNamesOutsideTheForkAreAnsweredAsMissing) {
  std::string fork = MakeResourceFork({{"sfnt", 1, "A", "data"}});
  // The data area starts at byte 16, so this overwrites the first resource's length prefix.
  fork.replace(16, 4, U32(0x00FFFFFF));  // the data's length runs past the fork
  auto map = MacResourceMap::Read(fork);
  ASSERT_TRUE(map);
  EXPECT_EQ(map->GetResource("sfnt", 1), std::nullopt);
}

TEST(MacResourceMapTest, ANameRunningPastTheForkIsAnsweredAsNone) {
  std::string fork = MakeResourceFork({{"sfnt", 1, "A", "data"}, {"sfnt", 2, "Bold", "more"}});
  // The last name's length byte claims more bytes than the fork has left.
  fork[fork.size() - 5] = '\xFF';
  const auto map = MacResourceMap::Read(fork);
  ASSERT_TRUE(map);
  // Only the last name is damaged: the name before it and the last resource's data still read.
  EXPECT_EQ(map->ResourceName("sfnt", 0), "A");
  EXPECT_EQ(map->ResourceName("sfnt", 1), "");
  EXPECT_EQ(map->GetResource("sfnt", 2), "more");
}

}  // namespace
