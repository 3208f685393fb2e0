#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <hpdf.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "framework/core/FolderItem.h"
#include "framework/fonts/FontService.h"
#include "pdf/document/PDFDocument.h"
#include "pdf/document/PDFDocumentWriter.h"
#include "pdf/document/PDFPage.h"
#include "pdf/fonts/FontTextContent.h"
#include "pdf/fonts/PDFFont.h"
#include "support/TemporaryDirectory.h"

// A one-page PDF with DejaVu Sans embedded and one line of text: the font found, its file
// read and its objects written (FontFile2, descriptor, CID font with its widths, ToUnicode
// map, Type0 font), beside libharu loading the same font file for embedding and writing
// the same text on a page of the same size. Both write uncompressed streams. Our write
// syncs its file (and then its folder); libharu's is measured as it is and with its file
// synced after the save.
namespace {

constexpr char kFamily[] = "DejaVu Sans";
constexpr char kText[] = "Grüße aus Köln € Ω “ ”";
constexpr double kSize = 20.0;

std::filesystem::path dejaVuSansFile() {
  fw::FontService& fonts = fw::FontService::Current();
  return fonts.FileSpecification(fonts.FindFromName(kFamily)).File;
}

void BM_WriteEmbeddedDejaVuSansPage(benchmark::State& state) {
  const testsupport::TemporaryDirectory folder;
  const auto target = folder / "ours.pdf";
  for (auto _ : state) {
    auto font = std::make_shared<PDFFont>(kFamily, false, false);
    font->LoadFontData();
    auto page = std::make_shared<PDFPage>(595, 842, 0, 0, 0, 0);
    page->Append(std::make_shared<fonttest::FontTextContent>(font, kSize, 50, 100, kText));
    auto document = std::make_shared<PDFDocument>();
    document->AppendPage(page);
    PDFDocumentWriter writer;
    writer.EmbedFonts = true;
    writer.SourceDocument = document;
    if (!writer.WriteToFile(fw::FolderItem(target), nullptr)) state.SkipWithError("the write failed");
  }
  state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(target));
}
BENCHMARK(BM_WriteEmbeddedDejaVuSansPage)->Unit(benchmark::kMillisecond);

// Puts a written file's bytes on the disk, as our writer does with its file before it
// renames it into place.
bool syncFile(const std::string& path) {
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return false;
  const bool synced = ::fsync(descriptor) == 0;
  return ::close(descriptor) == 0 && synced;
}

enum class AfterSave { Nothing, SyncFile };

void libharuWriteEmbeddedDejaVuSansPage(benchmark::State& state, AfterSave afterSave) {
  const testsupport::TemporaryDirectory folder;
  const std::string target = (folder / "libharu.pdf").string();
  const std::string fontFile = dejaVuSansFile().string();
  for (auto _ : state) {
    HPDF_Doc pdf = HPDF_New(nullptr, nullptr);
    if (!pdf) {
      state.SkipWithError("libharu did not start");
      break;
    }
    HPDF_UseUTFEncodings(pdf);
    const char* name = HPDF_LoadTTFontFromFile(pdf, fontFile.c_str(), HPDF_TRUE);
    HPDF_Font font = name ? HPDF_GetFont(pdf, name, "UTF-8") : nullptr;
    HPDF_Page page = HPDF_AddPage(pdf);
    HPDF_Page_SetWidth(page, 595);
    HPDF_Page_SetHeight(page, 842);
    HPDF_Page_BeginText(page);
    HPDF_Page_SetFontAndSize(page, font, static_cast<HPDF_REAL>(kSize));
    HPDF_Page_TextOut(page, 50, static_cast<HPDF_REAL>(842 - 100), kText);
    HPDF_Page_EndText(page);
    if (!font || HPDF_SaveToFile(pdf, target.c_str()) != HPDF_OK) state.SkipWithError("libharu's write failed");
    HPDF_Free(pdf);
    if (afterSave == AfterSave::SyncFile && !syncFile(target)) state.SkipWithError("the sync failed");
  }
  state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(target));
}

void BM_LibharuWriteEmbeddedDejaVuSansPage(benchmark::State& state) {
  libharuWriteEmbeddedDejaVuSansPage(state, AfterSave::Nothing);
}
BENCHMARK(BM_LibharuWriteEmbeddedDejaVuSansPage)->Unit(benchmark::kMillisecond);

// libharu leaves its file to the system's cache; ours is on the disk when the write answers.
void BM_LibharuWriteAndSyncEmbeddedDejaVuSansPage(benchmark::State& state) {
  libharuWriteEmbeddedDejaVuSansPage(state, AfterSave::SyncFile);
}
BENCHMARK(BM_LibharuWriteAndSyncEmbeddedDejaVuSansPage)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
