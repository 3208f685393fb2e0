#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <memory>
#include <string>

#include "framework/fonts/FontService.h"
#include "pdf/fonts/PDFFont.h"
#include "pdf/fonts/PDFFontFile.h"
#include "pdf/fonts/PDFTrueTypeCMap.h"
#include "pdf/fonts/PDFTrueTypeCMapSubtable.h"
#include "pdf/fonts/PDFTrueTypeFontTable.h"

// A font as a page would add it: DejaVu Sans Bold found by name, its file read, its
// directory and 'cmap' parsed, and its FontFile2 data rebuilt. Beside it FreeType opens the
// same face and selects its Unicode character map, the least a renderer does with a font.
namespace {

constexpr char kFamily[] = "DejaVu Sans";

class BenchFont : public PDFFont {
public:
  BenchFont() : PDFFont(kFamily, true, false) {}
  std::string GetPDFCode_(int64_t) override { return ""; }
  void AddObjects_(PDFObjectList&, const std::shared_ptr<PDFDocumentInfoForPDFPage>&) override {}
  int32_t GetObjectIndex_() override { return 0; }
  int64_t GetByteOffset_() override { return 0; }
  void ClearReferences_() override {}
};

class BenchFontFile : public PDFFontFile {
public:
  using PDFFontFile::GetFontFileDataForPDF;
  using PDFFontFile::PDFFontFile;
};

// The glyph of 'A' through the Unicode subtable, so that both sides reach the map.
int32_t glyphOfA(PDFFontFile& file) {
  auto subtable = file.CMap ? file.CMap->GetEncodingTable(3, 1) : nullptr;
  return subtable ? subtable->GetGlyphIndex('A') : 0;
}

// fontconfig's list of every installed face, made once per font service.
void BM_ListInstalledFaces(benchmark::State& state) {
  for (auto _ : state) {
    fw::FontService service;
    benchmark::DoNotOptimize(service.FindFromName("DejaVu Sans Bold"));
  }
}
BENCHMARK(BM_ListInstalledFaces)->Unit(benchmark::kMillisecond);

void BM_LookUpDejaVuSansBold(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(std::make_shared<BenchFont>());
}
BENCHMARK(BM_LookUpDejaVuSansBold)->Unit(benchmark::kMicrosecond);

void BM_FindAndParseDejaVuSansBold(benchmark::State& state) {
  int64_t bytes = 0;
  for (auto _ : state) {
    BenchFontFile file(std::make_shared<BenchFont>(), true);
    if (glyphOfA(file) == 0) state.SkipWithError("no glyph for A");
    bytes = file.GetTable("glyf") ? file.GetTable("glyf")->Data->Size() : 0;
  }
  state.counters["glyf_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_FindAndParseDejaVuSansBold)->Unit(benchmark::kMicrosecond);

void BM_FindParseAndRebuildDejaVuSansBold(benchmark::State& state) {
  size_t size = 0;
  for (auto _ : state) {
    BenchFontFile file(std::make_shared<BenchFont>(), true);
    const std::string rebuilt = file.GetFontFileDataForPDF();
    size = rebuilt.size();
    benchmark::DoNotOptimize(rebuilt.data());
  }
  state.counters["fontfile2_bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_FindParseAndRebuildDejaVuSansBold)->Unit(benchmark::kMicrosecond);

void BM_FreeTypeOpenDejaVuSansBold(benchmark::State& state) {
  fw::FontService& fonts = fw::FontService::Current();
  const std::string path = fonts.FileSpecification(fonts.FindFromName("DejaVu Sans Bold")).File.string();
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) {
    state.SkipWithError("FreeType did not start");
    return;
  }
  for (auto _ : state) {
    FT_Face face = nullptr;
    if (FT_New_Face(library, path.c_str(), 0, &face) != 0 || FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0 ||
        FT_Get_Char_Index(face, 'A') == 0)
      state.SkipWithError("FreeType did not open the face");
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
}
BENCHMARK(BM_FreeTypeOpenDejaVuSansBold)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
