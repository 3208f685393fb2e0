#pragma once

#include <cstdint>
#include <memory>
#include <string>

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
  // Save, appending the bytes and their fill to output, so that a whole font is written
  // into one buffer.
  virtual void SaveInto(fw::MemoryBlock& entry, int64_t& runningOffset, std::string& output);
  // Whether this table sorts after the other by tag, bytes compared unsigned; True for none.
  virtual bool IsGreaterThan(const std::shared_ptr<PDFTrueTypeFontTable>& other);

  // The four tag bytes as stored ("cvt " ends with a blank).
  std::string Tag;
  int32_t Checksum = 0;
  std::shared_ptr<fw::MemoryBlock> Data;
};
