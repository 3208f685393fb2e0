#pragma once

#include <cstdint>

#include "framework/core/MemoryBlock.h"

// Big-endian reads of font bytes at an offset, whatever byte order the block is set to.
// Each read is checked by the block and raises fw::OutOfBoundsException outside it; the
// Fits test lets a parser ask first where a short table is not an error.
namespace sfnt {

inline bool Fits(const fw::MemoryBlock& data, int64_t offset, int64_t width) {
  return offset >= 0 && width >= 0 && offset <= data.Size() && width <= data.Size() - offset;
}

inline uint32_t UnsignedAt(const fw::MemoryBlock& data, int64_t offset, int width) {
  uint32_t value = 0;
  for (int k = 0; k < width; ++k) value = (value << 8) | data.Byte(offset + k);
  return value;
}

inline int32_t U16(const fw::MemoryBlock& data, int64_t offset) {
  return static_cast<int32_t>(UnsignedAt(data, offset, 2));
}
inline int64_t U32(const fw::MemoryBlock& data, int64_t offset) { return UnsignedAt(data, offset, 4); }
inline int32_t I32(const fw::MemoryBlock& data, int64_t offset) {
  return static_cast<int32_t>(UnsignedAt(data, offset, 4));
}

}  // namespace sfnt
