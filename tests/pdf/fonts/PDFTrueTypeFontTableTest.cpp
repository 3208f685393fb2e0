/*
 * Checks PDFTrueTypeFontTable's four jobs. Save writes the 16-byte directory entry, returns the
 * table bytes padded to a multiple of 4 and advances a running offset. CalculateChecksum sums
 * big-endian 32-bit words. IsGreaterThan orders tables by tag. ReadDirectoryEntryAndLoadData reads
 * one entry from a stream and loads the bytes it points at. Two helpers build the inputs: tableOf
 * gives a table a fixed checksum so its entry can be compared byte for byte, and fontBlock gives a
 * big-endian block for the stream to read.
 */
#include "pdf/fonts/PDFTrueTypeFontTable.h"

#include <gtest/gtest.h>

#include "framework/core/OutOfBoundsException.h"
#include "pdf/fonts/FontBytes.h"
#include "pdf/fonts/PDFReadOnlyRAMStream.h"

namespace {

using fonttest::U32;

// Every table gets the same checksum, so the expected entry in the Save test is known without
// computing one.
std::shared_ptr<PDFTrueTypeFontTable> tableOf(const std::string& tag, const std::string& bytes) {
  auto table = std::make_shared<PDFTrueTypeFontTable>();
  table->Tag = tag;
  table->Checksum = 0x0BADF00D;
  table->Data = std::make_shared<fw::MemoryBlock>(bytes);
  return table;
}

TEST(PDFTrueTypeFontTableTest, SaveWritesTheEntryAndPadsTheBytesToAMultipleOf4) {
  struct Case {
    int64_t length;
    int64_t padded;
  };
  // Worked examples: 53, 54 and 55 bytes each pad up to 56, with 3, 2 and 1 zero bytes. 56 needs
  // no padding, and an empty table stays empty.
  for (const Case c : {Case{53, 56}, Case{54, 56}, Case{55, 56}, Case{56, 56}, Case{0, 0}}) {
    auto table = tableOf("cmap", std::string(static_cast<size_t>(c.length), 'z'));
    fw::MemoryBlock entry(16);
    // Big-endian, so the numbers Save writes into the entry compare equal to the bytes U32 builds.
    entry.LittleEndian(false);
    // Save writes this value as the entry's offset and then adds the padded length, e.g. 172 + 56
    // = 228 for the 53-byte case.
    int64_t running = 172;
    const std::string bytes = table->Save(entry, running);
    EXPECT_EQ(static_cast<int64_t>(bytes.size()), c.padded);
    EXPECT_EQ(bytes.substr(static_cast<size_t>(c.length)), std::string(static_cast<size_t>(c.padded - c.length), '\0'));
    EXPECT_EQ(running, 172 + c.padded);
    // The entry's length field holds the unpadded length, not the padded one.
    EXPECT_EQ(entry.StringValue(0, 16), "cmap" + U32(0x0BADF00D) + U32(172) + U32(static_cast<uint32_t>(c.length)));
    // Padding is applied only to the returned string; the table's own Data keeps its original
    // length.
    EXPECT_EQ(table->Data->Size(), c.length);
  }
}

TEST(PDFTrueTypeFontTableTest, ChecksumSumsBigEndianWordsWithAZeroFilledLastWord) {
  // The bytes "\0\1\0\0" read big-endian are 0x00010000 = 65536.
  EXPECT_EQ(tableOf("head", std::string("\0\1\0\0", 4))->CalculateChecksum(), 65536);
  // Seven bytes: the first word is 5, and the last three bytes zero-filled become 0x00000100 =
  // 256, giving 5 + 256 = 261.
  EXPECT_EQ(tableOf("head", std::string("\0\0\0\5\0\0\1", 7))->CalculateChecksum(), 261);
  // 0xFFFFFFFF + 2 overflows 32 bits and wraps to 1.
  EXPECT_EQ(tableOf("head", std::string("\xFF\xFF\xFF\xFF\0\0\0\2", 8))->CalculateChecksum(), 1);
}

TEST(PDFTrueTypeFontTableTest, TagsSortAsUnsignedBytes) {
  // "cvt " follows "cmap" because 'm' < 'v'. The tag starting with byte 0xE0 comes last only if
  // bytes compare unsigned; as a signed char it would be negative and sort first.
  const char* ordered[] = {"cmap", "cvt ", "fpgm", "glyf", "head", "hhea", "hmtx", "loca", "maxp", "prep", "\xE0xyz"};
  for (size_t i = 0; i + 1 < std::size(ordered); ++i) {
    EXPECT_TRUE(tableOf(ordered[i + 1], "")->IsGreaterThan(tableOf(ordered[i], ""))) << ordered[i + 1];
    EXPECT_FALSE(tableOf(ordered[i], "")->IsGreaterThan(tableOf(ordered[i + 1], ""))) << ordered[i];
  }
  // Equal tags are not greater in either direction.
  EXPECT_FALSE(tableOf("cmap", "")->IsGreaterThan(tableOf("cmap", "")));
  // Any table counts as greater than a null table.
  EXPECT_TRUE(tableOf("cmap", "")->IsGreaterThan(nullptr));
}

// Font data is read big-endian, so the block is set that way before a stream reads it.
std::shared_ptr<fw::MemoryBlock> fontBlock(const std::string& bytes) {
  auto block = std::make_shared<fw::MemoryBlock>(bytes);
  block->LittleEndian(false);
  return block;
}

TEST(PDFTrueTypeFontTableTest, AnEntryMayPointBackBeforeTheDirectory) {
  // The table's bytes are the first four of the block, the entry follows them.
  PDFReadOnlyRAMStream stream(fontBlock("DATA" + std::string("name") + U32(7) + U32(0) + U32(4) + "next"));
  // The entry's offset is 0, which points back before the entry's own position at 4, and its
  // length 4 covers "DATA".
  stream.Position = 4;
  PDFTrueTypeFontTable table;
  table.ReadDirectoryEntryAndLoadData(stream);
  EXPECT_EQ(table.Tag, "name");
  EXPECT_EQ(table.Checksum, 7);
  EXPECT_EQ(table.Data->StringValue(0, 4), "DATA");
  // 4 + 16 = 20: the stream ends just past the entry, not at the loaded table, so the next entry
  // can be read from there.
  EXPECT_EQ(stream.Position, 20);
}

TEST(PDFTrueTypeFontTableTest, AnEntryReachingOutsideTheFontRaises) {
  for (const auto& [offset, length] :
       {std::pair<uint32_t, uint32_t>{0, 21}, {20, 1}, {0xFFFFFFF0, 0x20}, {4, 0xFFFFFFFF}}) {
    // The block is 20 bytes. Offset 0 with length 21 runs one byte past the end, and offset 20
    // with length 1 starts at the end. The last two pairs would wrap to 0x10 and 3 if offset and
    // length were summed in 32 bits, yet they must still raise.
    PDFReadOnlyRAMStream stream(fontBlock("name" + U32(7) + U32(offset) + U32(length) + "tail"));
    PDFTrueTypeFontTable table;
    EXPECT_THROW(table.ReadDirectoryEntryAndLoadData(stream), fw::OutOfBoundsException) << offset << " " << length;
  }
}

}  // namespace
