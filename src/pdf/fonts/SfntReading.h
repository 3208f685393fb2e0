#pragma once

#include <cstdint>
#include <optional>

#include "framework/core/ByteReader.h"
#include "framework/core/MemoryBlock.h"
#include "framework/core/OutOfBoundsException.h"

// Big-endian reads of font bytes at an offset, whatever byte order the block is set to.
// Each read goes through the bounded reader and raises fw::OutOfBoundsException outside the
// block; the Fits test lets a parser ask first where a short table is not an error.
namespace sfnt {

inline fw::ByteReader BytesOf(const fw::MemoryBlock& data) {
  return fw::ByteReader(data.Data(), static_cast<uint64_t>(data.Size()));
}

inline bool Fits(const fw::MemoryBlock& data, int64_t offset, int64_t width) {
  return offset >= 0 && width >= 0 &&
         BytesOf(data).Fits(static_cast<uint64_t>(offset), static_cast<uint64_t>(width));
}

inline uint32_t UnsignedAt(const fw::MemoryBlock& data, int64_t offset, int width) {
  const auto value = offset < 0 ? std::nullopt
                                : BytesOf(data).UnsignedAt(static_cast<uint64_t>(offset), width,
                                                           fw::ByteReader::Order::Big);
  if (!value) throw fw::OutOfBoundsException();
  return *value;
}

inline int32_t U16(const fw::MemoryBlock& data, int64_t offset) {
  return static_cast<int32_t>(UnsignedAt(data, offset, 2));
}
inline int64_t U32(const fw::MemoryBlock& data, int64_t offset) { return UnsignedAt(data, offset, 4); }
inline int32_t I32(const fw::MemoryBlock& data, int64_t offset) {
  return static_cast<int32_t>(UnsignedAt(data, offset, 4));
}

}  // namespace sfnt
