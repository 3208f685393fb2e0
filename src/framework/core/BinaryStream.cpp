/*
 * Wraps a POSIX descriptor with a write-behind buffer (mPending, bytes meant for mPendingStart)
 * and a read-ahead buffer (mReadBuffer, bytes from mReadStart), both placed by mPosition. Small
 * writes collect and large ones go straight through; reads flush pending bytes before asking the
 * system, and every write drops the read-ahead. failed() keeps the first errno.
 */
#include "framework/core/BinaryStream.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace fw {

BinaryStream::BinaryStream(int fileDescriptor)
    : mDescriptor(fileDescriptor),
      mSequential(fileDescriptor >= 0 && ::lseek(fileDescriptor, 0, SEEK_CUR) < 0 && errno == ESPIPE) {}

BinaryStream::~BinaryStream() { Close(); }

void BinaryStream::Write(std::string_view bytes) {
  if (bytes.empty()) return;
  if (mDescriptor < 0) {
    mWriteError = true;
    return;
  }
  // What was read ahead may be overwritten now; read it again when it is needed.
  mReadBuffer.clear();
  // Pending bytes go out first when the new ones would not follow them directly or would push the
  // collection past kBufferSize; this keeps mPending one contiguous run starting at mPendingStart.
  if (!mPending.empty() &&
      (mPendingStart + static_cast<int64_t>(mPending.size()) != mPosition ||
       mPending.size() + bytes.size() > kBufferSize)) {
    flushPending();
  }
  // A piece of kBufferSize or more skips the collection and is written at once at the position;
  // the flush above has always emptied mPending before it.
  if (bytes.size() >= kBufferSize) {
    if (!writeThrough(bytes, mPosition)) failed(errno);
  } else {
    if (mPending.empty()) mPendingStart = mPosition;
    mPending.append(bytes);
  }
  // The position moves on even when the write failed, so later writes keep their offsets; the
  // failure stays in mWriteError.
  mPosition += static_cast<int64_t>(bytes.size());
}

void BinaryStream::Flush() { flushPending(); }

bool BinaryStream::writeThrough(std::string_view bytes, int64_t offset) {
  while (!bytes.empty()) {
    ssize_t written = mSequential ? ::write(mDescriptor, bytes.data(), bytes.size())
                                  : ::pwrite(mDescriptor, bytes.data(), bytes.size(), offset);
    if (written < 0 && errno == EINTR) continue;
    // Nothing written without an error would repeat forever; count it as a failure, as
    // the system does when it has no room for a single byte more.
    if (written == 0) errno = ENOSPC;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(written));
    offset += written;
  }
  return true;
}

void BinaryStream::flushPending() {
  if (mPending.empty()) return;
  if (!writeThrough(mPending, mPendingStart)) failed(errno);
  mPending.clear();
}

void BinaryStream::failed(int errorNumber) {
  if (!mWriteError) mWriteErrorNumber = errorNumber;
  mWriteError = true;
}

bool BinaryStream::fillReadBuffer() {
  mReadBuffer.resize(kBufferSize);
  for (;;) {
    ssize_t got = ::pread(mDescriptor, mReadBuffer.data(), mReadBuffer.size(), mPosition);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      mReadBuffer.clear();
      return false;
    }
    mReadBuffer.resize(static_cast<size_t>(got));
    mReadStart = mPosition;
    return true;
  }
}

std::string BinaryStream::Read(int64_t count) {
  if (count <= 0 || mDescriptor < 0) return {};
  flushPending();
  // Never allocate for more than the file holds, whatever count a file's header claims.
  int64_t remaining = Length() - mPosition;
  if (remaining <= 0) return {};
  size_t wanted = static_cast<size_t>(std::min(count, remaining));

  std::string bytes;
  bytes.reserve(wanted);
  while (bytes.size() < wanted) {
    size_t missing = wanted - bytes.size();
    // Whether mPosition lies inside the read-ahead; for example with mReadStart 0 and 65536
    // buffered bytes, positions 0 to 65535 are served from it.
    bool buffered = mPosition >= mReadStart &&
                    mPosition < mReadStart + static_cast<int64_t>(mReadBuffer.size());
    // Outside the buffer, a request of at least kBufferSize is read straight into the result,
    // avoiding a copy; a short answer leaves the rest to the next pass, which may use the buffer.
    if (!buffered && missing >= kBufferSize) {
      size_t before = bytes.size();
      bytes.resize(before + missing);
      ssize_t got = ::pread(mDescriptor, bytes.data() + before, missing, mPosition);
      if (got < 0 && errno == EINTR) {
        bytes.resize(before);
        continue;
      }
      // Keeps only the bytes actually read; an error or the end (got <= 0) trims the growth away
      // and stops with what was gathered.
      bytes.resize(before + static_cast<size_t>(std::max<ssize_t>(got, 0)));
      if (got <= 0) break;
      mPosition += got;
      continue;
    }
    if (!buffered && !fillReadBuffer()) break;
    size_t offset = static_cast<size_t>(mPosition - mReadStart);
    size_t take = std::min(missing, mReadBuffer.size() - offset);
    bytes.append(mReadBuffer, offset, take);
    mPosition += static_cast<int64_t>(take);
  }
  return bytes;
}

