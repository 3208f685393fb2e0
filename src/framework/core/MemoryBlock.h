#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fw {

// A block of bytes with a switchable byte order. Every access is checked against the
// block's size and raises OutOfBoundsException instead of touching memory outside it.
class MemoryBlock {
public:
  explicit MemoryBlock(int64_t size = 0);
  explicit MemoryBlock(std::string_view bytes);

  int64_t Size() const { return static_cast<int64_t>(mBytes.size()); }
  // Resizes the block, keeping its bytes up to the new size; new bytes are 0.
  void Size(int64_t newSize);

  // Multi-byte values are read and written little-endian unless switched off.
  bool LittleEndian() const { return mLittleEndian; }
  void LittleEndian(bool little) { mLittleEndian = little; }

  uint8_t Byte(int64_t offset) const;
  void Byte(int64_t offset, uint8_t value);
  uint16_t UInt16Value(int64_t offset) const;
  void UInt16Value(int64_t offset, uint16_t value);
  int16_t Int16Value(int64_t offset) const;
  void Int16Value(int64_t offset, int16_t value);
  uint32_t UInt32Value(int64_t offset) const;
  void UInt32Value(int64_t offset, uint32_t value);
  int32_t Int32Value(int64_t offset) const;
  void Int32Value(int64_t offset, int32_t value);
  uint64_t UInt64Value(int64_t offset) const;
  void UInt64Value(int64_t offset, uint64_t value);
  double DoubleValue(int64_t offset) const;
  void DoubleValue(int64_t offset, double value);

  // The bytes of a range as a string, and the bytes of a string written into a range.
  std::string StringValue(int64_t offset, int64_t length) const;
  void StringValue(int64_t offset, std::string_view bytes);

  // Moves a range of this block to another place in it; the ranges may overlap.
  void MoveBytes(int64_t from, int64_t to, int64_t length);
  // Copies a range of another block into this one.
  void CopyBytes(const MemoryBlock& source, int64_t sourceOffset, int64_t offset, int64_t length);
  // Compares a range of this block with a range of another, byte by byte.
  bool BytesEqual(int64_t offset, const MemoryBlock& other, int64_t otherOffset, int64_t length) const;

  // The raw storage, for handing the whole block to a reader or writer.
  const uint8_t* Data() const { return mBytes.data(); }
  uint8_t* Data() { return mBytes.data(); }

private:
  void checkRange(int64_t offset, int64_t length) const;
  uint64_t readUnsigned(int64_t offset, int width) const;
  void writeUnsigned(int64_t offset, int width, uint64_t value);

  std::vector<uint8_t> mBytes;
  bool mLittleEndian = true;
};

}  // namespace fw
