#include "pdf/fonts/PDFToUnicodeCMap.h"

#include <algorithm>

#include "framework/core/AutoBusyCursor.h"
#include "framework/core/NilObjectException.h"
#include "pdf/fonts/PDFFontFace.h"
#include "pdf/fonts/PDFTrueTypeCMapSubtable.h"
#include "pdf/fonts/PDFTrueTypeCMapSubtableType4.h"
#include "pdf/fonts/PDFUtilFonts.h"
#include "pdf/foundation/PDFUtil.h"
#include "pdf/foundation/StringBuffer.h"

namespace {

constexpr int32_t kSingleByteCodes = 256;
constexpr int32_t kBasicPlaneCodes = 0x10000;
constexpr int32_t kGlyphLimit = 0x10000;
// Glyph 0 is the missing-character glyph.
constexpr int32_t kFirstDrawnGlyph = 1;
// UTF-16 surrogates stand for no character of their own.
constexpr int32_t kFirstSurrogate = 0xD800;
constexpr int32_t kLastSurrogate = 0xDFFF;
// Readers take at most 100 entries between one begin and end.
constexpr int32_t kLinesPerBlock = 100;

// The codes of one bfrange may differ only in their last byte; readers that keep to that
// rule take a range over a multiple of 256 for other codes, so a run is cut there.
constexpr int32_t kRangeBlock = 0x100;
bool startsBlockOf256(int32_t glyph) { return glyph % kRangeBlock == 0; }
// Ghostscript's reader (10.0) keeps only the last byte of a bfrange's text, of either form,
// where bfchar lines it reads whole; a character past U+00FF therefore gets a line of its own.
bool fitsARange(const PDFToUnicodeCMap::Pair& pair) { return pair.Unicode < kRangeBlock; }

std::string hex4(int32_t value) { return PDFUtil::FHex(value, 4); }

// The codes a subtable may map, ascending: the single-byte codes always; beyond them a
// format-4 subtable names its segments, so only their codes are asked, and other Unicode
// subtables are asked for the whole plane.
std::vector<int32_t> candidateCodes(PDFTrueTypeCMapSubtable& subtable) {
  std::vector<int32_t> codes;
  if (subtable.PlatformID == PDFUtil::kPlatformMacintosh) {
    for (int32_t code = 0; code < kSingleByteCodes; ++code) codes.push_back(code);
    return codes;
  }
  std::vector<bool> covered(kBasicPlaneCodes, false);
  if (auto* segmented = dynamic_cast<PDFTrueTypeCMapSubtableType4*>(&subtable)) {
    std::fill(covered.begin(), covered.begin() + kSingleByteCodes, true);
    for (size_t i = 0; i < segmented->StartCode.size() && i < segmented->EndCode.size(); ++i)
      for (int32_t code = segmented->StartCode[i]; code <= segmented->EndCode[i] && code < kBasicPlaneCodes; ++code)
        covered[static_cast<size_t>(code)] = true;
  } else {
    covered.assign(kBasicPlaneCodes, true);
  }
  for (int32_t code = 0; code < kBasicPlaneCodes; ++code)
    if (covered[static_cast<size_t>(code)] && (code < kFirstSurrogate || code > kLastSurrogate)) codes.push_back(code);
  return codes;
}

// Appends the pending lines as one block and empties them.
void flush(StringBuffer& text, std::string& pending, int32_t& count, const char* begin, const char* end) {
  text.Append(PDFUtil::FStr(count, 3));
  text.Append(begin);
  text.Append(PDFUtil::kLF);
  text.Append(pending);
  text.Append(end);
  text.Append(PDFUtil::kLF);
  pending.clear();
  count = 0;
}

}  // namespace

PDFToUnicodeCMap::PDFToUnicodeCMap(const std::shared_ptr<PDFFontFace>& font) : mFont(font) {}

