// The bytes of a 'cmap' table, parsed into its subtables and asked for glyphs: a few codes
// at the edges of every subtable, and every code its ranges cover, as far as a bound on the
// work allows. Whatever the bytes, the parse ends or raises error 6, every lookup answers a
// glyph from 0 to 65535, and nothing reads outside its memory.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "pdf/document/PDFDocumentException.h"
#include "pdf/fonts/PDFTrueTypeCMap.h"
#include "pdf/fonts/PDFTrueTypeCMapSubtable.h"
#include "pdf/fonts/PDFTrueTypeCMapSubtableType0.h"
#include "pdf/fonts/PDFTrueTypeCMapSubtableType4.h"
#include "pdf/fonts/PDFTrueTypeCMapSubtableType6.h"

namespace {

// Segments looked at over all lookups of one subtable: about a millisecond.
constexpr int64_t kSegmentVisits = int64_t{1} << 19;

void ask(PDFTrueTypeCMapSubtable& subtable, int32_t code) {
  const int32_t glyph = subtable.GetGlyphIndex(code);
  if (glyph < 0 || glyph > 65535) std::abort();
}

void askRange(PDFTrueTypeCMapSubtable& subtable, int32_t first, int32_t last, int64_t& budget) {
  for (int64_t code = first; code <= last && budget > 0; ++code, --budget) ask(subtable, static_cast<int32_t>(code));
}

void askEveryCode(PDFTrueTypeCMapSubtable& subtable) {
  for (int32_t code : {-1, 0, 32, 65, 255, 256, 0x3000, 0xFFFE, 0xFFFF, 0x10000, 0x7FFFFFFF}) ask(subtable, code);
  if (dynamic_cast<PDFTrueTypeCMapSubtableType0*>(&subtable)) {
    int64_t budget = 256;
    askRange(subtable, 0, 255, budget);
  } else if (dynamic_cast<PDFTrueTypeCMapSubtableType6*>(&subtable)) {
    // Its codes are 16-bit, each looked up at once.
    int64_t budget = 65536;
    askRange(subtable, 0, 65535, budget);
  } else if (auto* segments = dynamic_cast<PDFTrueTypeCMapSubtableType4*>(&subtable)) {
    const auto count = static_cast<int64_t>(segments->EndCode.size());
    (void)segments->GetGlyphCount();
    // Each lookup looks at the segments in turn.
    int64_t budget = std::max<int64_t>(count * 2, kSegmentVisits / std::max<int64_t>(count, 1));
    for (size_t i = 0; i < segments->EndCode.size(); ++i) {
      ask(subtable, segments->StartCode[i]);
      ask(subtable, segments->EndCode[i]);
    }
    for (size_t i = 0; i < segments->EndCode.size() && budget > 0; ++i)
      askRange(subtable, segments->StartCode[i], segments->EndCode[i], budget);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  PDFTrueTypeCMap cmap;
  try {
    cmap.ParseData(fw::MemoryBlock(std::string(reinterpret_cast<const char*>(data), size)));
  } catch (const PDFDocumentException& e) {
    if (e.ErrorNumber() != 6) std::abort();
  }
  for (int32_t platform = 0; platform <= 3; ++platform) {
    for (int32_t encoding = 0; encoding <= 10; ++encoding) {
      if (auto subtable = cmap.GetEncodingTable(platform, encoding)) askEveryCode(*subtable);
    }
  }
  return 0;
}
