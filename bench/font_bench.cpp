#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include <unistd.h>

#include "bench/support/PeakMemory.h"
#include "framework/core/FolderItem.h"
#include "framework/core/MemoryBlock.h"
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
  using PDFFontFile::ParseFontFileData;
  using PDFFontFile::PDFFontFile;
  using PDFFontFile::ReadDatafork_sfnt_file;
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

// FreeType, the peer: the face opened, its Unicode cmap chosen and 'A' looked up, every
// iteration.
void freeTypeOpensEachIteration(benchmark::State& state, const std::filesystem::path& path) {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) {
    state.SkipWithError("FreeType did not start");
    return;
  }
  for (auto _ : state) {
    FT_Face face = nullptr;
    if (FT_New_Face(library, path.c_str(), 0, &face) != 0 ||
        FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0 || FT_Get_Char_Index(face, 'A') == 0)
      state.SkipWithError("FreeType did not open the face");
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
}

void BM_FreeTypeOpenDejaVuSansBold(benchmark::State& state) {
  fw::FontService& fonts = fw::FontService::Current();
  const std::string path = fonts.FileSpecification(fonts.FindFromName("DejaVu Sans Bold")).File.string();
  freeTypeOpensEachIteration(state, path);
}
BENCHMARK(BM_FreeTypeOpenDejaVuSansBold)->Unit(benchmark::kMicrosecond);

// Large directories, each beside FreeType opening the same file: a font file of DejaVu Sans
// Bold's tables and many empty ones, and a ".dfont" of many resource types, the 'sfnt' type
// last with many unnamed references to that font, so that no name suits the bold face and
// every reference is looked at before the first is taken.

std::string bigEndian(uint32_t value, int width) {
  std::string bytes;
  for (int k = width - 1; k >= 0; --k) bytes += static_cast<char>((value >> (8 * k)) & 0xFF);
  return bytes;
}

