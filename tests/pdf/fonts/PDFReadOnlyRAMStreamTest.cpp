/*
 * Tests a read-only stream over a shared MemoryBlock. Typed reads decode values in the block's
 * byte order and move Position by the width of the value. A read that would pass either end of the
 * block throws OutOfBoundsException and leaves Position unchanged. ReadMemoryblock returns a part
 * that shares the bytes until either side is written. The byte order belongs to the block, so
 * every stream over it sees the same setting.
 */
#include "pdf/fonts/PDFReadOnlyRAMStream.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "framework/core/OutOfBoundsException.h"

namespace {

// Every case reads big-endian, with the most significant byte first.
std::shared_ptr<fw::MemoryBlock> bigEndianBlock(const std::string& bytes) {
  auto block = std::make_shared<fw::MemoryBlock>(bytes);
  block->LittleEndian(false);
  return block;
}

// Examples: FF FE reads as -2 signed or 65534 unsigned, and 3F C0 00 00 is the single 1.5, which
// times 10 gives 15. The double is cut to 3 by the conversion to int64_t.
TEST(PDFReadOnlyRAMStreamTest, TypedReadsAnswerTheValuesAndMoveByTheirWidth) {
  struct Case {
    std::string bytes;
    std::function<int64_t(PDFReadOnlyRAMStream&)> read;
    int64_t expected;
    int64_t width;
  };
  const Case cases[] = {
      {"\xFF\xFE", [](PDFReadOnlyRAMStream& s) { return s.ReadShort(); }, -2, 2},
      {"\xFF\xFE", [](PDFReadOnlyRAMStream& s) { return s.ReadUShort(); }, 65534, 2},
      {"\xFF", [](PDFReadOnlyRAMStream& s) { return s.ReadByte(); }, 255, 1},
      {"\xFF\xFF\xFF\xFE", [](PDFReadOnlyRAMStream& s) { return s.ReadLong(); }, -2, 4},
      {"\xFF\xFF\xFF\xFE", [](PDFReadOnlyRAMStream& s) { return s.ReadULong(); }, 4294967294, 4},
      {std::string("\x3F\xC0\0\0", 4),
       [](PDFReadOnlyRAMStream& s) { return static_cast<int64_t>(s.ReadSingle() * 10); }, 15, 4},
      {std::string("\x40\x09\x21\xFB\x54\x44\x2D\x18", 8),
       [](PDFReadOnlyRAMStream& s) { return s.ReadDouble(); }, 3, 8},
  };
  for (const Case& c : cases) {
    PDFReadOnlyRAMStream stream(bigEndianBlock(c.bytes));
    EXPECT_EQ(c.read(stream), c.expected);
    EXPECT_EQ(stream.Position, c.width);
  }
}

TEST(PDFReadOnlyRAMStreamTest, AFourByteBlockIsAtItsEndAfterOneLong) {
  // The bytes 00 01 00 00 read big-endian give 65536. EOF_ turns true only once Position has
  // reached Length.
  PDFReadOnlyRAMStream stream(bigEndianBlock(std::string("\0\1\0\0", 4)));
  EXPECT_FALSE(stream.EOF_());
  EXPECT_EQ(stream.ReadLong(), 65536);
  EXPECT_EQ(stream.Position, 4);
  EXPECT_TRUE(stream.EOF_());
  EXPECT_EQ(stream.Length(), 4);
  EXPECT_FALSE(stream.ReadError());
}

TEST(PDFReadOnlyRAMStreamTest, AReadPastEitherEndRaisesAndLeavesThePosition) {
  PDFReadOnlyRAMStream stream(bigEndianBlock("abc"));
  // Position 2 in a three-byte block leaves one byte, too few for a two-byte read.
  stream.Position = 2;
  EXPECT_THROW(stream.ReadUShort(), fw::OutOfBoundsException);
  EXPECT_EQ(stream.Position, 2);
  EXPECT_THROW(stream.ReadMemoryblock(2), fw::OutOfBoundsException);
  EXPECT_THROW(stream.ReadMemoryblock(-1), fw::OutOfBoundsException);
  stream.Position = -1;
  EXPECT_THROW(stream.ReadByte(), fw::OutOfBoundsException);
  // A Position past the end does not report EOF_, yet any read there, even one of zero bytes,
  // throws.
  stream.Position = 10;
  EXPECT_FALSE(stream.EOF_());
  EXPECT_THROW(stream.Read(0), fw::OutOfBoundsException);
}

TEST(PDFReadOnlyRAMStreamTest, ReadMemoryblockCopiesTheBytes) {
  auto block = bigEndianBlock("abcdef");
  PDFReadOnlyRAMStream stream(block);
  stream.Position = 1;
  auto copy = stream.ReadMemoryblock(3);
  // The source is written after the part was taken, and the part still reads the old bytes and
  // keeps the big-endian flag.
  block->Byte(2, 'X');
  EXPECT_EQ(copy->StringValue(0, copy->Size()), "bcd");
  EXPECT_FALSE(copy->LittleEndian());
  EXPECT_EQ(stream.Position, 4);
}

// A font's tables are read this way: they share the font's bytes rather than copying
// them, and a change to a table stays in that table.
TEST(PDFReadOnlyRAMStreamTest, ReadMemoryblockSharesTheBytesUntilOneIsWritten) {
  auto block = bigEndianBlock("abcdef");
  PDFReadOnlyRAMStream stream(block);
  stream.Position = 1;
  auto part = stream.ReadMemoryblock(3);
  // Before any write, the part's data points one byte into the block's data; the reads go through
  // const references.
  EXPECT_EQ(std::as_const(*part).Data(), std::as_const(*block).Data() + 1);
  part->Byte(0, 'X');
  EXPECT_EQ(part->StringValue(0, part->Size()), "Xcd");
  EXPECT_EQ(block->StringValue(0, block->Size()), "abcdef");
  stream.Position = 1;
  EXPECT_EQ(stream.Read(3), "bcd");
}

TEST(PDFReadOnlyRAMStreamTest, TheByteOrderBelongsToTheSharedBlock) {
  auto block = bigEndianBlock(std::string("\1\0", 2));
  PDFReadOnlyRAMStream first(block);
  PDFReadOnlyRAMStream second(block);
  // The flag is set through the first stream, so the second stream reads 01 00 little-endian as 1.
  first.LittleEndian(true);
  EXPECT_TRUE(second.LittleEndian());
  EXPECT_EQ(second.ReadUShort(), 1);
}

}  // namespace
