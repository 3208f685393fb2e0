#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace fw {

// A block of bytes with a switchable byte order. Every access is checked against the
// block's size and raises OutOfBoundsException instead of touching memory outside it.
//
// A block is a value: copies have bytes of their own. A view of a range of a block shares
// that range's bytes instead, so a large file read once can be handed out in pieces
// without copying them; whichever of the two is written to while they share (through its
// setters, Size or the non-const Data) first takes a copy of its own range, so a write
// never shows in the other. A pointer that Data handed out before a view was made is not
// covered: it still reaches the shared bytes.
class MemoryBlock {
public:
  explicit MemoryBlock(int64_t size = 0);
  explicit MemoryBlock(std::string_view bytes);
  // The view of length bytes of parent from offset, in the parent's byte order; a range
  // outside the parent raises OutOfBoundsException.
  MemoryBlock(const MemoryBlock& parent, int64_t offset, int64_t length);
  // A block that takes over the string's bytes instead of copying them.
  static MemoryBlock Adopting(std::string&& bytes);

  MemoryBlock(const MemoryBlock& other);
  MemoryBlock& operator=(const MemoryBlock& other);
  MemoryBlock(MemoryBlock&& other) noexcept;
  MemoryBlock& operator=(MemoryBlock&& other) noexcept;

  int64_t Size() const { return mSize; }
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
  const uint8_t* Data() const { return mBase; }
  uint8_t* Data() {
    ownBytes();
    return mBase;
  }

private:
  void checkRange(int64_t offset, int64_t length) const;
  uint64_t readUnsigned(int64_t offset, int width) const;
  void writeUnsigned(int64_t offset, int width, uint64_t value);
  // Before a write: a block that shares its bytes with a view (or a view's parent) takes a
  // copy of its own range.
  void ownBytes() {
    if (mStorage && mStorage.use_count() > 1) replaceStorage(mSize);
  }
  // Moves the block's bytes, cut or filled with zeros to newSize, into storage of its own.
  void replaceStorage(int64_t newSize);

  // The bytes live in mStorage, which views share; the block's range of it starts at mBase
  // (mOffset bytes in) and is mSize long. An empty or moved-from block has no storage.
  std::shared_ptr<std::string> mStorage;
  int64_t mOffset = 0;
  int64_t mSize = 0;
  uint8_t* mBase = nullptr;
  bool mLittleEndian = true;
};

}  // namespace fw