std::string dejaVuSansBoldBytes() {
  fw::FontService& fonts = fw::FontService::Current();
  std::ifstream in(fonts.FileSpecification(fonts.FindFromName("DejaVu Sans Bold")).File, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The font's own directory followed by `extra` entries of length 0, tags "~" and three digits
// of base 64 so that none is a table the font has.
std::string withEmptyTables(const std::string& font, uint32_t extra) {
  const uint32_t own = (static_cast<unsigned char>(font[4]) << 8) | static_cast<unsigned char>(font[5]);
  const uint32_t count = own + extra;
  std::string directory = font.substr(0, 4) + bigEndian(count, 2) + std::string(6, '\0');
  const uint32_t shift = 16 * extra;
  for (uint32_t i = 0; i < own; ++i) {
    const std::string entry = font.substr(12 + 16 * i, 16);
    const uint32_t offset = (static_cast<uint32_t>(static_cast<unsigned char>(entry[8])) << 24) |
                            (static_cast<uint32_t>(static_cast<unsigned char>(entry[9])) << 16) |
                            (static_cast<uint32_t>(static_cast<unsigned char>(entry[10])) << 8) |
                            static_cast<unsigned char>(entry[11]);
    directory += entry.substr(0, 8) + bigEndian(offset + shift, 4) + entry.substr(12, 4);
  }
  for (uint32_t i = 0; i < extra; ++i) {
    std::string tag = "~";
    for (int k = 2; k >= 0; --k) tag += static_cast<char>('0' + ((i >> (6 * k)) & 63));
    directory += tag + bigEndian(0, 4) + bigEndian(0, 4) + bigEndian(0, 4);
  }
  return directory + font.substr(12 + 16 * own);
}

// Resource types "T" and three bytes of their index, each with one reference to nothing,
// then 'sfnt' with `references` unnamed references to the one font.
std::string dfontOfManyTypes(const std::string& font, uint32_t types, uint32_t references) {
  const std::string data = bigEndian(static_cast<uint32_t>(font.size()), 4) + font;
  const uint32_t typeListSize = 2 + 8 * types;
  const uint32_t sharedReference = typeListSize;
  const uint32_t sfntReferences = sharedReference + 12;
  std::string typeList = bigEndian(types - 1, 2);
  for (uint32_t t = 0; t + 1 < types; ++t)
    typeList += "T" + bigEndian(t, 3) + bigEndian(0, 2) + bigEndian(sharedReference, 2);
  typeList += "sfnt" + bigEndian(references - 1, 2) + bigEndian(sfntReferences, 2);
  std::string lists = bigEndian(0, 2) + bigEndian(0xFFFF, 2) + bigEndian(0, 4) + bigEndian(0, 4);
  for (uint32_t r = 0; r < references; ++r)
    lists += bigEndian(r & 0x7FFF, 2) + bigEndian(0xFFFF, 2) + bigEndian(0, 4) + bigEndian(0, 4);
  // Every type's one reference counts against the map's room, though they share it.
  const std::string room(12 * types, '\0');
  const uint32_t dataStart = 256;
  const auto mapStart = static_cast<uint32_t>(dataStart + data.size());
  // No reference has a name: the name list may start anywhere.
  const auto nameListOffset = static_cast<uint32_t>(28 + typeList.size());
  const auto mapLength = static_cast<uint32_t>(28 + typeList.size() + lists.size() + room.size());
  const std::string header = bigEndian(dataStart, 4) + bigEndian(mapStart, 4) +
                             bigEndian(static_cast<uint32_t>(data.size()), 4) + bigEndian(mapLength, 4);
  return header + std::string(dataStart - header.size(), '\0') + data + header + std::string(6, '\0') +
         bigEndian(0, 2) + bigEndian(28, 2) + bigEndian(nameListOffset, 2) + typeList + lists + room;
}

// A file that lives as long as the benchmark.
class BenchFile {
public:
  BenchFile(const std::string& name, const std::string& bytes)
      : mPath(std::filesystem::temp_directory_path() / ("font_bench_" + std::to_string(::getpid()) + "_" + name)) {
    std::ofstream(mPath, std::ios::binary) << bytes;
  }
  ~BenchFile() { std::filesystem::remove(mPath); }
  const std::filesystem::path& Path() const { return mPath; }

private:
  std::filesystem::path mPath;
};

void BM_ParseFontOfManyEmptyTables(benchmark::State& state) {
  const std::string font = withEmptyTables(dejaVuSansBoldBytes(), static_cast<uint32_t>(state.range(0)));
  for (auto _ : state) {
    BenchFontFile file(std::make_shared<BenchFont>(), false);
    file.ParseFontFileData(std::make_shared<fw::MemoryBlock>(font));
    if (glyphOfA(file) == 0) state.SkipWithError("no glyph for A");
  }
}
BENCHMARK(BM_ParseFontOfManyEmptyTables)->Arg(4096)->Arg(32700)->Unit(benchmark::kMillisecond);

void BM_FreeTypeOpenFontOfManyEmptyTables(benchmark::State& state) {
  const BenchFile file("tables.ttf", withEmptyTables(dejaVuSansBoldBytes(), static_cast<uint32_t>(state.range(0))));
  freeTypeOpensEachIteration(state, file.Path());
}
BENCHMARK(BM_FreeTypeOpenFontOfManyEmptyTables)->Arg(4096)->Arg(32700)->Unit(benchmark::kMillisecond);

void BM_ReadDfontOfManyTypes(benchmark::State& state) {
  const BenchFile dfont("types.dfont", dfontOfManyTypes(dejaVuSansBoldBytes(), static_cast<uint32_t>(state.range(0)),
                                                        static_cast<uint32_t>(state.range(1))));
  const auto item = std::make_shared<fw::FolderItem>(dfont.Path());
  // The file keeps only a weak reference to its font.
  const auto font = std::make_shared<BenchFont>();
  for (auto _ : state) {
    BenchFontFile file(font, false);
    file.ParseFontFileData(file.ReadDatafork_sfnt_file(item));
    if (glyphOfA(file) == 0) state.SkipWithError("no glyph for A");
  }
}
BENCHMARK(BM_ReadDfontOfManyTypes)
    ->Args({10, 10})
    ->Args({1000, 8192})
    ->Args({8000, 65536})
    ->Unit(benchmark::kMillisecond);

void BM_FreeTypeOpenDfontOfManyTypes(benchmark::State& state) {
  const BenchFile dfont("types.dfont", dfontOfManyTypes(dejaVuSansBoldBytes(), static_cast<uint32_t>(state.range(0)),
                                                        static_cast<uint32_t>(state.range(1))));
  freeTypeOpensEachIteration(state, dfont.Path());
}
// FreeType refuses the larger maps outright; it reads the small one.
BENCHMARK(BM_FreeTypeOpenDfontOfManyTypes)->Args({10, 10})->Unit(benchmark::kMillisecond);

// A ".dfont" of 32 types of 65536 references each, every reference named with 255 bytes of
// Mac Roman letters (the longest name a map holds): some 26 MB of map. The 'sfnt' type comes
// last and its references all lead to the one font; no name suits the bold face, so the read
// asks every 'sfnt' name before it takes the first.
constexpr uint32_t kNamedTypes = 32;
constexpr uint32_t kNamedReferences = 65536;

// 255 bytes: "Schrift " and Mac Roman's a, o and u with diaeresis, again and again.
std::string longMacRomanName() {
  const std::string pattern = "Schrift \x8A\x9A\x9F ";
  std::string name;
  while (name.size() < 255) name += pattern;
  return name.substr(0, 255);
}

std::string dfontOfLongNames(const std::string& font) {
  const std::string data = bigEndian(static_cast<uint32_t>(font.size()), 4) + font;
  const std::string name = longMacRomanName();
  const std::string nameList = bigEndian(static_cast<uint32_t>(name.size()), 1) + name;
  const uint32_t typeListSize = 2 + 8 * kNamedTypes;
  // The types share one list of references (their offsets from the type list have 16 bits),
  // which follows the one name; the map's room holds what each type's references would take.
  const auto referencesOffset = static_cast<uint32_t>(typeListSize + nameList.size());
  std::string typeList = bigEndian(kNamedTypes - 1, 2);
  for (uint32_t t = 0; t + 1 < kNamedTypes; ++t)
    typeList += "N" + bigEndian(t, 3) + bigEndian(kNamedReferences - 1, 2) + bigEndian(referencesOffset, 2);
  typeList += "sfnt" + bigEndian(kNamedReferences - 1, 2) + bigEndian(referencesOffset, 2);
  std::string references;
  for (uint32_t r = 0; r < kNamedReferences; ++r)
    references += bigEndian(r & 0x7FFF, 2) + bigEndian(0, 2) + bigEndian(0, 4) + bigEndian(0, 4);
  const std::string room(12 * kNamedReferences * (kNamedTypes - 1), '\0');
  const uint32_t dataStart = 256;
  const auto mapStart = static_cast<uint32_t>(dataStart + data.size());
  const uint32_t nameListOffset = 28 + typeListSize;
  const auto mapLength =
      static_cast<uint32_t>(28 + typeList.size() + nameList.size() + references.size() + room.size());
  const std::string header = bigEndian(dataStart, 4) + bigEndian(mapStart, 4) +
                             bigEndian(static_cast<uint32_t>(data.size()), 4) + bigEndian(mapLength, 4);
  return header + std::string(dataStart - header.size(), '\0') + data + header + std::string(6, '\0') +
         bigEndian(0, 2) + bigEndian(28, 2) + bigEndian(nameListOffset, 2) + typeList + nameList + references + room;
}

const BenchFile& dfontOfLongNamesFile() {
  static const BenchFile file("names.dfont", dfontOfLongNames(dejaVuSansBoldBytes()));
  return file;
}

void BM_ReadDfontOfLongNames(benchmark::State& state) {
  const auto item = std::make_shared<fw::FolderItem>(dfontOfLongNamesFile().Path());
  const auto font = std::make_shared<BenchFont>();
  benchsupport::PeakMemory memory;
  for (auto _ : state) {
    memory.Start();
    {
      BenchFontFile file(font, false);
      file.ParseFontFileData(file.ReadDatafork_sfnt_file(item));
      if (glyphOfA(file) == 0) state.SkipWithError("no glyph for A");
    }
    memory.Stop();
  }
  memory.Report(state);
  state.counters["file_MB"] = static_cast<double>(item->Length()) / 1e6;
}
BENCHMARK(BM_ReadDfontOfLongNames)->Unit(benchmark::kMillisecond)->UseRealTime();

// FreeType refuses a map this large; the figure is the time and memory it takes to answer.
void BM_FreeTypeOpenDfontOfLongNames(benchmark::State& state) {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) {
    state.SkipWithError("FreeType did not start");
    return;
  }
  benchsupport::PeakMemory memory;
  FT_Error error = 0;
  for (auto _ : state) {
    memory.Start();
    FT_Face face = nullptr;
    error = FT_New_Face(library, dfontOfLongNamesFile().Path().c_str(), 0, &face);
    if (error == 0) FT_Done_Face(face);
    memory.Stop();
  }
  FT_Done_FreeType(library);
  memory.Report(state);
  state.counters["opened"] = error == 0 ? 1 : 0;
  state.counters["ft_error"] = error;
}
BENCHMARK(BM_FreeTypeOpenDfontOfLongNames)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
