/*
 * Keeps a block's bytes in a shared string that views point into, with mBase and mSize marking the
 * block's range of it. Reads and writes go through checkRange and build values one byte at a time
 * in the chosen order, so alignment never matters. Every writer calls ownBytes before touching
 * memory, which copies the block's range into fresh storage while anyone else shares it. Copies
 * always get fresh storage; moves hand the storage over and leave the source empty.
 */
#include "framework/core/MemoryBlock.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

#include "framework/core/OutOfBoundsException.h"

namespace fw {

MemoryBlock::MemoryBlock(int64_t size) {
  // A negative size raises before anything is allocated; zero leaves the block without storage.
  if (size < 0) throw OutOfBoundsException();
  replaceStorage(size);
}

MemoryBlock::MemoryBlock(std::string_view bytes) : MemoryBlock(Adopting(std::string(bytes))) {}

MemoryBlock::MemoryBlock(const MemoryBlock& parent, int64_t offset, int64_t length)
    : mLittleEndian(parent.mLittleEndian) {
  // Checked against the parent's own range, so a view of a view never reaches past its parent.
  parent.checkRange(offset, length);
  mStorage = parent.mStorage;
  // Offsets add up: a view at 2 of a view starting 4 bytes into the storage starts 6 bytes in.
  mOffset = parent.mOffset + offset;
  mSize = length;
  mBase = parent.mBase + offset;
}

MemoryBlock MemoryBlock::Adopting(std::string&& bytes) {
  MemoryBlock block;
  block.mSize = static_cast<int64_t>(bytes.size());
  block.mStorage = std::make_shared<std::string>(std::move(bytes));
  // The base is taken from the string now held in storage, not from the moved-from argument.
  block.mBase = reinterpret_cast<uint8_t*>(block.mStorage->data());
  return block;
}

MemoryBlock::MemoryBlock(const MemoryBlock& other) : mLittleEndian(other.mLittleEndian) {
  // Called while this block is still empty, so it only allocates and copies nothing; the bytes
  // come from other next, and the copy never shares storage even when other is a view.
  replaceStorage(other.mSize);
  if (mSize > 0) std::memcpy(mBase, other.mBase, static_cast<size_t>(mSize));
}

MemoryBlock& MemoryBlock::operator=(const MemoryBlock& other) {
  // The new block is built before anything is assigned, so a failed allocation leaves this block
  // as it was.
  if (this != &other) *this = MemoryBlock(other);
  return *this;
}

MemoryBlock::MemoryBlock(MemoryBlock&& other) noexcept
    : mStorage(std::move(other.mStorage)),
      mOffset(other.mOffset),
      mSize(other.mSize),
      mBase(other.mBase),
      mLittleEndian(other.mLittleEndian) {
  // The source is left with no storage, size 0 and a null base.
  other.mOffset = 0;
  other.mSize = 0;
  other.mBase = nullptr;
}

MemoryBlock& MemoryBlock::operator=(MemoryBlock&& other) noexcept {
  if (this == &other) return *this;
  mStorage = std::move(other.mStorage);
  mOffset = std::exchange(other.mOffset, 0);
  mSize = std::exchange(other.mSize, 0);
  mBase = std::exchange(other.mBase, nullptr);
  mLittleEndian = other.mLittleEndian;
  return *this;
}

void MemoryBlock::replaceStorage(int64_t newSize) {
  // An empty block needs no storage, as an empty vector held none.
  if (newSize == 0) {
    mStorage.reset();
    mOffset = 0;
    mSize = 0;
    mBase = nullptr;
    return;
  }
  // Zero-filled, then the first min(old, new) bytes copied: growing 4 bytes to 6 keeps 4 and adds
  // 2 zeros, shrinking to 2 keeps 2.
  auto storage = std::make_shared<std::string>(static_cast<size_t>(newSize), '\0');
  const int64_t kept = std::min(mSize, newSize);
  if (kept > 0) std::memcpy(storage->data(), mBase, static_cast<size_t>(kept));
  mStorage = std::move(storage);
  // The block now starts at its storage's start; views still holding the old storage keep it
  // alive.
  mOffset = 0;
  mSize = newSize;
  mBase = reinterpret_cast<uint8_t*>(mStorage->data());
}

void MemoryBlock::Size(int64_t newSize) {
  if (newSize < 0) throw OutOfBoundsException();
  // A block alone in storage of exactly its size grows or shrinks in place.
  if (mStorage && mStorage.use_count() == 1 && mOffset == 0 && mSize == static_cast<int64_t>(mStorage->size())) {
    // New bytes are '\0', the string's default character; resize may reallocate, so mBase is read
    // again.
    mStorage->resize(static_cast<size_t>(newSize));
    mSize = newSize;
    mBase = reinterpret_cast<uint8_t*>(mStorage->data());
    return;
  }
  replaceStorage(newSize);
}

void MemoryBlock::checkRange(int64_t offset, int64_t length) const {
  // Compares against Size() - offset so offset + length cannot overflow; in a block of 8, (8, 0)
  // passes and (6, 4) raises.
  if (offset < 0 || length < 0 || offset > Size() || length > Size() - offset) throw OutOfBoundsException();
}

uint64_t MemoryBlock::readUnsigned(int64_t offset, int width) const {
  checkRange(offset, width);
  uint64_t value = 0;
  const uint8_t* p = mBase + offset;
  for (int i = 0; i < width; ++i) {
    // The most significant byte is taken first, so little-endian walks from the last byte back:
    // bytes 01 02 give 0x0201.
    int index = mLittleEndian ? width - 1 - i : i;
    value = (value << 8) | p[index];
  }
  return value;
}

void MemoryBlock::writeUnsigned(int64_t offset, int width, uint64_t value) {
  checkRange(offset, width);
  // After the check, so a refused write copies nothing, and before mBase is read, since ownBytes
  // may move it.
  ownBytes();
  uint8_t* p = mBase + offset;
  for (int i = 0; i < width; ++i) {
    // The lowest byte goes first, into p[0] when little-endian or p[width-1] otherwise: 0x0201
    // little-endian gives 01 02.
    int index = mLittleEndian ? i : width - 1 - i;
    p[index] = static_cast<uint8_t>(value & 0xFF);
    value >>= 8;
  }
}

uint8_t MemoryBlock::Byte(int64_t offset) const { return static_cast<uint8_t>(readUnsigned(offset, 1)); }
void MemoryBlock::Byte(int64_t offset, uint8_t value) { writeUnsigned(offset, 1, value); }
uint16_t MemoryBlock::UInt16Value(int64_t offset) const { return static_cast<uint16_t>(readUnsigned(offset, 2)); }
void MemoryBlock::UInt16Value(int64_t offset, uint16_t value) { writeUnsigned(offset, 2, value); }
// Signed values travel as their unsigned bit pattern, the casts keeping the two's-complement bits.
int16_t MemoryBlock::Int16Value(int64_t offset) const { return static_cast<int16_t>(UInt16Value(offset)); }
void MemoryBlock::Int16Value(int64_t offset, int16_t value) { UInt16Value(offset, static_cast<uint16_t>(value)); }
uint32_t MemoryBlock::UInt32Value(int64_t offset) const { return static_cast<uint32_t>(readUnsigned(offset, 4)); }
void MemoryBlock::UInt32Value(int64_t offset, uint32_t value) { writeUnsigned(offset, 4, value); }
int32_t MemoryBlock::Int32Value(int64_t offset) const { return static_cast<int32_t>(UInt32Value(offset)); }
void MemoryBlock::Int32Value(int64_t offset, int32_t value) { UInt32Value(offset, static_cast<uint32_t>(value)); }
uint64_t MemoryBlock::UInt64Value(int64_t offset) const { return readUnsigned(offset, 8); }
void MemoryBlock::UInt64Value(int64_t offset, uint64_t value) { writeUnsigned(offset, 8, value); }
// A double moves as its 64 bits, so it follows the block's byte order like the integers.
double MemoryBlock::DoubleValue(int64_t offset) const { return std::bit_cast<double>(UInt64Value(offset)); }
void MemoryBlock::DoubleValue(int64_t offset, double value) { UInt64Value(offset, std::bit_cast<uint64_t>(value)); }

std::string MemoryBlock::StringValue(int64_t offset, int64_t length) const {
  checkRange(offset, length);
  // An empty range returns before mBase is used, as it may be null in a block without storage.
  if (length == 0) return {};
  return std::string(reinterpret_cast<const char*>(mBase) + offset, static_cast<size_t>(length));
}

void MemoryBlock::StringValue(int64_t offset, std::string_view bytes) {
  checkRange(offset, static_cast<int64_t>(bytes.size()));
  // An empty write returns before ownBytes, so it never copies shared bytes.
  if (bytes.empty()) return;
  ownBytes();
  std::memcpy(mBase + offset, bytes.data(), bytes.size());
}

void MemoryBlock::MoveBytes(int64_t from, int64_t to, int64_t length) {
  checkRange(from, length);
  checkRange(to, length);
  if (length == 0) return;
  ownBytes();
  // memmove, as the two ranges may overlap.
  std::memmove(mBase + to, mBase + from, static_cast<size_t>(length));
}

void MemoryBlock::CopyBytes(const MemoryBlock& source, int64_t sourceOffset, int64_t offset, int64_t length) {
  source.checkRange(sourceOffset, length);
  checkRange(offset, length);
  if (length == 0) return;
  // The source may be this block or share its bytes. Should this block take bytes of its
  // own, the ones it shared stay alive in whoever shares them, so the source's stay valid.
  const uint8_t* from = source.mBase + sourceOffset;
  ownBytes();
  // memmove, as the source may be this very block with overlapping ranges.
  std::memmove(mBase + offset, from, static_cast<size_t>(length));
}

bool MemoryBlock::BytesEqual(int64_t offset, const MemoryBlock& other, int64_t otherOffset, int64_t length) const {
  checkRange(offset, length);
  other.checkRange(otherOffset, length);
  // A zero length is equal without calling memcmp, whose pointers may be null then.
  return length == 0 || std::memcmp(mBase + offset, other.mBase + otherOffset, static_cast<size_t>(length)) == 0;
}

}  // namespace fw
