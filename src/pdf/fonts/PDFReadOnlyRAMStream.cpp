#include "pdf/fonts/PDFReadOnlyRAMStream.h"

#include <bit>

#include "framework/core/Conv.h"
#include "framework/core/NilObjectException.h"
#include "framework/core/OutOfBoundsException.h"

PDFReadOnlyRAMStream::PDFReadOnlyRAMStream(std::shared_ptr<fw::MemoryBlock> data) : mData(std::move(data)) {
  fw::RequireObject(mData);
}

int64_t PDFReadOnlyRAMStream::take(int64_t width) {
  const int64_t start = Position;
  if (width < 0 || start < 0 || start > mData->Size() || width > mData->Size() - start)
    throw fw::OutOfBoundsException();
  Position = start + width;
  return start;
}

std::string PDFReadOnlyRAMStream::Read(int64_t count) {
  const int64_t start = take(count);
  return mData->StringValue(start, count);
}

float PDFReadOnlyRAMStream::ReadSingle() { return std::bit_cast<float>(mData->UInt32Value(take(4))); }

int32_t PDFReadOnlyRAMStream::ReadShort() { return mData->Int16Value(take(2)); }

int32_t PDFReadOnlyRAMStream::ReadByte() { return mData->Byte(take(1)); }

int32_t PDFReadOnlyRAMStream::ReadUShort() { return mData->UInt16Value(take(2)); }

int32_t PDFReadOnlyRAMStream::ReadLong() { return mData->Int32Value(take(4)); }

int64_t PDFReadOnlyRAMStream::ReadULong() { return mData->UInt32Value(take(4)); }

int32_t PDFReadOnlyRAMStream::ReadDouble() { return fw::conv(mData->DoubleValue(take(8))); }

std::shared_ptr<fw::MemoryBlock> PDFReadOnlyRAMStream::ReadMemoryblock(int64_t count) {
  const int64_t start = take(count);
  return std::make_shared<fw::MemoryBlock>(*mData, start, count);
}

bool PDFReadOnlyRAMStream::EOF_() const { return Position == mData->Size(); }

int64_t PDFReadOnlyRAMStream::Length() const { return mData->Size(); }

bool PDFReadOnlyRAMStream::LittleEndian() const { return mData->LittleEndian(); }

void PDFReadOnlyRAMStream::LittleEndian(bool little) { mData->LittleEndian(little); }
