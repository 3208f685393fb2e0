// The bytes of a font file read as a font whose sfnt lies in resources: as the data fork of
// a ".dfont", as the resource fork of a suitcase without extension (the bytes wrapped as its
// sidecar's fork) and as the sidecar itself of a ".suit" file. Each goes the whole way: the
// file's kind, its fork's length, the 'sfnt' resource that suits the font's style, and the
// parse of its tables. Whatever the bytes, the answer is a parsed font or one of the font
// classes' errors, and nothing reads outside its memory.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/BinaryStream.h"
#include "framework/core/FolderItem.h"
#include "framework/fonts/FontService.h"
#include "pdf/document/PDFDocumentException.h"
#include "pdf/fonts/PDFFont.h"
#include "pdf/fonts/PDFFontFile.h"
#include "support/InputFile.h"

namespace {

// The faces of family "X" in every style, all in one file.
class FamilyX : public fw::FontService {
public:
  explicit FamilyX(std::filesystem::path file) : mFile(std::move(file)) {}
  std::vector<fw::FontFace> ListFaces() override {
    std::vector<fw::FontFace> faces;
    for (const char* name : {"X", "X Bold", "X Italic", "X Bold Italic"})
      faces.push_back({mFile, 0, name, "", "", "", "TrueType", {}});
    return faces;
  }
  std::optional<int32_t> SystemVersion() override { return 0x1050; }

private:
  std::filesystem::path mFile;
};

// The font file of a given item, read through every step of the reading.
class ItemFontFile : public PDFFontFile {
public:
  ItemFontFile(std::shared_ptr<PDFFont> font, std::shared_ptr<fw::FolderItem> item)
      : PDFFontFile(std::move(font), false), mItem(std::move(item)) {}
  using PDFFontFile::GetFontFileDataForPDF;
  using PDFFontFile::ParseFontFile;

protected:
  std::shared_ptr<fw::FolderItem> GetFontFile() override { return mItem; }

private:
  std::shared_ptr<fw::FolderItem> mItem;
};

bool isFontError(int32_t number) {
  return number == 2 || number == 3 || number == 5 || number == 6 || number == 10;
}

void write(const fw::FolderItem& item, std::string_view bytes) {
  auto stream = item.CreateBinaryFile("");
  if (!stream) std::abort();
  stream->Write(bytes);
  if (!stream->Close()) std::abort();
}

std::string bigEndian32(uint32_t value) {
  return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
          static_cast<char>(value)};
}

// An AppleDouble sidecar whose one entry, the resource fork, holds the bytes.
std::string sidecarHolding(std::string_view fork) {
  return bigEndian32(0x00051607) + bigEndian32(0x00020000) + std::string(16, '\0') + std::string("\0\1", 2) +
         bigEndian32(2) + bigEndian32(38) + bigEndian32(static_cast<uint32_t>(fork.size())) + std::string(fork);
}

void readAsFont(const std::shared_ptr<fw::FolderItem>& item, bool bold, bool italic) {
  std::shared_ptr<PDFFont> font;
  try {
    font = std::make_shared<PDFFont>("X", bold, italic);
  } catch (const PDFDocumentException&) {
    return;
  }
  ItemFontFile file(font, item);
  try {
    file.ParseFontFile();
    if (!file.CMap) std::abort();
    (void)file.GetFontFileDataForPDF();
  } catch (const PDFDocumentException& e) {
    if (!isFontError(e.ErrorNumber())) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto dfont = fuzz::InputFile(data, size, ".dfont");
  const auto folder = dfont->Item().Parent();
  if (!folder) std::abort();
  const fw::FontService::Scope fonts(std::make_unique<FamilyX>(dfont->Item().AbsolutePath()));
  const std::string stem = dfont->Item().Name() + "_";
  const auto suitcase = folder->Child(stem + "suitcase");
  const auto suitcaseSidecar = folder->Child("._" + stem + "suitcase");
  const auto suit = folder->Child(stem + "font.suit");
  const auto suitSidecar = folder->Child("._" + stem + "font.suit");
  write(*suitcase, "");
  write(*suitcaseSidecar, sidecarHolding(bytes));
  write(*suit, "");
  write(*suitSidecar, bytes);

  // The style picks among the resources; the first byte picks the style.
  const unsigned style = size > 0 ? data[0] & 3u : 0u;
  const bool bold = (style & 1u) != 0;
  const bool italic = (style & 2u) != 0;
  readAsFont(std::make_shared<fw::FolderItem>(dfont->Item()), bold, italic);
  readAsFont(suitcase, bold, italic);
  readAsFont(suit, bold, italic);

  for (const auto& made : {suitcase, suitcaseSidecar, suit, suitSidecar}) made->Delete();
  return 0;
}
