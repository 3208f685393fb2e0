// The bytes of a font file, parsed as a font's file is parsed: offset table, directory,
// every table and the 'cmap' table, then the FontFile2 data rebuilt from the tables. Whatever
// the bytes, the answer is a parsed font or one of the font file's errors, a rebuilt font
// lists its tables inside its own bytes, and nothing reads outside its memory.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "framework/fonts/FontService.h"
#include "pdf/document/PDFDocumentException.h"
#include "pdf/fonts/PDFFont.h"
#include "pdf/fonts/PDFFontFile.h"
#include "pdf/fonts/PDFTrueTypeCMap.h"
#include "pdf/fonts/PDFTrueTypeCMapSubtable.h"

namespace {

// One face named "X", so that a font can be made without the installed fonts.
class OneFace : public fw::FontService {
public:
  std::vector<fw::FontFace> ListFaces() override { return {{"/X.ttf", 0, "X", "", "", "", "TrueType", {}, {}}}; }
};

class FuzzedFont : public PDFFont {
public:
  FuzzedFont() : PDFFont("X", false, false) {}
  std::string GetPDFCode_(int64_t) override { return ""; }
  void AddObjects_(PDFObjectList&, const std::shared_ptr<PDFDocumentInfoForPDFPage>&) override {}
  int32_t GetObjectIndex_() override { return 0; }
  int64_t GetByteOffset_() override { return 0; }
  void ClearReferences_() override {}
};

class FuzzedFontFile : public PDFFontFile {
public:
  using PDFFontFile::GetFontFileDataForPDF;
  using PDFFontFile::ParseFontFileData;
  using PDFFontFile::PDFFontFile;
};

uint32_t bigEndian32(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  for (size_t k = 0; k < 4; ++k) value = (value << 8) | static_cast<unsigned char>(bytes[at + k]);
  return value;
}

void checkRebuilt(const std::string& font) {
  if (font.size() < 12) std::abort();
  const size_t count = (size_t{static_cast<unsigned char>(font[4])} << 8) | static_cast<unsigned char>(font[5]);
  if (count < 7 || count > 10 || font.size() < 12 + 16 * count) std::abort();
  for (size_t i = 0; i < count; ++i) {
    const uint64_t offset = bigEndian32(font, 12 + 16 * i + 8);
    const uint64_t length = bigEndian32(font, 12 + 16 * i + 12);
    if (offset % 4 != 0 || offset + length > font.size()) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fw::FontService::Install(std::make_unique<OneFace>());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto file = std::make_shared<FuzzedFontFile>(std::make_shared<FuzzedFont>(), false);
  try {
    file->ParseFontFileData(std::make_shared<fw::MemoryBlock>(std::string(reinterpret_cast<const char*>(data), size)));
  } catch (const PDFDocumentException& e) {
    const int32_t number = e.ErrorNumber();
    if (number != 2 && number != 5 && number != 6 && number != 10) std::abort();
    return 0;
  }
  if (!file->CMap) std::abort();
  for (const auto& [platform, encoding] : {std::pair{3, 1}, {1, 0}, {0, 3}})
    if (auto subtable = file->CMap->GetEncodingTable(platform, encoding))
      for (int32_t code = -1; code <= 0x110000; code += 97) (void)subtable->GetGlyphIndex(code);
  try {
    checkRebuilt(file->GetFontFileDataForPDF());
  } catch (const PDFDocumentException& e) {
    if (e.ErrorNumber() != 5) std::abort();
  }
  return 0;
}
