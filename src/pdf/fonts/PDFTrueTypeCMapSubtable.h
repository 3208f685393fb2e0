#pragma once

#include <cstdint>
#include <memory>

#include "framework/core/MemoryBlock.h"

// One encoding subtable of a font's 'cmap' table: the platform and encoding IDs of its
// record, its format and language, and its bytes (a view of the table's). Only subclasses are made; each
// sets its format and parses in its constructor. Codes the subtable does not map answer
// glyph 0, the missing glyph.
class PDFTrueTypeCMapSubtable {
public:
  virtual ~PDFTrueTypeCMapSubtable() = default;

  // Reads the record at recordOffset of the whole cmap table and the subtable's header,
  // takes the subtable's bytes (its length cut at the table's end), then lets the subclass parse
  // the body. The caller has checked that the record and the header lie inside the table.
  virtual void Parse(const fw::MemoryBlock& data, int64_t recordOffset);
  virtual int32_t GetGlyphIndex(int32_t code);

  int32_t PlatformID = 0;
  int32_t PlatformSpecificID = 0;
  std::shared_ptr<fw::MemoryBlock> RawData;
  float Format = 0.0f;
  int32_t Language = 0;

protected:
  PDFTrueTypeCMapSubtable() = default;

  // Raised at the end of Parse; nothing here.
  virtual void Event_ParseData();
  // Raised by GetGlyphIndex; 0 here.
  virtual int32_t Event_GlyphIndex(int32_t code);

  // The unsigned 16-bit value at an offset of RawData, or 0 where the bytes are missing.
  int32_t RawU16(int64_t offset) const;
  bool RawFits(int64_t offset, int64_t width) const;
};
