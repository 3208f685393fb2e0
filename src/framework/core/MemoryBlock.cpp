#include "framework/core/MemoryBlock.h"

#include <bit>
#include <cstring>

#include "framework/core/OutOfBoundsException.h"

namespace fw {

MemoryBlock::MemoryBlock(int64_t size) {
  if (size < 0) throw OutOfBoundsException();
  mBytes.resize(static_cast<size_t>(size));
}

// A range of bytes of the same type, so the copy is one memcpy rather than a conversion loop.
MemoryBlock::MemoryBlock(std::string_view bytes)
    : mBytes(reinterpret_cast<const uint8_t*>(bytes.data()), reinterpret_cast<const uint8_t*>(bytes.data()) + bytes.size()) {}

void MemoryBlock::Size(int64_t newSize) {
  if (newSize < 0) throw OutOfBoundsException();
  mBytes.resize(static_cast<size_t>(newSize));
}

void MemoryBlock::checkRange(int64_t offset, int64_t length) const {
  if (offset < 0 || length < 0 || offset > Size() || length > Size() - offset) throw OutOfBoundsException();
}

uint64_t MemoryBlock::readUnsigned(int64_t offset, int width) const {
  checkRange(offset, width);
  uint64_t value = 0;
  const uint8_t* p = mBytes.data() + offset;
  for (int i = 0; i < width; ++i) {
    int index = mLittleEndian ? width - 1 - i : i;
    value = (value << 8) | p[index];
  }
  return value;
}

void MemoryBlock::writeUnsigned(int64_t offset, int width, uint64_t value) {
  checkRange(offset, width);
  uint8_t* p = mBytes.data() + offset;
  for (int i = 0; i < width; ++i) {
    int index = mLittleEndian ? i : width - 1 - i;
    p[index] = static_cast<uint8_t>(value & 0xFF);
    value >>= 8;
  }
}

uint8_t MemoryBlock::Byte(int64_t offset) const { return static_cast<uint8_t>(readUnsigned(offset, 1)); }
void MemoryBlock::Byte(int64_t offset, uint8_t value) { writeUnsigned(offset, 1, value); }
uint16_t MemoryBlock::UInt16Value(int64_t offset) const { return static_cast<uint16_t>(readUnsigned(offset, 2)); }
void MemoryBlock::UInt16Value(int64_t offset, uint16_t value) { writeUnsigned(offset, 2, value); }
int16_t MemoryBlock::Int16Value(int64_t offset) const { return static_cast<int16_t>(UInt16Value(offset)); }
void MemoryBlock::Int16Value(int64_t offset, int16_t value) { UInt16Value(offset, static_cast<uint16_t>(value)); }
uint32_t MemoryBlock::UInt32Value(int64_t offset) const { return static_cast<uint32_t>(readUnsigned(offset, 4)); }
void MemoryBlock::UInt32Value(int64_t offset, uint32_t value) { writeUnsigned(offset, 4, value); }
int32_t MemoryBlock::Int32Value(int64_t offset) const { return static_cast<int32_t>(UInt32Value(offset)); }
void MemoryBlock::Int32Value(int64_t offset, int32_t value) { UInt32Value(offset, static_cast<uint32_t>(value)); }
uint64_t MemoryBlock::UInt64Value(int64_t offset) const { return readUnsigned(offset, 8); }
void MemoryBlock::UInt64Value(int64_t offset, uint64_t value) { writeUnsigned(offset, 8, value); }
double MemoryBlock::DoubleValue(int64_t offset) const { return std::bit_cast<double>(UInt64Value(offset)); }
void MemoryBlock::DoubleValue(int64_t offset, double value) { UInt64Value(offset, std::bit_cast<uint64_t>(value)); }

std::string MemoryBlock::StringValue(int64_t offset, int64_t length) const {
  checkRange(offset, length);
  return std::string(reinterpret_cast<const char*>(mBytes.data()) + offset, static_cast<size_t>(length));
}

void MemoryBlock::StringValue(int64_t offset, std::string_view bytes) {
  checkRange(offset, static_cast<int64_t>(bytes.size()));
  if (!bytes.empty()) std::memcpy(mBytes.data() + offset, bytes.data(), bytes.size());
}

void MemoryBlock::MoveBytes(int64_t from, int64_t to, int64_t length) {
  checkRange(from, length);
  checkRange(to, length);
  if (length > 0) std::memmove(mBytes.data() + to, mBytes.data() + from, static_cast<size_t>(length));
}

void MemoryBlock::CopyBytes(const MemoryBlock& source, int64_t sourceOffset, int64_t offset, int64_t length) {
  source.checkRange(sourceOffset, length);
  checkRange(offset, length);
  if (length > 0)
    std::memmove(mBytes.data() + offset, source.mBytes.data() + sourceOffset, static_cast<size_t>(length));
}

bool MemoryBlock::BytesEqual(int64_t offset, const MemoryBlock& other, int64_t otherOffset, int64_t length) const {
  checkRange(offset, length);
  other.checkRange(otherOffset, length);
  return length == 0 ||
         std::memcmp(mBytes.data() + offset, other.mBytes.data() + otherOffset, static_cast<size_t>(length)) == 0;
}

}  // namespace fw
