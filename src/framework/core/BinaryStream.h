#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "framework/core/Writeable.h"

namespace fw {

// A file opened for reading and/or writing, over a POSIX file descriptor that it owns and
// closes. Small writes are collected and written in large pieces; reads are buffered too,
// so reading a file byte by byte stays cheap.
//
// Write errors are sticky (WriteError). Because writes are collected, an error may show only
// at Flush() or Close(); Close() answers False when anything could not be written.
//
// EOF is a macro of the C library, so the end-of-file test is spelled EOF_.
class BinaryStream : public Writeable {
public:
  // Takes over an open descriptor; it is closed with the stream. Reads and writes address
  // the file by offset, starting at 0. A descriptor without offsets (a pipe, a terminal)
  // takes the writes in the order they come, wherever the position stands.
  explicit BinaryStream(int fileDescriptor);
  ~BinaryStream() override;
  BinaryStream(const BinaryStream&) = delete;
  BinaryStream& operator=(const BinaryStream&) = delete;

  void Write(std::string_view bytes) override;
  void Flush() override;
  bool WriteError() override { return mWriteError; }
  // The system's error number of the first write, sync or close that failed (ENOSPC for a
  // full disk); 0 while none did, or when the stream failed for want of a file.
  int WriteErrorNumber() const { return mWriteErrorNumber; }

  // Up to count bytes from the position, unchanged; fewer at the end of the file.
  std::string Read(int64_t count);

  int64_t Length();
  int64_t Position() const { return mPosition; }
  // A negative position is taken as 0; beyond the end is allowed (a write there extends
  // the file, the gap reading as zero bytes).
  void Position(int64_t position);
  // True at or beyond the end of the file.
  bool EOF_();

  // Multi-byte values are read big-endian unless switched to little-endian.
  bool LittleEndian() const { return mLittleEndian; }
  void LittleEndian(bool little) { mLittleEndian = little; }

  // A read that finds too few bytes answers 0 and leaves the position at the end.
  uint8_t ReadUInt8();
  uint16_t ReadUInt16();
  uint32_t ReadUInt32();
  int16_t ReadInt16();
  int32_t ReadInt32();

  // Writes everything collected and asks the system to put it on the disk; False (and
  // WriteError) when either fails.
  bool Sync();
  // Writes everything collected and closes the file. False, and WriteError, when the
  // last writes or the close fail (a full disk shows here). Closing twice answers the
  // same as the first time.
  bool Close();
  bool IsOpen() const { return mDescriptor >= 0; }

private:
  static constexpr size_t kBufferSize = 64 * 1024;

  bool writeThrough(std::string_view bytes, int64_t offset);
  // Marks the stream failed; the first system error number is kept.
  void failed(int errorNumber);
  void flushPending();
  bool fillReadBuffer();
  uint64_t readUnsigned(int width);

  int mDescriptor;
  bool mSequential;
  int64_t mPosition = 0;
  bool mLittleEndian = false;
  bool mWriteError = false;
  int mWriteErrorNumber = 0;
  bool mCloseResult = true;

  // Bytes written but not yet handed to the system; they belong at mPendingStart.
  std::string mPending;
  int64_t mPendingStart = 0;
  // Bytes of the file starting at mReadStart, kept for the reads that follow.
  std::string mReadBuffer;
  int64_t mReadStart = 0;
};

}  // namespace fw
