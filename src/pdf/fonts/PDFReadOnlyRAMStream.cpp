/*
 * Reads typed values in sequence from a shared font block, advancing Position by each read's
 * width. Every read goes through nextValue or nextBytes. These fetch from a ByteReader over the
 * block's current bytes and throw through held when the reader returns nothing, before Position
 * moves. The byte order is looked up on the block at each value, so setting LittleEndian affects
 * every holder of the block.
 */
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
  // An empty optional from any reader call means the read did not fit; throwing here skips the
  // caller's Position increment.
  if (!value) throw fw::OutOfBoundsException();
  return *value;
}

}  // namespace

fw::ByteReader PDFReadOnlyRAMStream::bytes() const {
  // The const Data: the non-const one would give the block bytes of its own, a copy of
  // the whole font at every read while tables share them.
  const fw::MemoryBlock& data = *mData;
  return fw::ByteReader(data.Data(), static_cast<uint64_t>(data.Size()));
}

// A Position before the block turns into an offset past any block, so the one check of
// each read covers it.
template <int kWidth>
uint64_t PDFReadOnlyRAMStream::nextValue() {
  const auto at = static_cast<uint64_t>(Position);
  const auto order = mData->LittleEndian() ? fw::ByteReader::Order::Little : fw::ByteReader::Order::Big;
  uint64_t value = 0;
  if constexpr (kWidth == 8) {
    fw::ByteReader eight = held(bytes().Sub(at, 8));
    value = held(order == fw::ByteReader::Order::Little ? eight.U64LE() : eight.U64BE());
  } else {
    value = held(bytes().UnsignedAt(at, kWidth, order));
  }
  Position += kWidth;
  return value;
}

std::string_view PDFReadOnlyRAMStream::nextBytes(int64_t count) {
  // A negative count becomes an empty result, so it throws like an overrun instead of moving
  // Position backwards.
  const auto run =
      held(count < 0 ? std::nullopt : bytes().BytesAt(static_cast<uint64_t>(Position), static_cast<uint64_t>(count)));
  Position += count;
  return run;
}

std::string PDFReadOnlyRAMStream::Read(int64_t count) { return std::string(nextBytes(count)); }

float PDFReadOnlyRAMStream::ReadSingle() { return std::bit_cast<float>(static_cast<uint32_t>(nextValue<4>())); }

int32_t PDFReadOnlyRAMStream::ReadShort() { return static_cast<int16_t>(nextValue<2>()); }

int32_t PDFReadOnlyRAMStream::ReadByte() { return static_cast<uint8_t>(nextValue<1>()); }

int32_t PDFReadOnlyRAMStream::ReadUShort() { return static_cast<uint16_t>(nextValue<2>()); }

int32_t PDFReadOnlyRAMStream::ReadLong() { return static_cast<int32_t>(nextValue<4>()); }

int64_t PDFReadOnlyRAMStream::ReadULong() { return static_cast<uint32_t>(nextValue<4>()); }

int32_t PDFReadOnlyRAMStream::ReadDouble() { return fw::conv(std::bit_cast<double>(nextValue<8>())); }

std::shared_ptr<fw::MemoryBlock> PDFReadOnlyRAMStream::ReadMemoryblock(int64_t count) {
  const int64_t start = Position;
  // The bytes are fetched only for the bounds check and to advance Position; the new block is made
  // from the shared data at the saved start.
  nextBytes(count);
  return std::make_shared<fw::MemoryBlock>(*mData, start, count);
}

// True only at exactly the end; a Position set past the end reads as not at end.
bool PDFReadOnlyRAMStream::EOF_() const { return Position == mData->Size(); }

int64_t PDFReadOnlyRAMStream::Length() const { return mData->Size(); }

bool PDFReadOnlyRAMStream::LittleEndian() const { return mData->LittleEndian(); }

void PDFReadOnlyRAMStream::LittleEndian(bool little) { mData->LittleEndian(little); }
