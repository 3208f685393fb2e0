#include "pdf/fonts/PDFReadOnlyRAMStream.h"

#include <bit>
#include <optional>

#include "framework/core/ByteReader.h"
#include "framework/core/Conv.h"
#include "framework/core/NilObjectException.h"
#include "framework/core/OutOfBoundsException.h"

PDFReadOnlyRAMStream::PDFReadOnlyRAMStream(std::shared_ptr<fw::MemoryBlock> data) : mData(std::move(data)) {
  fw::RequireObject(mData);
}

namespace {

template <class T>
T held(std::optional<T> value) {
  if (!value) throw fw::OutOfBoundsException();
  return *value;
}

}  // namespace

fw::ByteReader PDFReadOnlyRAMStream::here() const {
  // The const Data: the non-const one would give the block bytes of its own, a copy of
  // the whole font at every read while tables share them.
  const fw::MemoryBlock& data = *mData;
  fw::ByteReader bytes(data.Data(), static_cast<uint64_t>(data.Size()));
  if (Position < 0 || !bytes.Seek(static_cast<uint64_t>(Position))) throw fw::OutOfBoundsException();
  return bytes;
}

uint64_t PDFReadOnlyRAMStream::nextValue(int width) {
  fw::ByteReader bytes = here();
  const bool little = mData->LittleEndian();
  uint64_t value = 0;
  if (width == 8)
    value = held(little ? bytes.U64LE() : bytes.U64BE());
  else
    value = held(bytes.Unsigned(width, little ? fw::ByteReader::Order::Little : fw::ByteReader::Order::Big));
  Position = static_cast<int64_t>(bytes.Position());
  return value;
}

std::string_view PDFReadOnlyRAMStream::nextBytes(int64_t count) {
  fw::ByteReader bytes = here();
  const auto run = held(count < 0 ? std::nullopt : bytes.Bytes(static_cast<uint64_t>(count)));
  Position = static_cast<int64_t>(bytes.Position());
  return run;
}

std::string PDFReadOnlyRAMStream::Read(int64_t count) { return std::string(nextBytes(count)); }

float PDFReadOnlyRAMStream::ReadSingle() { return std::bit_cast<float>(static_cast<uint32_t>(nextValue(4))); }

int32_t PDFReadOnlyRAMStream::ReadShort() { return static_cast<int16_t>(nextValue(2)); }

int32_t PDFReadOnlyRAMStream::ReadByte() { return static_cast<uint8_t>(nextValue(1)); }

int32_t PDFReadOnlyRAMStream::ReadUShort() { return static_cast<uint16_t>(nextValue(2)); }

int32_t PDFReadOnlyRAMStream::ReadLong() { return static_cast<int32_t>(nextValue(4)); }

int64_t PDFReadOnlyRAMStream::ReadULong() { return static_cast<uint32_t>(nextValue(4)); }

int32_t PDFReadOnlyRAMStream::ReadDouble() { return fw::conv(std::bit_cast<double>(nextValue(8))); }

std::shared_ptr<fw::MemoryBlock> PDFReadOnlyRAMStream::ReadMemoryblock(int64_t count) {
  const int64_t start = Position;
  nextBytes(count);
  return std::make_shared<fw::MemoryBlock>(*mData, start, count);
}

bool PDFReadOnlyRAMStream::EOF_() const { return Position == mData->Size(); }

int64_t PDFReadOnlyRAMStream::Length() const { return mData->Size(); }

bool PDFReadOnlyRAMStream::LittleEndian() const { return mData->LittleEndian(); }

void PDFReadOnlyRAMStream::LittleEndian(bool little) { mData->LittleEndian(little); }
