#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "framework/core/MemoryBlock.h"

class PDFReadOnlyRAMStream;

// One table of a font: its tag, the checksum its directory entry gives and its bytes
// (exactly the entry's length, without fill), a view of the font's bytes.
class PDFTrueTypeFontTable {
public:
  virtual ~PDFTrueTypeFontTable() = default;

  // Reads the 16-byte directory entry at the stream's position, takes the table's bytes
  // and leaves the stream at the next entry. An offset or length that reaches outside the
  // font's bytes raises fw::OutOfBoundsException before the bytes are taken.
  virtual void ReadDirectoryEntryAndLoadData(PDFReadOnlyRAMStream& stream);
  // A hook that accepts every table.
  virtual void ValidateData();
  // The sfnt checksum of the bytes: big-endian 32-bit words, the last filled with zeros.
  virtual int32_t CalculateChecksum();
  // Writes the directory entry (tag, checksum as read, running offset, length) into the
  // first 16 bytes of entry and answers the bytes followed by zeros up to a multiple of 4;
  // the running offset moves past both. The table's own bytes stay as they are.
  virtual std::string Save(fw::MemoryBlock& entry, int64_t& runningOffset);
  // Save's directory entry alone, moving the running offset past the bytes and their fill,
  // for a writer that passes the bytes on as they lie (Bytes, then Fill).
  virtual void SaveEntry(fw::MemoryBlock& entry, int64_t& runningOffset);
  // The table's bytes, a view of the font's; valid while Data is.
  std::string_view Bytes() const;
  // The zeros that follow the bytes up to a multiple of 4.
  std::string_view Fill() const;
  // Whether this table sorts after the other by tag, bytes compared unsigned; True for none.
  virtual bool IsGreaterThan(const std::shared_ptr<PDFTrueTypeFontTable>& other);

  // The four tag bytes as stored ("cvt " ends with a blank).
  std::string Tag;
  int32_t Checksum = 0;
  std::shared_ptr<fw::MemoryBlock> Data;
};
