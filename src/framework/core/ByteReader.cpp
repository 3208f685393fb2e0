/*
 * Each accessor checks its bounds with Remaining() or Fits before touching mData and answers false
 * or nullopt instead of reading past the end. Expect and Bytes advance the position only on
 * success; Sub and BytesAt take offsets from mData's start, not the position, and leave the
 * position alone.
 */
#include "framework/core/ByteReader.h"

#include <cstring>

namespace fw {

bool ByteReader::Expect(std::string_view expected) {
  if (expected.size() > Remaining()) return false;
  if (!expected.empty() && std::memcmp(mData + mPosition, expected.data(), expected.size()) != 0) return false;
  mPosition += expected.size();
  return true;
}

std::optional<ByteReader> ByteReader::Sub(uint64_t offset, uint64_t length) const {
  if (!Fits(offset, length)) return std::nullopt;
  return ByteReader(mData + offset, length);
}

std::optional<std::string_view> ByteReader::Bytes(uint64_t count) {
  if (count > Remaining()) return std::nullopt;
  const auto* start = reinterpret_cast<const char*>(mData + mPosition);
  mPosition += count;
  return std::string_view(start, count);
}

std::optional<std::string_view> ByteReader::BytesAt(uint64_t offset, uint64_t length) const {
  if (!Fits(offset, length)) return std::nullopt;
  return std::string_view(reinterpret_cast<const char*>(mData + offset), length);
}

}  // namespace fw
