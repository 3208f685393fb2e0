/*
 * Checks ByteReader, a cursor over a fixed run of bytes, mostly through tables. Each ReadCase
 * seeks to a start, performs one read, and compares the answer and the position afterwards. The
 * answer is std::nullopt when the read does not fit. widened and lengthOf turn every kind of
 * result into optional<uint64_t>, so one table holds them all. SubCase rows check Sub after the
 * reader has moved: a view exists only when its range lies inside the eight bytes, and the parent
 * never moves. The last two tests cover an empty reader and a run of consecutive reads.
 */
#include "framework/core/ByteReader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <ostream>
#include <string_view>

namespace {

using fw::ByteReader;
using Order = fw::ByteReader::Order;

// The largest offset or count, used to make start plus count wrap around.
constexpr uint64_t kMost = std::numeric_limits<uint64_t>::max();
// Eight bytes, every one different, so a byte read from the wrong place or in the wrong
// order shows.
constexpr std::string_view kBytes("\x01\x02\x03\x04\x05\x06\x07\xF8", 8);

// A read from `start`: the value it answers (nothing for a read that does not fit) and
// where it leaves the position.
struct ReadCase {
  const char* name;
  uint64_t start;
  // Each row wraps one call in a lambda, so reads with different return types share one column.
  std::function<std::optional<uint64_t>(ByteReader&)> read;
  std::optional<uint64_t> value;
  uint64_t positionAfter;
};

void PrintTo(const ReadCase& row, std::ostream* os) { *os << row.name; }

template <class T>
std::optional<uint64_t> widened(std::optional<T> value) {
  if (!value) return std::nullopt;
  return uint64_t{*value};
}

// Only the length of the bytes is compared, which is enough to tell a fitting read from a refused
// one.
std::optional<uint64_t> lengthOf(std::optional<std::string_view> bytes) {
  if (!bytes) return std::nullopt;
  return bytes->size();
}

class ByteReaderReadTest : public testing::TestWithParam<ReadCase> {};

TEST_P(ByteReaderReadTest, AnswersTheValueOrNothingAndMovesOnlyWhenItHeld) {
  const ReadCase& row = GetParam();
  ByteReader reader(kBytes);
  // Every row's start must be reachable, including 8, the end itself.
  ASSERT_TRUE(reader.Seek(row.start));
  EXPECT_EQ(row.read(reader), row.value);
  // A refused read leaves the position where it was; Peek and the reads at an offset never move
  // it.
  EXPECT_EQ(reader.Position(), row.positionAfter);
}

// U32LE from 1 takes 02 03 04 05 and answers 0x05040302, ending at 5. U16OnePastTheEnd at 7 needs
// two bytes but one is left, so it answers nothing and stays at 7. Unsigned answers nothing for
// width 0 and for width 5. kMost - 1 + 4 wraps, and the reader must refuse it rather than read.
// For Skip, Seek and Expect, the bool shows as 1 or 0.
INSTANTIATE_TEST_SUITE_P(
    Table, ByteReaderReadTest,
    testing::Values(
        ReadCase{"U8First", 0, [](ByteReader& r) { return widened(r.U8()); }, 0x01, 1},
        ReadCase{"U8LastByte", 7, [](ByteReader& r) { return widened(r.U8()); }, 0xF8, 8},
        ReadCase{"U8AtEnd", 8, [](ByteReader& r) { return widened(r.U8()); }, std::nullopt, 8},
        ReadCase{"U16BE", 0, [](ByteReader& r) { return widened(r.U16BE()); }, 0x0102, 2},
        ReadCase{"U16LE", 0, [](ByteReader& r) { return widened(r.U16LE()); }, 0x0201, 2},
        ReadCase{"U16EndsExactlyAtTheEnd", 6, [](ByteReader& r) { return widened(r.U16BE()); }, 0x07F8, 8},
        ReadCase{"U16OnePastTheEnd", 7, [](ByteReader& r) { return widened(r.U16LE()); }, std::nullopt, 7},
        ReadCase{"U32BE", 1, [](ByteReader& r) { return widened(r.U32BE()); }, 0x02030405, 5},
        ReadCase{"U32LE", 1, [](ByteReader& r) { return widened(r.U32LE()); }, 0x05040302, 5},
        ReadCase{"U32EndsExactlyAtTheEnd", 4, [](ByteReader& r) { return widened(r.U32BE()); }, 0x050607F8, 8},
        ReadCase{"U32OnePastTheEnd", 5, [](ByteReader& r) { return widened(r.U32BE()); }, std::nullopt, 5},
        ReadCase{"U64BE", 0, [](ByteReader& r) { return r.U64BE(); }, 0x01020304050607F8, 8},
        ReadCase{"U64LE", 0, [](ByteReader& r) { return r.U64LE(); }, 0xF807060504030201, 8},
        ReadCase{"U64OnePastTheEnd", 1, [](ByteReader& r) { return r.U64LE(); }, std::nullopt, 1},
        ReadCase{"ThreeBytesBig", 0, [](ByteReader& r) { return widened(r.Unsigned(3, Order::Big)); }, 0x010203, 3},
        ReadCase{"ThreeBytesLittle", 0, [](ByteReader& r) { return widened(r.Unsigned(3, Order::Little)); },
                 0x030201, 3},
        ReadCase{"NoWidthIsNoRead", 0, [](ByteReader& r) { return widened(r.Unsigned(0, Order::Big)); },
                 std::nullopt, 0},
        ReadCase{"FiveBytesAreNoUnsigned", 0, [](ByteReader& r) { return widened(r.Unsigned(5, Order::Big)); },
                 std::nullopt, 0},
        ReadCase{"AtAnOffsetLeavesThePosition", 2,
                 [](ByteReader& r) { return widened(r.UnsignedAt(6, 2, Order::Big)); }, 0x07F8, 2},
        ReadCase{"AtAnOffsetOnePastTheEnd", 2,
                 [](ByteReader& r) { return widened(r.UnsignedAt(7, 2, Order::Big)); }, std::nullopt, 2},
        ReadCase{"AtAnOffsetThatOverflows", 0,
                 [](ByteReader& r) { return widened(r.UnsignedAt(kMost - 1, 4, Order::Big)); }, std::nullopt, 0},
        ReadCase{"PeekStays", 3, [](ByteReader& r) { return widened(r.Peek()); }, 0x04, 3},
        ReadCase{"PeekAtEnd", 8, [](ByteReader& r) { return widened(r.Peek()); }, std::nullopt, 8},
        ReadCase{"SkipToTheEnd", 3, [](ByteReader& r) { return widened(std::optional<bool>(r.Skip(5))); }, 1, 8},
        ReadCase{"SkipOnePastTheEnd", 3, [](ByteReader& r) { return widened(std::optional<bool>(r.Skip(6))); }, 0,
                 3},
        ReadCase{"SkipThatOverflows", 3, [](ByteReader& r) { return widened(std::optional<bool>(r.Skip(kMost))); },
                 0, 3},
        ReadCase{"SeekToTheEnd", 3, [](ByteReader& r) { return widened(std::optional<bool>(r.Seek(8))); }, 1, 8},
        ReadCase{"SeekOnePastTheEnd", 3, [](ByteReader& r) { return widened(std::optional<bool>(r.Seek(9))); }, 0,
                 3},
        ReadCase{"ExpectMatching", 1,
                 [](ByteReader& r) { return widened(std::optional<bool>(r.Expect("\x02\x03"))); }, 1, 3},
        ReadCase{"ExpectOther", 1, [](ByteReader& r) { return widened(std::optional<bool>(r.Expect("\x02\x04"))); },
                 0, 1},
        ReadCase{"ExpectPastTheEnd", 7,
                 [](ByteReader& r) { return widened(std::optional<bool>(r.Expect(std::string_view("\xF8\0", 2)))); },
                 0, 7},
        ReadCase{"BytesToTheEnd", 6, [](ByteReader& r) { return widened(lengthOf(r.Bytes(2))); },
                 2, 8},
        ReadCase{"BytesOnePastTheEnd", 6,
                 [](ByteReader& r) { return widened(lengthOf(r.Bytes(3))); }, std::nullopt,
                 6},
        ReadCase{"BytesAtToTheEndLeavesThePosition", 1, [](ByteReader& r) { return lengthOf(r.BytesAt(5, 3)); }, 3,
                 1},
        ReadCase{"BytesAtOnePastTheEnd", 1, [](ByteReader& r) { return lengthOf(r.BytesAt(5, 4)); }, std::nullopt, 1},
        ReadCase{"BytesAtThatOverflows", 1, [](ByteReader& r) { return lengthOf(r.BytesAt(2, kMost)); },
                 std::nullopt, 1}));

// A sub-view asked of the eight bytes: where it starts in them and how long it is, or
// nothing.
struct SubCase {
  const char* name;
  uint64_t offset;
  uint64_t length;
  // Offset and length count from the start of the eight bytes, not from the parent's position.
  bool fits;
};

void PrintTo(const SubCase& row, std::ostream* os) { *os << row.name; }

class ByteReaderSubTest : public testing::TestWithParam<SubCase> {};

TEST_P(ByteReaderSubTest, ViewsExactlyTheRangeOrNothing) {
  const SubCase& row = GetParam();
  ByteReader reader(kBytes);
  // Moving the parent to 5 first shows that Sub's offset does not depend on the position.
  ASSERT_TRUE(reader.Skip(5));
  const auto sub = reader.Sub(row.offset, row.length);
  ASSERT_EQ(sub.has_value(), row.fits);
  EXPECT_EQ(reader.Position(), 5u);
  if (!sub) return;
  ByteReader view = *sub;
  EXPECT_EQ(view.Size(), row.length);
  EXPECT_EQ(view.Position(), 0u);
  for (uint64_t i = 0; i < row.length; ++i) EXPECT_EQ(view.U8(), static_cast<uint8_t>(kBytes[row.offset + i]));
  // The view ends where its range does, whatever follows it in the whole.
  EXPECT_EQ(view.U8(), std::nullopt);
}

// In OffsetAndLengthOverflow, 4 + (kMost - 2) wraps to 1 in uint64 arithmetic, which a simple end
// check would accept. It must be refused. A zero-length view at offset 8 is valid, while offset 9
// is not.
INSTANTIATE_TEST_SUITE_P(Table, ByteReaderSubTest,
                         testing::Values(SubCase{"Whole", 0, 8, true}, SubCase{"Middle", 2, 3, true},
                                         SubCase{"EndsExactlyAtTheEnd", 5, 3, true},
                                         SubCase{"EmptyAtTheEnd", 8, 0, true},
                                         SubCase{"OnePastTheEnd", 5, 4, false},
                                         SubCase{"StartsPastTheEnd", 9, 0, false},
                                         SubCase{"OffsetAndLengthOverflow", 4, kMost - 2, false},
                                         SubCase{"HugeOffset", kMost, 1, false}));

TEST(ByteReaderTest, NoBytesHoldNothing) {
  // A default reader holds no bytes: zero-width steps succeed and any one-byte step fails.
  ByteReader reader;
  EXPECT_EQ(reader.Size(), 0u);
  EXPECT_TRUE(reader.AtEnd());
  EXPECT_EQ(reader.U8(), std::nullopt);
  EXPECT_TRUE(reader.Skip(0));
  EXPECT_FALSE(reader.Skip(1));
  EXPECT_TRUE(reader.Sub(0, 0).has_value());
  // A null pointer with a nonzero length gives an empty reader, not five bytes.
  EXPECT_EQ(ByteReader(nullptr, 5).Size(), 0u);
}

TEST(ByteReaderTest, ReadsFollowOneAnotherAndRemainingCountsDown) {
  ByteReader reader(kBytes);
  EXPECT_EQ(reader.U8(), 0x01);
  // Little-endian from position 1 takes 02 then 03 and answers 0x0302; three bytes are used, five
  // remain.
  EXPECT_EQ(reader.U16LE(), 0x0302);
  EXPECT_EQ(reader.Remaining(), 5u);
  // Here points at the byte at the position without moving it.
  EXPECT_EQ(*reader.Here(), 0x04);
  EXPECT_EQ(reader.U32BE(), 0x04050607u);
  EXPECT_EQ(reader.U8(), 0xF8);
  EXPECT_TRUE(reader.AtEnd());
  EXPECT_EQ(reader.U8(), std::nullopt);
}

}  // namespace