int64_t BinaryStream::Length() {
  if (mDescriptor < 0) return 0;
  int64_t length = 0;
  struct stat status {};
  if (::fstat(mDescriptor, &status) == 0) length = status.st_size;
  // Collected bytes not yet written can reach past the file's size on disk, so they count toward
  // the length.
  if (!mPending.empty())
    length = std::max(length, mPendingStart + static_cast<int64_t>(mPending.size()));
  return length;
}

void BinaryStream::Position(int64_t position) {
  flushPending();
  mPosition = std::max<int64_t>(position, 0);
}

bool BinaryStream::EOF_() {
  // Inside what was read ahead, the end is not reached; no need to ask the system.
  if (mPending.empty() && mPosition >= mReadStart &&
      mPosition < mReadStart + static_cast<int64_t>(mReadBuffer.size())) {
    return false;
  }
  return mPosition >= Length();
}

uint64_t BinaryStream::readUnsigned(int width) {
  std::string_view bytes;
  std::string unbuffered;
  // The fast path needs no system call when the whole value lies inside the read-ahead and nothing
  // is pending; otherwise Read flushes and fetches.
  if (mPending.empty() && mPosition >= mReadStart &&
      mPosition + width <= mReadStart + static_cast<int64_t>(mReadBuffer.size())) {
    bytes = std::string_view(mReadBuffer).substr(static_cast<size_t>(mPosition - mReadStart),
                                                 static_cast<size_t>(width));
    mPosition += width;
  } else {
    unbuffered = Read(width);
    bytes = unbuffered;
  }
  if (bytes.size() != static_cast<size_t>(width)) {
    // A value cut off by the end of the file is no value; leave the stream at the end.
    mPosition = std::max(mPosition, Length());
    return 0;
  }
  uint64_t value = 0;
  for (int i = 0; i < width; ++i) {
    // Bytes are taken most significant first: for width 2 and bytes 12 34 (hex), big-endian gives
    // 0x1234, while little-endian starts from index 1 and gives 0x3412.
    auto byte = static_cast<uint8_t>(bytes[static_cast<size_t>(mLittleEndian ? width - 1 - i : i)]);
    value = (value << 8) | byte;
  }
  return value;
}

uint8_t BinaryStream::ReadUInt8() { return static_cast<uint8_t>(readUnsigned(1)); }
uint16_t BinaryStream::ReadUInt16() { return static_cast<uint16_t>(readUnsigned(2)); }
uint32_t BinaryStream::ReadUInt32() { return static_cast<uint32_t>(readUnsigned(4)); }
int16_t BinaryStream::ReadInt16() { return static_cast<int16_t>(ReadUInt16()); }
int32_t BinaryStream::ReadInt32() { return static_cast<int32_t>(ReadUInt32()); }

bool BinaryStream::Sync() {
  flushPending();
  if (mDescriptor < 0) {
    mWriteError = true;
  } else if (::fsync(mDescriptor) != 0) {
    failed(errno);
  }
  return !mWriteError;
}

bool BinaryStream::Close() {
  if (mDescriptor < 0) return mCloseResult;
  flushPending();
  // Linux releases the descriptor even when close reports an error, so it is not retried.
  if (::close(mDescriptor) != 0) failed(errno);
  mDescriptor = -1;
  mPending.clear();
  mReadBuffer.clear();
  mCloseResult = !mWriteError;
  return mCloseResult;
}

}  // namespace fw
