// The bytes of a font file, loaded as a font's data is loaded (its tables, widths, cmap
// subtable, metrics and PostScript name) and written in the embedded and the simple form:
// every object of the write list gives its text. Whatever the bytes, the answer is a font
// or one of the font classes' errors, and nothing reads outside its memory.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "framework/fonts/FontService.h"
#include "pdf/document/PDFDocumentException.h"
#include "pdf/document/PDFDocumentInfoForPDFPage.h"
#include "pdf/fonts/PDFFont.h"
#include "support/InputFile.h"

namespace {

// One face named "X" in the input's file.
class OneFace : public fw::FontService {
public:
  explicit OneFace(std::filesystem::path file) : mFile(std::move(file)) {}
  std::vector<fw::FontFace> ListFaces() override { return {{mFile, 0, "X", "", "", "", "TrueType", {}, {}}}; }
  std::optional<int32_t> SystemVersion() override { return 0x1050; }

private:
  std::filesystem::path mFile;
};

bool isFontError(int32_t number) {
  return number == 2 || number == 5 || number == 6 || number == 10;
}

void writeAllObjects(const std::shared_ptr<PDFFont>& font, bool embed) {
  PDFObjectList objects(1);
  auto info = std::make_shared<PDFDocumentInfoForPDFPage>();
  info->EmbedFonts = embed;
  font->AddObjects_(objects, info);
  for (size_t i = 1; i < objects.size(); ++i) {
    try {
      (void)objects[i]->GetPDFCode_(0);
    } catch (const PDFDocumentException& e) {
      // The FontFile2 rebuild names a missing table to embed.
      if (e.ErrorNumber() != 5 && e.ErrorNumber() != -1) std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto input = fuzz::InputFile(data, size, ".ttf");
  const fw::FontService::Scope fonts(std::make_unique<OneFace>(input->Item().AbsolutePath()));
  for (const bool embed : {true, false}) {
    auto font = std::make_shared<PDFFont>("X", false, false);
    try {
      font->LoadFontData();
    } catch (const PDFDocumentException& e) {
      if (!isFontError(e.ErrorNumber())) std::abort();
      return 0;
    }
    (void)font->GetNormalizedStringWidth("Grüße \xFF");
    writeAllObjects(font, embed);
  }
  return 0;
}
