/*
 * Tests MemoryBlock, a bounds-checked byte buffer with a selectable byte order, typed and string
 * accessors, range move, copy and compare operations, and views that share their parent's bytes
 * until either side is written. Most checks are parameterised tables whose rows carry a name, and
 * the names become test names. Each test builds its own blocks. bytesOf snapshots a block's
 * contents, and patternBlock fills one with distinct bytes, so a write in the wrong place changes
 * a visible value.
 */
#include "framework/core/MemoryBlock.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "framework/core/OutOfBoundsException.h"

namespace {

// Failure messages name a table row by its name rather than by its bytes.
template <class Case>
  requires requires(const Case& row) { row.name; }
// Every row struct below (ByteOrderCase, OutOfRangeCase, MoveCase, SharedWriteCase) has a name
// member. The constraint lets this one overload cover all of them, and gtest finds it through
// argument-dependent lookup in this namespace.
void PrintTo(const Case& row, std::ostream* os) {
  *os << row.name;
}

using fw::MemoryBlock;
using fw::OutOfBoundsException;

// Used as an offset or length so that offset plus length passes the int64 maximum. For example,
// UInt64Value(kHuge - 3) needs 8 bytes, so its end would lie 4 past the maximum.
constexpr int64_t kHuge = std::numeric_limits<int64_t>::max();
constexpr int64_t kMostNegative = std::numeric_limits<int64_t>::min();
// A named zero length: a literal 0 would also name an empty string_view and make the call ambiguous.
const int64_t kNoBytes = 0;

// Reads one byte at a time through the checked Byte accessor and returns an independent copy. A
// snapshot taken before a write therefore stays unchanged, and vector comparison prints a
// per-element diff on failure.
std::vector<uint8_t> bytesOf(const MemoryBlock& block) {
  std::vector<uint8_t> bytes;
  for (int64_t i = 0; i < block.Size(); ++i) bytes.push_back(block.Byte(i));
  return bytes;
}

// A block whose every byte differs, so a stray write shows wherever it lands.
MemoryBlock patternBlock(int64_t size) {
  MemoryBlock block(size);
  // Byte i holds 0xA0 + i, so patternBlock(8) is A0..A7. The cast wraps to 0x00 at i = 96, and the
  // tests here use at most 8 bytes.
  for (int64_t i = 0; i < size; ++i) block.Byte(i, static_cast<uint8_t>(0xA0 + i));
  return block;
}

// ---- byte order ---------------------------------------------------------------------------

enum class Width { Bits16, Bits32, Bits64, Double };

struct ByteOrderCase {
  const char* name;
  Width width;
  bool littleEndian;
  // bytes is the expected layout, lowest offset first.
  uint64_t bits;  // the value's bit pattern; for Double the IEEE bits of the double
  std::vector<uint8_t> bytes;
};

// Routes one row's value to the typed writer for its width. A Double row passes its bit pattern
// through bit_cast, so the stored bits are exactly the row's bits.
void writeBits(MemoryBlock& block, int64_t offset, Width width, uint64_t bits) {
  switch (width) {
    case Width::Bits16: block.UInt16Value(offset, static_cast<uint16_t>(bits)); break;
    case Width::Bits32: block.UInt32Value(offset, static_cast<uint32_t>(bits)); break;
    case Width::Bits64: block.UInt64Value(offset, bits); break;
    case Width::Double: block.DoubleValue(offset, std::bit_cast<double>(bits)); break;
  }
}

uint64_t readBits(const MemoryBlock& block, int64_t offset, Width width) {
  switch (width) {
    case Width::Bits16: return block.UInt16Value(offset);
    case Width::Bits32: return block.UInt32Value(offset);
    case Width::Bits64: return block.UInt64Value(offset);
    // Compares doubles as raw bits rather than with ==, so -0.0 and 0.0 count as different.
    case Width::Double: return std::bit_cast<uint64_t>(block.DoubleValue(offset));
  }
  // Reached only for a Width value outside the four enumerators.
  return 0;
}

class MemoryBlockByteOrder : public testing::TestWithParam<ByteOrderCase> {};

TEST_P(MemoryBlockByteOrder, WritesTheBytesInTheSelectedOrderAndLeavesTheNeighboursAlone) {
  const auto& c = GetParam();
  // Leaves one zero guard byte on each side of the value written at offset 1. For UInt16Little the
  // expected contents are {0, 0x34, 0x12, 0}.
  MemoryBlock block(static_cast<int64_t>(c.bytes.size()) + 2);
  block.LittleEndian(c.littleEndian);
  writeBits(block, 1, c.width, c.bits);

  std::vector<uint8_t> expected{0};
  expected.insert(expected.end(), c.bytes.begin(), c.bytes.end());
  expected.push_back(0);
  EXPECT_EQ(bytesOf(block), expected);
}

TEST_P(MemoryBlockByteOrder, ReadsTheValueBackFromTheBytesInTheSelectedOrder) {
  const auto& c = GetParam();
  // Has only the leading guard byte, so the read at offset 1 ends exactly at the block's end.
  MemoryBlock block(static_cast<int64_t>(c.bytes.size()) + 1);
  block.Byte(0, 0x55);  // must not leak into the value read from offset 1
  for (size_t i = 0; i < c.bytes.size(); ++i) block.Byte(static_cast<int64_t>(i) + 1, c.bytes[i]);
  // The order flag is set after the bytes are stored with Byte, which is single-byte; only the
  // typed read depends on it.
  block.LittleEndian(c.littleEndian);
  EXPECT_EQ(readBits(block, 1, c.width), c.bits);
}

// The name lambda turns each row's name into the test-name suffix, so names must stay unique and
// be valid identifiers.
INSTANTIATE_TEST_SUITE_P(
    Widths, MemoryBlockByteOrder,
    testing::Values(
        ByteOrderCase{"UInt16Little", Width::Bits16, true, 0x1234, {0x34, 0x12}},
        ByteOrderCase{"UInt16Big", Width::Bits16, false, 0x1234, {0x12, 0x34}},
        ByteOrderCase{"UInt32Little", Width::Bits32, true, 0x12345678, {0x78, 0x56, 0x34, 0x12}},
        ByteOrderCase{"UInt32Big", Width::Bits32, false, 0x12345678, {0x12, 0x34, 0x56, 0x78}},
        ByteOrderCase{"UInt64Little", Width::Bits64, true, 0x0102030405060708,
                      {0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01}},
        ByteOrderCase{"UInt64Big", Width::Bits64, false, 0x0102030405060708,
                      {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08}},
        // -1.5 is BFF8 0000 0000 0000: sign, exponent and fraction bits all show.
        ByteOrderCase{"DoubleLittle", Width::Double, true, 0xBFF8000000000000,
                      {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF8, 0xBF}},
        ByteOrderCase{"DoubleBig", Width::Double, false, 0xBFF8000000000000,
                      {0xBF, 0xF8, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}}),
    [](const testing::TestParamInfo<ByteOrderCase>& info) { return std::string(info.param.name); });

// With the default little-endian order, 0xABCD puts its low byte 0xCD first.
TEST(MemoryBlock, IsLittleEndianUntilSwitched) {
  MemoryBlock block(2);
  EXPECT_TRUE(block.LittleEndian());
  block.UInt16Value(0, 0xABCD);
  EXPECT_EQ(block.Byte(0), 0xCD);
}

// -2 is stored as 0xFFFE and reads back sign-extended. INT32_MIN is 0x80000000, whose 0x80 byte
// sits at 4 + 3 = 7 in little-endian order and at 4 in big-endian order.
TEST(MemoryBlock, SignedValuesKeepTheirSignInBothOrders) {
  for (bool little : {true, false}) {
    SCOPED_TRACE(little ? "little-endian" : "big-endian");
    MemoryBlock block(8);
    block.LittleEndian(little);
    block.Int16Value(0, -2);
    EXPECT_EQ(block.Int16Value(0), -2);
    EXPECT_EQ(block.UInt16Value(0), 0xFFFE);
    block.Int32Value(4, std::numeric_limits<int32_t>::min());
    EXPECT_EQ(block.Int32Value(4), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(block.Byte(little ? 7 : 4), 0x80);
  }
}

TEST(MemoryBlock, DoubleSurvivesARoundTripBitForBit) {
  MemoryBlock block(8);
  // 0.1 has no exact binary form, -0.0 equals 0.0 under ==, and denorm_min is the smallest
  // subnormal, so only a bit-exact store and load passes.
  for (double value : {0.1, -0.0, 1e308, std::numeric_limits<double>::denorm_min()}) {
    block.DoubleValue(0, value);
    EXPECT_EQ(std::bit_cast<uint64_t>(block.DoubleValue(0)), std::bit_cast<uint64_t>(value));
  }
}

// ---- sizes --------------------------------------------------------------------------------

TEST(MemoryBlock, NewBlockIsZeroFilled) {
  // A size-only constructor must give zeros, not leftover memory.
  MemoryBlock block(5);
  EXPECT_EQ(block.Size(), 5);
  EXPECT_EQ(bytesOf(block), std::vector<uint8_t>(5, 0));
}

TEST(MemoryBlock, ResizingKeepsTheOldBytesAndZeroFillsTheNewOnes) {
  // Growing to 5 appends two zero bytes. Shrinking to 2 drops "c", after which offset 2 is out of
  // range.
  MemoryBlock block(std::string_view("abc"));
  block.Size(5);
  EXPECT_EQ(block.StringValue(0, 5), std::string("abc\0\0", 5));
  block.Size(2);
  EXPECT_EQ(block.StringValue(0, 2), "ab");
  EXPECT_THROW(block.Byte(2), OutOfBoundsException);
}

TEST(MemoryBlock, NegativeSizeIsRefused) {
  EXPECT_THROW(MemoryBlock(int64_t{-1}), OutOfBoundsException);
  MemoryBlock block(std::string_view("abc"));
  // The refused resize must leave the old size and bytes in place.
  EXPECT_THROW(block.Size(-1), OutOfBoundsException);
  EXPECT_EQ(block.StringValue(0, 3), "abc");
}

// ---- bounds -------------------------------------------------------------------------------

TEST(MemoryBlock, AccessesThatEndExactlyAtTheEndAreAllowed) {
  // At offset 6, little-endian UInt16 reads A6 then A7, giving 0xA7A6. UInt64 at 0 puts A0 in the
  // low byte. A zero-length string or move starting at offset 8 is allowed, whereas offset 9 is
  // refused in the StringOffsetPastEnd row.
  MemoryBlock block = patternBlock(8);
  EXPECT_EQ(block.Byte(7), 0xA7);
  EXPECT_EQ(block.UInt16Value(6), 0xA7A6);
  EXPECT_EQ(block.UInt32Value(4), 0xA7A6A5A4u);
  EXPECT_EQ(block.UInt64Value(0), 0xA7A6A5A4A3A2A1A0u);
  EXPECT_EQ(block.StringValue(8, kNoBytes), "");
  EXPECT_NO_THROW(block.MoveBytes(8, 0, 0));
}

struct OutOfRangeCase {
  const char* name;
  // std::function gives rows with different lambdas one common type.
  std::function<void(MemoryBlock&)> access;
};

class MemoryBlockOutOfRange : public testing::TestWithParam<OutOfRangeCase> {};

// Run under AddressSanitizer these also show that nothing outside the storage is touched.
TEST_P(MemoryBlockOutOfRange, RaisesOutOfBoundsAndChangesNothing) {
  // Because every byte differs, a partly performed access before the throw would change the
  // snapshot comparison below.
  MemoryBlock block = patternBlock(8);
  const auto before = bytesOf(block);
  EXPECT_THROW(GetParam().access(block), OutOfBoundsException);
  EXPECT_EQ(bytesOf(block), before);
  EXPECT_EQ(block.Size(), 8);
}

// Returns a fresh 4-byte source A0..A3. The temporary lives until the end of the full expression
// that uses it.
MemoryBlock other4() { return patternBlock(4); }

// Each row misses by the smallest amount that still fails. CopySourcePastEnd reads 2 + 3 = 5 from
// a 4-byte block, CopyTargetPastEnd writes 6 + 3 = 9 into 8, and CompareOtherPastEnd needs 1 + 4 =
// 5 of 4.
INSTANTIATE_TEST_SUITE_P(
    Accesses, MemoryBlockOutOfRange,
    testing::Values(
        OutOfRangeCase{"ByteNegative", [](MemoryBlock& b) { b.Byte(-1); }},
        OutOfRangeCase{"ByteAtEnd", [](MemoryBlock& b) { b.Byte(8); }},
        OutOfRangeCase{"ByteMostNegative", [](MemoryBlock& b) { b.Byte(kMostNegative); }},
        OutOfRangeCase{"ByteHugeOffset", [](MemoryBlock& b) { b.Byte(kHuge); }},
        OutOfRangeCase{"WriteByteAtEnd", [](MemoryBlock& b) { b.Byte(8, 1); }},
        OutOfRangeCase{"WriteByteNegative", [](MemoryBlock& b) { b.Byte(-1, 1); }},
        OutOfRangeCase{"UInt16Straddling", [](MemoryBlock& b) { b.UInt16Value(7); }},
        OutOfRangeCase{"WriteInt16Straddling", [](MemoryBlock& b) { b.Int16Value(7, 1); }},
        OutOfRangeCase{"UInt32Straddling", [](MemoryBlock& b) { b.UInt32Value(5); }},
        OutOfRangeCase{"WriteUInt32Straddling", [](MemoryBlock& b) { b.UInt32Value(5, 1); }},
        OutOfRangeCase{"Int32Negative", [](MemoryBlock& b) { b.Int32Value(-3); }},
        OutOfRangeCase{"WriteInt32Negative", [](MemoryBlock& b) { b.Int32Value(-3, 1); }},
        OutOfRangeCase{"UInt64Straddling", [](MemoryBlock& b) { b.UInt64Value(1); }},
        OutOfRangeCase{"WriteUInt64Straddling", [](MemoryBlock& b) { b.UInt64Value(1, 1); }},
        OutOfRangeCase{"UInt64HugeOffset", [](MemoryBlock& b) { b.UInt64Value(kHuge - 3); }},
        OutOfRangeCase{"DoubleStraddling", [](MemoryBlock& b) { b.DoubleValue(4); }},
        OutOfRangeCase{"WriteDoubleStraddling", [](MemoryBlock& b) { b.DoubleValue(4, 1.0); }},
        OutOfRangeCase{"StringPastEnd", [](MemoryBlock& b) { b.StringValue(4, 5); }},
        OutOfRangeCase{"StringNegativeOffset", [](MemoryBlock& b) { b.StringValue(-1, 2); }},
        OutOfRangeCase{"StringNegativeLength", [](MemoryBlock& b) { b.StringValue(4, -1); }},
        OutOfRangeCase{"StringHugeLength", [](MemoryBlock& b) { b.StringValue(1, kHuge); }},
        OutOfRangeCase{"StringHugeOffset", [](MemoryBlock& b) { b.StringValue(kHuge, 1); }},
        OutOfRangeCase{"StringOffsetPastEnd", [](MemoryBlock& b) { b.StringValue(9, kNoBytes); }},
        OutOfRangeCase{"WriteStringPastEnd", [](MemoryBlock& b) { b.StringValue(6, "xyz"); }},
        OutOfRangeCase{"WriteStringNegative", [](MemoryBlock& b) { b.StringValue(-1, "x"); }},
        OutOfRangeCase{"MoveSourcePastEnd", [](MemoryBlock& b) { b.MoveBytes(5, 0, 4); }},
        OutOfRangeCase{"MoveTargetPastEnd", [](MemoryBlock& b) { b.MoveBytes(0, 5, 4); }},
        OutOfRangeCase{"MoveNegativeSource", [](MemoryBlock& b) { b.MoveBytes(-1, 0, 2); }},
        OutOfRangeCase{"MoveNegativeTarget", [](MemoryBlock& b) { b.MoveBytes(0, -1, 2); }},
        OutOfRangeCase{"MoveNegativeLength", [](MemoryBlock& b) { b.MoveBytes(0, 1, -1); }},
        OutOfRangeCase{"MoveHugeLength", [](MemoryBlock& b) { b.MoveBytes(0, 1, kHuge); }},
        OutOfRangeCase{"CopySourcePastEnd", [](MemoryBlock& b) { b.CopyBytes(other4(), 2, 0, 3); }},
        OutOfRangeCase{"CopyTargetPastEnd", [](MemoryBlock& b) { b.CopyBytes(other4(), 0, 6, 3); }},
        OutOfRangeCase{"CopyNegativeSource", [](MemoryBlock& b) { b.CopyBytes(other4(), -1, 0, 2); }},
        OutOfRangeCase{"CopyHugeLength", [](MemoryBlock& b) { b.CopyBytes(other4(), 0, 0, kHuge); }},
        OutOfRangeCase{"CompareOtherPastEnd", [](MemoryBlock& b) { b.BytesEqual(0, other4(), 1, 4); }},
        OutOfRangeCase{"CompareThisPastEnd", [](MemoryBlock& b) { b.BytesEqual(6, other4(), 0, 3); }},
        OutOfRangeCase{"CompareNegativeLength", [](MemoryBlock& b) { b.BytesEqual(0, other4(), 0, -1); }}),
    [](const testing::TestParamInfo<OutOfRangeCase>& info) { return std::string(info.param.name); });

TEST(MemoryBlock, EmptyBlockRefusesEveryByteAccess) {
  // A default-constructed block has no bytes, yet a zero-length string at offset 0 is still within
  // bounds.
  MemoryBlock block;
  EXPECT_EQ(block.Size(), 0);
  EXPECT_THROW(block.Byte(0), OutOfBoundsException);
  EXPECT_THROW(block.UInt16Value(0), OutOfBoundsException);
  EXPECT_EQ(block.StringValue(0, kNoBytes), "");
}

// ---- moving, copying, comparing ------------------------------------------------------------

struct MoveCase {
  const char* name;
  // Source offset within the same block.
  int64_t from;
  // Target offset.
  int64_t to;
  int64_t length;
  std::string expected;
};

class MemoryBlockMove : public testing::TestWithParam<MoveCase> {};

// Expected results follow memmove semantics. For OverlappingForward, "abcde" lands at offset 2 and
// gives "ab" + "abcde" + "h" = "ababcdeh". A naive forward loop would instead repeat "ab".
TEST_P(MemoryBlockMove, MovesTheRangeAsIfThroughACopy) {
  const auto& c = GetParam();
  MemoryBlock block(std::string_view("abcdefgh"));
  block.MoveBytes(c.from, c.to, c.length);
  EXPECT_EQ(block.StringValue(0, 8), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, MemoryBlockMove,
    testing::Values(MoveCase{"OverlappingForward", 0, 2, 5, "ababcdeh"},
                    MoveCase{"OverlappingBackward", 3, 1, 5, "adefghgh"},
                    MoveCase{"OverlappingByOneForward", 0, 1, 7, "aabcdefg"},
                    MoveCase{"OverlappingByOneBackward", 1, 0, 7, "bcdefghh"},
                    MoveCase{"Disjoint", 0, 6, 2, "abcdefab"},
                    MoveCase{"OntoItself", 2, 2, 4, "abcdefgh"},
                    MoveCase{"NothingAtTheEnd", 8, 0, 0, "abcdefgh"}),
    [](const testing::TestParamInfo<MoveCase>& info) { return std::string(info.param.name); });

TEST(MemoryBlock, CopyBytesTakesTheRangeOfTheOtherBlock) {
  MemoryBlock target(std::string_view("........"));
  MemoryBlock source(std::string_view("0123"));
  target.CopyBytes(source, 1, 5, 3);
  EXPECT_EQ(target.StringValue(0, 8), ".....123");
  EXPECT_EQ(source.StringValue(0, 4), "0123");
}

// The argument order is this offset, other block, other offset, length. Length 4 compares "ABCy"
// with "ABCD", and offset 1 compares "xAB" with "ABC". A zero-length range at both ends compares
// equal.
TEST(MemoryBlock, BytesEqualComparesOnlyTheGivenRanges) {
  MemoryBlock a(std::string_view("xxABCyy"));
  MemoryBlock b(std::string_view("ABCD"));
  EXPECT_TRUE(a.BytesEqual(2, b, 0, 3));
  EXPECT_FALSE(a.BytesEqual(2, b, 0, 4));
  EXPECT_FALSE(a.BytesEqual(1, b, 0, 3));
  EXPECT_TRUE(a.BytesEqual(7, b, 4, 0));
}

TEST(MemoryBlock, StringValueKeepsEmbeddedZeroBytes) {
  MemoryBlock block(5);
  // The explicit length keeps the embedded zero, which a plain C string would cut off. Offsets 0
  // and 4 remain from the zero fill.
  block.StringValue(1, std::string_view("a\0b", 3));
  EXPECT_EQ(block.StringValue(0, 5), std::string("\0a\0b\0", 5));
}

// ---- views --------------------------------------------------------------------------------

TEST(MemoryBlock, AViewReadsItsRangeOfTheParentInTheParentsByteOrder) {
  MemoryBlock parent = patternBlock(8);
  parent.LittleEndian(false);
  // The view covers parent offsets 2..5 (A2..A5) and takes the parent's big-endian flag, so UInt32
  // at 0 reads 0xA2A3A4A5.
  const MemoryBlock view(parent, 2, 4);
  EXPECT_EQ(view.Size(), 4);
  EXPECT_FALSE(view.LittleEndian());
  EXPECT_EQ(view.UInt32Value(0), 0xA2A3A4A5u);
  // Equal pointers show the view was not copied. std::as_const selects the read-only Data, and the
  // RawData row below shows that writing through the non-const Data counts as a write.
  EXPECT_EQ(view.Data(), std::as_const(parent).Data() + 2);
  EXPECT_THROW(view.Byte(4), OutOfBoundsException);
  // Offset 1 of the view is parent offset 3, so both sides read A3 A4.
  const MemoryBlock viewOfView(view, 1, 2);
  EXPECT_EQ(viewOfView.StringValue(0, 2), parent.StringValue(3, 2));
}

TEST(MemoryBlock, AViewOutsideTheParentIsRefused) {
  const MemoryBlock parent = patternBlock(8);
  // {7, 2} ends at 9 and {9, 0} starts past the end of the 8-byte parent, while {8, 0} below is an
  // allowed empty view.
  const std::pair<int64_t, int64_t> ranges[] = {{-1, 2}, {7, 2}, {9, 0}, {0, -1}, {1, kHuge}, {kHuge, 1}};
  for (const auto& [offset, length] : ranges)
    EXPECT_THROW(MemoryBlock(parent, offset, length), OutOfBoundsException) << offset << " " << length;
  EXPECT_EQ(MemoryBlock(parent, 8, 0).Size(), 0);
}

// The view keeps its bytes readable after the parent is destroyed. It reads offsets 6 and 7, A6
// and A7, as 0xA7A6.
TEST(MemoryBlock, AViewOutlivesItsParent) {
  auto parent = std::make_unique<MemoryBlock>(patternBlock(8));
  const MemoryBlock view(*parent, 6, 2);
  parent.reset();
  EXPECT_EQ(view.UInt16Value(0), 0xA7A6);
}

TEST(MemoryBlock, AdoptingTakesTheStringsBytes) {
  std::string bytes("a\0c", 3);
  // The string is passed as an rvalue, and its embedded zero byte survives.
  const MemoryBlock block = MemoryBlock::Adopting(std::move(bytes));
  EXPECT_EQ(block.StringValue(0, 3), std::string("a\0c", 3));
}

TEST(MemoryBlock, ACopyOfAViewHasBytesOfItsOwn) {
  const MemoryBlock parent = patternBlock(8);
  const MemoryBlock view(parent, 1, 3);
  // Copy construction and copy assignment from a view both get storage of their own (different
  // Data) holding the same three bytes.
  const MemoryBlock copy(view);
  MemoryBlock assigned;
  assigned = view;
  // The cast gives the initializer list a single element type, since &assigned alone would be
  // non-const.
  for (const MemoryBlock* block : {&copy, static_cast<const MemoryBlock*>(&assigned)}) {
    EXPECT_NE(block->Data(), view.Data());
    EXPECT_EQ(block->StringValue(0, block->Size()), parent.StringValue(1, 3));
  }
}

TEST(MemoryBlock, AMovedFromBlockIsEmptyAndCanBeFilledAgain) {
  // The moved-from block reports size 0, refuses access, and can be resized. The new bytes are
  // zero-filled, so byte 0 reads 0 and byte 1 reads 7 after the write.
  MemoryBlock block = patternBlock(4);
  MemoryBlock taken(std::move(block));
  EXPECT_EQ(taken.Byte(3), 0xA3);
  EXPECT_EQ(block.Size(), 0);  // NOLINT(bugprone-use-after-move): the state after a move is what is tested
  EXPECT_THROW(block.Byte(0), OutOfBoundsException);
  block.Size(2);
  block.Byte(1, 7);
  EXPECT_EQ(block.StringValue(0, 2), std::string("\0\7", 2));
}

struct SharedWriteCase {
  const char* name;
  // Applies the same write to whichever block it is given, with offsets relative to that block.
  std::function<void(MemoryBlock&)> write;
  // The bytes of the written 4-byte view "\xA2\xA3\xA4\xA5" afterwards.
  std::string written;
};

class MemoryBlockSharedWrite : public testing::TestWithParam<SharedWriteCase> {};

// The view and its parent share bytes until one is written; the write lands in the
// writer alone, whichever of the two it is.
TEST_P(MemoryBlockSharedWrite, ReachesOnlyTheBlockWrittenTo) {
  // The first scope writes the view and checks that the parent is unchanged. The second writes the
  // parent and checks that the view is unchanged.
  const auto& c = GetParam();
  {
    const MemoryBlock parent = patternBlock(8);
    MemoryBlock view(parent, 2, 4);
    c.write(view);
    EXPECT_EQ(view.StringValue(0, view.Size()), c.written);
    EXPECT_EQ(bytesOf(parent), bytesOf(patternBlock(8)));
  }
  {
    MemoryBlock parent = patternBlock(8);
    const MemoryBlock view(parent, 2, 4);
    // A never-shared block given the same write supplies the expected parent contents, so no row
    // needs them spelled out.
    MemoryBlock unshared = patternBlock(8);
    c.write(unshared);
    c.write(parent);
    EXPECT_EQ(bytesOf(parent), bytesOf(unshared));
    EXPECT_EQ(view.StringValue(0, 4), "\xA2\xA3\xA4\xA5");
  }
}

// UInt16 0x7A79 at view offset 2 stores 0x79 'y' then 0x7A 'z' in little-endian order. Move copies
// A2 A3 onto offsets 2..3. CopyFromItself uses one block as both source and target. Resizing and
// non-const Data also count as writes that must not reach the other block.
INSTANTIATE_TEST_SUITE_P(
    Writes, MemoryBlockSharedWrite,
    testing::Values(
        SharedWriteCase{"Byte", [](MemoryBlock& b) { b.Byte(0, 'x'); }, "x\xA3\xA4\xA5"},
        SharedWriteCase{"UInt16", [](MemoryBlock& b) { b.UInt16Value(2, 0x7A79); }, "\xA2\xA3yz"},
        SharedWriteCase{"String", [](MemoryBlock& b) { b.StringValue(1, "xy"); }, "\xA2xy\xA5"},
        SharedWriteCase{"Move", [](MemoryBlock& b) { b.MoveBytes(0, 2, 2); }, "\xA2\xA3\xA2\xA3"},
        SharedWriteCase{"CopyFromItself", [](MemoryBlock& b) { b.CopyBytes(b, 2, 0, 2); }, "\xA4\xA5\xA4\xA5"},
        SharedWriteCase{"Grow", [](MemoryBlock& b) { b.Size(5); }, std::string("\xA2\xA3\xA4\xA5\0", 5)},
        SharedWriteCase{"Shrink", [](MemoryBlock& b) { b.Size(1); }, "\xA2"},
        SharedWriteCase{"RawData", [](MemoryBlock& b) { b.Data()[3] = 'x'; }, "\xA2\xA3\xA4x"}),
    [](const testing::TestParamInfo<SharedWriteCase>& info) { return std::string(info.param.name); });

}  // namespace
