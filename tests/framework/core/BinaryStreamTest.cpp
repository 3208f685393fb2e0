/*
 * Exercises BinaryStream on files made through FolderItem in a temporary directory, and on a raw
 * descriptor for /dev/full to provoke write failures. The file tests check that buffered writes
 * and reads cross internal boundaries without shifting or losing bytes, that a write at a position
 * overrides what an earlier read had buffered, and that numbers follow the chosen byte order. They
 * also check that short reads answer zero and stop at the end. The failure tests check that the
 * first write error sticks through later Flush, Sync and Close calls. fileWith is the usual setup:
 * it writes the bytes, closes, and reopens the file writable.
 */
#include "framework/core/BinaryStream.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include "framework/core/FolderItem.h"
#include "support/TemporaryDirectory.h"

namespace {

using fw::BinaryStream;
using fw::FolderItem;

// Bytes that differ from their neighbours, so a shifted or repeated piece shows.
std::string patternBytes(size_t count) {
  std::string bytes(count, '\0');
  // For example, i=1 gives 7, and i=256 gives (1792+1)&0xFF = 1 where i=0 gave 0, so the i/251
  // term keeps the pattern from repeating every 256 bytes.
  for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  return bytes;
}

std::shared_ptr<BinaryStream> fileWith(const FolderItem& item, const std::string& bytes) {
  // EXPECT rather than ASSERT, because a gtest ASSERT cannot appear in a function that returns a
  // value; on a null stream the write is skipped.
  auto stream = item.CreateBinaryFile("");
  EXPECT_NE(stream, nullptr);
  if (stream) {
    stream->Write(bytes);
    EXPECT_TRUE(stream->Close());
  }
  // Reopened writable (true), so tests can both read and overwrite; every caller ASSERTs the
  // result is not null.
  return item.OpenAsBinaryFile(true);
}

std::unique_ptr<BinaryStream> fullDiskStream() {
  // /dev/full opens normally but rejects every write with ENOSPC, which makes write failures
  // reproducible; without the device the helper answers nullptr and the caller's ASSERT fails.
  int descriptor = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  if (descriptor < 0) return nullptr;
  return std::make_unique<BinaryStream>(descriptor);
}

TEST(BinaryStream, ManySmallWritesAndOneLargeReadBackUnchanged) {
  testsupport::TemporaryDirectory folder;
  FolderItem item(folder / "data.bin");
  std::string small = patternBytes(100'000);
  // Dropping seven bytes starts the large piece mid-pattern, so it cannot be mistaken for a repeat
  // of the small one.
  std::string large = patternBytes(300'000).substr(7);

  auto stream = item.CreateBinaryFile("");
  ASSERT_NE(stream, nullptr);
  // A hundred thousand one-byte writes followed by one large write; their order and count must
  // survive whatever buffering the stream does.
  for (char byte : small) stream->Write(std::string(1, byte));
  stream->Write(large);
  // Checked before Close, so Position and Length must count bytes the stream may not yet have
  // written out.
  EXPECT_EQ(stream->Position(), static_cast<int64_t>(small.size() + large.size()));
  EXPECT_EQ(stream->Length(), static_cast<int64_t>(small.size() + large.size()));
  EXPECT_TRUE(stream->Close());
  EXPECT_FALSE(stream->WriteError());

  auto reader = item.OpenAsBinaryFile(false);
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(reader->Read(reader->Length()), small + large);
  EXPECT_TRUE(reader->EOF_());
}

TEST(BinaryStream, ReadingByteByByteCrossesBufferBoundaries) {
  testsupport::TemporaryDirectory folder;
  // An odd count, so the final refill of any power-of-two-sized buffer is partial.
  std::string bytes = patternBytes(200'003);
  auto stream = fileWith(FolderItem(folder / "data.bin"), bytes);
  ASSERT_NE(stream, nullptr);
  std::string read;
  while (!stream->EOF_()) read += static_cast<char>(stream->ReadUInt8());
  EXPECT_EQ(read, bytes);
}

TEST(BinaryStream, WritesAtAPositionOverwriteAndReadsSeeThem) {
  testsupport::TemporaryDirectory folder;
  auto stream = fileWith(FolderItem(folder / "data.bin"), "abcdef");
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(stream->Read(3), "abc");  // the rest now sits in the read buffer
  // Overwriting bytes the read had already buffered: the next read must show XY, not the stale cd.
  stream->Position(2);
  stream->Write("XY");
  stream->Position(0);
  EXPECT_EQ(stream->Read(100), "abXYef");
  // Position 8 lies two bytes past the six-byte end; writing there leaves two zero bytes in the
  // gap, nine bytes in all.
  stream->Position(8);
  stream->Write("Z");
  stream->Position(0);
  EXPECT_EQ(stream->Read(100), std::string("abXYef\0\0Z", 9));
  EXPECT_TRUE(stream->Close());
}

// The expected results for one byte order, one field per read of the 13-byte file below, in the
// same order.
struct NumberCase {
  const char* name;
  bool littleEndian;
  uint8_t byte;
  uint16_t unsigned16;
  int16_t signed16;
  uint32_t unsigned32;
  int32_t signed32;
};

// Lets gtest print the case name instead of the struct's raw bytes.
void PrintTo(const NumberCase& c, std::ostream* out) { *out << c.name; }

class BinaryStreamNumbers : public testing::TestWithParam<NumberCase> {};

TEST_P(BinaryStreamNumbers, FollowTheByteOrder) {
  const NumberCase& c = GetParam();
  testsupport::TemporaryDirectory folder;
  // 8-bit, 16 unsigned, 16 signed, 32 unsigned, 32 signed, one after the other.
  auto stream = fileWith(FolderItem(folder / "numbers.bin"),
                         std::string("\x81"
                                     "\x01\x02"
                                     "\xFF\xFE"
                                     "\x01\x02\x03\x04"
                                     "\xFF\xFF\xFF\xFE",
                                     13));
  ASSERT_NE(stream, nullptr);
  stream->LittleEndian(c.littleEndian);
  EXPECT_EQ(stream->ReadUInt8(), c.byte);
  EXPECT_EQ(stream->ReadUInt16(), c.unsigned16);
  EXPECT_EQ(stream->ReadInt16(), c.signed16);
  EXPECT_EQ(stream->ReadUInt32(), c.unsigned32);
  EXPECT_EQ(stream->ReadInt32(), c.signed32);
  EXPECT_TRUE(stream->EOF_());
}

// Big-endian reads 01 02 as 0x0102 and FF FE as -2; little-endian reverses each group, so FF FE is
// 0xFEFF, that is -257, and 01 02 03 04 is 0x04030201; the single byte is 0x81 either way.
INSTANTIATE_TEST_SUITE_P(
    ByteOrders, BinaryStreamNumbers,
    testing::Values(NumberCase{"BigEndian", false, 0x81, 0x0102, -2, 0x01020304u, -2},
                    NumberCase{"LittleEndian", true, 0x81, 0x0201, -257, 0x04030201u,
                               static_cast<int32_t>(0xFEFFFFFFu)}),
    [](const testing::TestParamInfo<NumberCase>& info) { return info.param.name; });

TEST(BinaryStream, StartsBigEndian) {
  // -1 is no open descriptor; the default byte order needs no file to check.
  BinaryStream stream(-1);
  EXPECT_FALSE(stream.LittleEndian());
}

struct ShortReadCase {
  const char* name;
  size_t width;
  uint32_t (*read)(BinaryStream&);
};

void PrintTo(const ShortReadCase& c, std::ostream* out) { *out << c.name; }

class BinaryStreamPastTheEnd : public testing::TestWithParam<ShortReadCase> {};

// The file holds one byte less than the value needs.
TEST_P(BinaryStreamPastTheEnd, AnswersZeroAndStopsAtTheEnd) {
  const ShortReadCase& c = GetParam();
  testsupport::TemporaryDirectory folder;
  auto stream = fileWith(FolderItem(folder / "short.bin"), std::string(c.width - 1, '\x7F'));
  ASSERT_NE(stream, nullptr);
  // After the failed read, the position must rest at the end (width - 1), EOF_ must hold, and
  // later reads give nothing.
  EXPECT_EQ(c.read(*stream), 0u);
  EXPECT_EQ(stream->Position(), static_cast<int64_t>(c.width - 1));
  EXPECT_TRUE(stream->EOF_());
  EXPECT_EQ(stream->Read(10), "");
}

INSTANTIATE_TEST_SUITE_P(
    Widths, BinaryStreamPastTheEnd,
    testing::Values(
        ShortReadCase{"UInt8", 1, [](BinaryStream& s) -> uint32_t { return s.ReadUInt8(); }},
        ShortReadCase{"UInt16", 2, [](BinaryStream& s) -> uint32_t { return s.ReadUInt16(); }},
        ShortReadCase{"Int16", 2,
                      [](BinaryStream& s) -> uint32_t { return static_cast<uint16_t>(s.ReadInt16()); }},
        ShortReadCase{"UInt32", 4, [](BinaryStream& s) -> uint32_t { return s.ReadUInt32(); }},
        ShortReadCase{"Int32", 4,
                      [](BinaryStream& s) -> uint32_t { return static_cast<uint32_t>(s.ReadInt32()); }}),
    [](const testing::TestParamInfo<ShortReadCase>& info) { return info.param.name; });

TEST(BinaryStream, ReadAnswersWhatIsLeftEvenForAHugeCount) {
  testsupport::TemporaryDirectory folder;
  auto stream = fileWith(FolderItem(folder / "data.bin"), "abc");
  ASSERT_NE(stream, nullptr);
  stream->Position(1);
  // A count of int64 max answers just the two bytes left after position 1.
  EXPECT_EQ(stream->Read(std::numeric_limits<int64_t>::max()), "bc");
  // A negative position is clamped to 0, and a negative count reads nothing.
  stream->Position(-5);
  EXPECT_EQ(stream->Position(), 0);
  EXPECT_EQ(stream->Read(-1), "");
}

TEST(BinaryStream, AFullDiskShowsAtFlushAndStaysReported) {
  auto stream = fullDiskStream();
  ASSERT_NE(stream, nullptr);
  stream->Write("collected first");
  EXPECT_FALSE(stream->WriteError());  // still in the buffer
  stream->Flush();
  EXPECT_TRUE(stream->WriteError());
  // Close answers false after the failed flush, and a second Close still answers false.
  EXPECT_FALSE(stream->Close());
  EXPECT_TRUE(stream->WriteError());
  EXPECT_FALSE(stream->Close());
}

// The first error is what went wrong; what fails after it only follows from it.
TEST(BinaryStream, AStreamThatFailsTwiceKeepsTheFirstError) {
  auto stream = fullDiskStream();
  ASSERT_NE(stream, nullptr);
  stream->Write("x");
  stream->Flush();
  // ENOSPC is what /dev/full gives a write.
  ASSERT_EQ(stream->WriteErrorNumber(), ENOSPC);
  // A device cannot be synced: the system answers this with an error of its own.
  EXPECT_FALSE(stream->Sync());
  EXPECT_EQ(stream->WriteErrorNumber(), ENOSPC);
  EXPECT_FALSE(stream->Close());
  EXPECT_EQ(stream->WriteErrorNumber(), ENOSPC);
}

TEST(BinaryStream, AFullDiskShowsAtClose) {
  auto stream = fullDiskStream();
  ASSERT_NE(stream, nullptr);
  stream->Write("collected");
  // Nothing was flushed before, so Close's own write of the buffered bytes is what fails.
  EXPECT_FALSE(stream->Close());
  EXPECT_TRUE(stream->WriteError());
}

TEST(BinaryStream, ALargeWriteFailsAtOnce) {
  auto stream = fullDiskStream();
  ASSERT_NE(stream, nullptr);
  // The failure must show straight after this one Write, with no Flush or Close.
  stream->Write(patternBytes(200'000));
  EXPECT_TRUE(stream->WriteError());
}

TEST(BinaryStream, WritingToAReadOnlyOrClosedStreamIsAnError) {
  testsupport::TemporaryDirectory folder;
  FolderItem item(folder / "data.bin");
  ASSERT_NE(fileWith(item, "abc"), nullptr);

  auto readOnly = item.OpenAsBinaryFile(false);
  ASSERT_NE(readOnly, nullptr);
  // Opened with false, the stream refuses the write, and that shows at Close and in WriteError.
  readOnly->Write("x");
  EXPECT_FALSE(readOnly->Close());
  EXPECT_TRUE(readOnly->WriteError());

  auto closed = item.OpenAsBinaryFile(true);
  ASSERT_NE(closed, nullptr);
  EXPECT_TRUE(closed->Close());
  // After Close, a write sets WriteError, a read answers empty and the file keeps its three bytes.
  closed->Write("x");
  EXPECT_TRUE(closed->WriteError());
  EXPECT_EQ(closed->Read(3), "");
  EXPECT_EQ(item.Length(), 3);
}

}  // namespace
