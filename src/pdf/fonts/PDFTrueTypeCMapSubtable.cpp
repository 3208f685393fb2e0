/*
 * Shared parsing for a cmap encoding subtable. Parse reads the record's IDs and the header, cuts a
 * big-endian view of the subtable's bytes, then calls the subclass hook Event_ParseData.
 * GetGlyphIndex forwards to Event_GlyphIndex.
 */
#include "pdf/fonts/PDFTrueTypeCMapSubtable.h"

#include <algorithm>

#include "pdf/fonts/SfntReading.h"

namespace {

constexpr float kFormatVariationSequences = 14.0f;

}  // namespace

void PDFTrueTypeCMapSubtable::Parse(const fw::MemoryBlock& data, int64_t recordOffset) {
  PlatformID = sfnt::U16(data, recordOffset);
  PlatformSpecificID = sfnt::U16(data, recordOffset + 2);
  const int64_t start = sfnt::I32(data, recordOffset + 4);
  int64_t length = 0;
  // Header layouts differ by format: formats up to 6 use a 16-bit length and language, formats
  // above 6 use 32-bit ones.
  if (Format == kFormatVariationSequences) {
    // Format 14 has a 32-bit length right after its 16-bit format and no language.
    length = sfnt::U32(data, start + 2);
    Language = 0;
  } else if (Format > 6.0f) {
    length = sfnt::U32(data, start + 4);
    Language = sfnt::I32(data, start + 8);
  } else {
    length = sfnt::U16(data, start + 2);
    Language = sfnt::U16(data, start + 4);
  }
  // A declared length of 500 at offset 100 of a 400-byte table becomes 300.
  length = std::min(length, data.Size() - start);
  RawData = std::make_shared<fw::MemoryBlock>(data, start, length);
  RawData->LittleEndian(false);
  Event_ParseData();
}

int32_t PDFTrueTypeCMapSubtable::GetGlyphIndex(int32_t code) { return Event_GlyphIndex(code); }

void PDFTrueTypeCMapSubtable::Event_ParseData() {}

int32_t PDFTrueTypeCMapSubtable::Event_GlyphIndex(int32_t) { return 0; }

bool PDFTrueTypeCMapSubtable::RawFits(int64_t offset, int64_t width) const {
  return RawData && sfnt::Fits(*RawData, offset, width);
}

int32_t PDFTrueTypeCMapSubtable::RawU16(int64_t offset) const {
  return RawFits(offset, 2) ? sfnt::U16(*RawData, offset) : 0;
}