std::vector<PDFToUnicodeCMap::Pair> PDFToUnicodeCMap::GatherPairs(
    const std::shared_ptr<PDFTrueTypeCMapSubtable>& subtable) {
  std::vector<Pair> pairs;
  // Glyph 0 draws a character the font lacks; copied out it must give nothing, not U+0000.
  if (!subtable) {
    for (int32_t code = kFirstDrawnGlyph; code < kSingleByteCodes; ++code) pairs.push_back({code, code});
    return pairs;
  }
  const bool macRoman = subtable->PlatformID == PDFUtil::kPlatformMacintosh;
  // Codes are asked in ascending order, so the first code that reaches a glyph is its lowest.
  std::vector<int32_t> unicodeOfGlyph(kGlyphLimit, -1);
  for (const int32_t code : candidateCodes(*subtable)) {
    const int32_t glyph = subtable->GetGlyphIndex(code);
    if (glyph < 0 || glyph >= kGlyphLimit || unicodeOfGlyph[static_cast<size_t>(glyph)] >= 0) continue;
    unicodeOfGlyph[static_cast<size_t>(glyph)] = macRoman ? PDFUtil::MacRomanToUnicode(code) : code;
  }
  for (int32_t glyph = kFirstDrawnGlyph; glyph < kGlyphLimit; ++glyph) {
    const int32_t unicode = unicodeOfGlyph[static_cast<size_t>(glyph)];
    if (unicode >= 0) pairs.push_back({glyph, unicode});
  }
  return pairs;
}

std::string PDFToUnicodeCMap::MakeCMapText(const std::vector<Pair>& pairs) {
  StringBuffer text;
  for (const char* line : {"/CIDInit /ProcSet findresource begin", "12 dict begin", "begincmap",
                           "/CIDSystemInfo <</Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def",
                           "/CMapType 2 def", "1 begincodespacerange", "<0000> <FFFF>", "endcodespacerange"}) {
    text.Append(line);
    text.Append(PDFUtil::kLF);
  }

  std::string pendingChars;
  std::string pendingRanges;
  int32_t charCount = 0;
  int32_t rangeCount = 0;
  size_t i = 0;
  while (i < pairs.size()) {
    size_t j = i;
    if (fitsARange(pairs[i]))
      while (j + 1 < pairs.size() && pairs[j + 1].Glyph == pairs[j].Glyph + 1 &&
             !startsBlockOf256(pairs[j + 1].Glyph) && fitsARange(pairs[j + 1]))
        ++j;
    if (j == i) {
      pendingChars += '<';
      pendingChars += hex4(pairs[i].Glyph);
      pendingChars += "><";
      pendingChars += hex4(pairs[i].Unicode);
      pendingChars += '>';
      pendingChars += PDFUtil::kLF;
      if (++charCount == kLinesPerBlock) flush(text, pendingChars, charCount, " beginbfchar", "endbfchar");
    } else {
      pendingRanges += '<';
      pendingRanges += hex4(pairs[i].Glyph);
      pendingRanges += "><";
      pendingRanges += hex4(pairs[j].Glyph);
      pendingRanges += "> [";
      for (size_t m = i; m <= j; ++m) {
        pendingRanges += '<';
        pendingRanges += hex4(pairs[m].Unicode);
        pendingRanges += '>';
      }
      pendingRanges += "]";
      pendingRanges += PDFUtil::kLF;
      if (++rangeCount == kLinesPerBlock) flush(text, pendingRanges, rangeCount, " beginbfrange", "endbfrange");
    }
    i = j + 1;
  }
  if (charCount > 0) flush(text, pendingChars, charCount, " beginbfchar", "endbfchar");
  if (rangeCount > 0) flush(text, pendingRanges, rangeCount, " beginbfrange", "endbfrange");

  for (const char* line : {"endcmap", "CMapName currentdict /CMap defineresource pop", "end", "end"}) {
    text.Append(line);
    text.Append(PDFUtil::kLF);
  }
  return text.Operator_Convert();
}

std::string PDFToUnicodeCMap::MakePDFCode() {
  const fw::AutoBusyCursor::Suspension busyCursorOff;
  PDFFontFace& font = fw::Deref(mFont.lock());
  const std::string cmap = MakeCMapText(GatherPairs(font.GetDefaultEncodingTable()));

  std::string text;
  text.reserve(cmap.size() + 96);
  text += PDFUtil::FStr(mObjectIndex, 3);
  text += " 0 obj";
  text += PDFUtil::kLF;
  text += "<< /Length " + PDFUtil::FStr(static_cast<double>(cmap.size()), 3) + " >>";
  text += PDFUtil::kLF;
  text += "stream";
  text += PDFUtil::kLF;
  text += cmap;
  text += "endstream";
  text += PDFUtil::kLF;
  text += "endobj";
  text += PDFUtil::kLF;
  return text;
}

void PDFToUnicodeCMap::ClearReferences_() { mFont.reset(); }
