#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "framework/core/ByteReader.h"
#include "framework/core/MemoryBlock.h"

// Reads typed values one after another from a block that holds a whole font file. The
// block is shared, never copied. Every read is checked against the block: a read that
// would pass its end (or start before it) raises fw::OutOfBoundsException and leaves the
// position where it was.
class PDFReadOnlyRAMStream {
public:
  explicit PDFReadOnlyRAMStream(std::shared_ptr<fw::MemoryBlock> data);

  // The next count bytes as they are: a byte string carries no text encoding.
  std::string Read(int64_t count);
  float ReadSingle();
  int32_t ReadShort();
  int32_t ReadByte();
  int32_t ReadUShort();
  int32_t ReadLong();
  // An unsigned 32-bit value; the font directory's offsets and lengths are read this way.
  int64_t ReadULong();
  // A double converted to Int32 by fw::conv.
  int32_t ReadDouble();
  // The next count bytes as a block of their own, reading in the stream's byte order. The
  // block is a view: it shares the stream's bytes instead of copying them, and a write to
  // either leaves the other as it is.
  std::shared_ptr<fw::MemoryBlock> ReadMemoryblock(int64_t count);

  bool EOF_() const;
  bool ReadError() const { return false; }
  int64_t Length() const;
  // The byte order of the block itself, so it changes for every holder of the block.
  bool LittleEndian() const;
  void LittleEndian(bool little);

  // The index of the next read; callers may set it to seek.
  int64_t Position = 0;

protected:
  std::shared_ptr<fw::MemoryBlock> mData;

private:
  // The block's bytes, read at Position.
  fw::ByteReader bytes() const;
  // The next value of 1, 2, 4 or 8 bytes in the block's byte order, or the next count
  // bytes; a read that does not fit raises fw::OutOfBoundsException and leaves Position.
  template <int kWidth>
  uint64_t nextValue();
  std::string_view nextBytes(int64_t count);
};
