// The bytes of a 'cmap' table, parsed into its subtables and asked for glyphs. Whatever the
// bytes, the parse ends or raises error 6, every lookup answers a glyph from 0 to 65535, and
// nothing reads outside its memory.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "pdf/document/PDFDocumentException.h"
#include "pdf/fonts/PDFTrueTypeCMap.h"
#include "pdf/fonts/PDFTrueTypeCMapSubtable.h"
#include "pdf/fonts/PDFTrueTypeCMapSubtableType4.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  PDFTrueTypeCMap cmap;
  try {
    cmap.ParseData(fw::MemoryBlock(std::string(reinterpret_cast<const char*>(data), size)));
  } catch (const PDFDocumentException& e) {
    if (e.ErrorNumber() != 6) std::abort();
  }
  for (int32_t platform = 0; platform <= 3; ++platform) {
    for (int32_t encoding = 0; encoding <= 10; ++encoding) {
      auto subtable = cmap.GetEncodingTable(platform, encoding);
      if (!subtable) continue;
      for (int32_t code : {-1, 0, 32, 65, 255, 256, 0x3000, 0xFFFE, 0xFFFF, 0x10000, 0x7FFFFFFF}) {
        const int32_t glyph = subtable->GetGlyphIndex(code);
        if (glyph < 0 || glyph > 65535) std::abort();
      }
      if (auto segments = std::dynamic_pointer_cast<PDFTrueTypeCMapSubtableType4>(subtable)) (void)segments->GetGlyphCount();
    }
  }
  return 0;
}
