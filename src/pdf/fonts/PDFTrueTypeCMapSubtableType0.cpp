/*
 * Format 0 maps codes 0 to 255 through a byte array after the 6-byte header. Parsing copies it
 * into Characters, and a byte past the subtable's end stays 0.
 */
#include "pdf/fonts/PDFTrueTypeCMapSubtableType0.h"

#include "framework/core/AutoBusyCursor.h"

namespace {

constexpr int64_t kGlyphBytesStart = 6;
constexpr int32_t kCodeCount = 256;

}  // namespace

PDFTrueTypeCMapSubtableType0::PDFTrueTypeCMapSubtableType0(const fw::MemoryBlock& data, int64_t recordOffset) {
  Format = 0.0f;
  Parse(data, recordOffset);
}

void PDFTrueTypeCMapSubtableType0::Event_ParseData() {
  fw::AutoBusyCursor::Suspension busyCursorOff;
  Characters.assign(kCodeCount, 0);
  for (int32_t code = 0; code < kCodeCount; ++code)
    if (RawFits(kGlyphBytesStart + code, 1))
      Characters[static_cast<size_t>(code)] = RawData->Byte(kGlyphBytesStart + code);
}

int32_t PDFTrueTypeCMapSubtableType0::Event_GlyphIndex(int32_t code) {
  // Codes outside 0 to 255 are unmapped and give glyph 0.
  if (code < 0 || code >= static_cast<int32_t>(Characters.size())) return 0;
  return Characters[static_cast<size_t>(code)];
}
