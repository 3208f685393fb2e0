/*
 * Loads one sfnt table from its directory entry, checksums its bytes, and writes its entry and
 * padded bytes back out. A running offset keeps consecutive tables end to end on 4-byte
 * boundaries. IsGreaterThan orders tables by tag.
 */
#include "pdf/fonts/PDFTrueTypeFontTable.h"

#include <limits>

#include "framework/core/NilObjectException.h"
#include "framework/core/OutOfBoundsException.h"
#include "pdf/fonts/PDFReadOnlyRAMStream.h"

void PDFTrueTypeFontTable::ReadDirectoryEntryAndLoadData(PDFReadOnlyRAMStream& stream) {
  Tag = stream.Read(4);
  Checksum = stream.ReadLong();
  // Offsets and lengths are unsigned 32-bit values; a table must lie inside the font.
  const int64_t offset = stream.ReadULong();
  const int64_t length = stream.ReadULong();
  // Length is compared against what is left after offset, so offset + length cannot overflow; a
  // table ending exactly at the font's end is accepted.
  if (offset > stream.Length() || length > stream.Length() - offset) throw fw::OutOfBoundsException();
  // The position after the 16-byte entry is kept and restored, so the caller can read the next
  // entry straight away.
  const int64_t next = stream.Position;
  stream.Position = offset;
  Data = stream.ReadMemoryblock(length);
  stream.Position = next;
  ValidateData();
}

void PDFTrueTypeFontTable::ValidateData() {}

int32_t PDFTrueTypeFontTable::CalculateChecksum() {
  const fw::MemoryBlock& data = fw::Deref(Data);
  uint32_t sum = 0;
  for (int64_t offset = 0; offset < data.Size(); offset += 4) {
    uint32_t word = 0;
    for (int64_t k = 0; k < 4; ++k)
      word = (word << 8) | (offset + k < data.Size() ? data.Byte(offset + k) : 0u);
    // The sum wraps modulo 2^32 through uint32_t overflow.
    sum += word;
  }
  return static_cast<int32_t>(sum);
}

std::string PDFTrueTypeFontTable::Save(fw::MemoryBlock& entry, int64_t& runningOffset) {
  SaveEntry(entry, runningOffset);
  std::string bytes(Bytes());
  bytes += Fill();
  return bytes;
}

void PDFTrueTypeFontTable::SaveEntry(fw::MemoryBlock& entry, int64_t& runningOffset) {
  const fw::MemoryBlock& data = fw::Deref(Data);
  constexpr int64_t kLargest32 = std::numeric_limits<uint32_t>::max();
  // Both the offset and the length must fit the entry's unsigned 32-bit fields.
  if (runningOffset < 0 || runningOffset > kLargest32 || data.Size() > kLargest32)
    throw fw::OutOfBoundsException();
  entry.StringValue(0, Tag.substr(0, 4));
  entry.Int32Value(4, Checksum);
  entry.UInt32Value(8, static_cast<uint32_t>(runningOffset));
  entry.UInt32Value(12, static_cast<uint32_t>(data.Size()));
  // Advances by the length plus fill, e.g. 10 bytes plus 2, so the next table starts on a multiple
  // of 4.
  runningOffset += data.Size() + static_cast<int64_t>(Fill().size());
}

std::string_view PDFTrueTypeFontTable::Bytes() const {
  const fw::MemoryBlock& data = fw::Deref(Data);
  if (data.Size() == 0) return {};
  return {reinterpret_cast<const char*>(data.Data()), static_cast<size_t>(data.Size())};
}

std::string_view PDFTrueTypeFontTable::Fill() const {
  static constexpr char kZeros[3] = {};
  // For size 10: (4 - 2) % 4 = 2 zeros; for size 8: (4 - 0) % 4 = 0.
  return {kZeros, static_cast<size_t>((4 - fw::Deref(Data).Size() % 4) % 4)};
}

bool PDFTrueTypeFontTable::IsGreaterThan(const std::shared_ptr<PDFTrueTypeFontTable>& other) {
  if (!other) return true;
  for (size_t i = 0; i < 4; ++i) {
    // A tag shorter than four bytes compares as if filled with zeros.
    const unsigned mine = i < Tag.size() ? static_cast<unsigned char>(Tag[i]) : 0u;
    const unsigned theirs = i < other->Tag.size() ? static_cast<unsigned char>(other->Tag[i]) : 0u;
    if (mine != theirs) return mine > theirs;
  }
  return false;
}
