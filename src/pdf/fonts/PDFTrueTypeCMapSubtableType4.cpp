/*
 * Reads a format 4 subtable's header and its four parallel segment arrays into vectors. A code is
 * then mapped by scanning the segments in order for the first whose range holds it. Lookups use
 * only what Event_ParseData stored, so when the arrays are empty every code maps to 0.
 */
#include "pdf/fonts/PDFTrueTypeCMapSubtableType4.h"

#include "framework/core/AutoBusyCursor.h"

namespace {

// The end codes follow the seven 16-bit header words: format, length, language, segCountX2,
// searchRange, entrySelector and rangeShift.
constexpr int64_t kEndCodesStart = 14;
// Glyph indices wrap modulo 65536, so a delta added to a code may run past 0xFFFF and come back
// round.
constexpr int32_t kGlyphModulus = 65536;

}  // namespace

PDFTrueTypeCMapSubtableType4::PDFTrueTypeCMapSubtableType4(const fw::MemoryBlock& data, int64_t recordOffset) {
  Format = 4.0f;
  Parse(data, recordOffset);
}

void PDFTrueTypeCMapSubtableType4::Event_ParseData() {
  fw::AutoBusyCursor::Suspension busyCursorOff;
  SegCountX2 = RawU16(6);
  SearchRange = RawU16(8);
  EntrySelector = RawU16(10);
  RangeShift = RawU16(12);
  // An odd count (a corrupt table) drops its half.
  const int64_t segCount = SegCountX2 / 2;
  // Four arrays of segCount words and the reserved word must lie inside the subtable.
  if (!RawFits(kEndCodesStart, 8 * segCount + 2)) return;
  int64_t p = kEndCodesStart;
  auto readArray = [&](std::vector<int32_t>& values) {
    values.resize(static_cast<size_t>(segCount));
    for (auto& value : values) {
      value = RawU16(p);
      p += 2;
    }
  };
  readArray(EndCode);
  ReservedPad = RawU16(p);
  p += 2;
  readArray(StartCode);
  readArray(IDDelta);
  readArray(IDRangeOffset);
  // Every whole word left in the subtable is taken as the glyph index array; a trailing odd byte
  // is dropped.
  for (; RawFits(p, 2); p += 2) GlyphIndexArray.push_back(RawU16(p));
}

int32_t PDFTrueTypeCMapSubtableType4::Event_GlyphIndex(int32_t code) {
  fw::AutoBusyCursor::Suspension busyCursorOff;
  const auto segCount = static_cast<int64_t>(EndCode.size());
  // Codes below the first segment's start map to 0 without a scan.
  if (segCount == 0 || code < StartCode[0]) return 0;
  for (int64_t i = 0; i < segCount; ++i) {
    const auto segment = static_cast<size_t>(i);
    if (code < StartCode[segment] || code > EndCode[segment]) continue;
    if (IDRangeOffset[segment] == 0) return (IDDelta[segment] + code) % kGlyphModulus;
    // IDRangeOffset counts bytes from its own word, and segCount - i words of that array lie
    // between it and the glyph array. Example: segCount 3, segment 1, offset 6 and a code 2 past
    // the start give k = 3 + 2 - 2 = 3.
    const int64_t k = IDRangeOffset[segment] / 2 + (code - StartCode[segment]) - (segCount - i);
    if (k < 0 || k >= static_cast<int64_t>(GlyphIndexArray.size())) return 0;
    int32_t glyph = GlyphIndexArray[static_cast<size_t>(k)];
    // A zero from the array stays 0 (no glyph); only a found glyph gets the delta.
    if (glyph != 0) glyph = (glyph + IDDelta[segment]) % kGlyphModulus;
    return glyph;
  }
  return 0;
}

int32_t PDFTrueTypeCMapSubtableType4::GetGlyphCount() {
  fw::AutoBusyCursor::Suspension busyCursorOff;
  int32_t count = 0;
  // Each segment adds end minus start plus one, so a single-code segment adds 1.
  for (size_t i = 0; i < StartCode.size(); ++i) count += EndCode[i] - StartCode[i] + 1;
  return count;
}
