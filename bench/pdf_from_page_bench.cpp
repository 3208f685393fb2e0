#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "bench/support/FullPage.h"
#include "bench/support/RunComparedProgram.h"
#include "bench/support/WorkerCounts.h"
#include "framework/core/FolderItem.h"
#include "framework/media/Picture.h"
#include "page/Window1.h"

// The PDF button on a full page: 245 store pictures of 500 x 500 in the 13 x 19 grid,
// from the page state to the closed PDF file (the output picture drawn from the store,
// then written as a one-page PDF). Beside it the command-line way to a PDF of the same
// output picture: ImageMagick encodes it as JPEG, img2pdf wraps that in a PDF. The page
// window's picture threads work whole, and limited to one and two.
namespace {

namespace fs = std::filesystem;

using benchsupport::FullPage;

// Every fifth picture carries a caption, so the page draws text as well.
constexpr int32_t kCaptionEvery = 5;
// The programs of the command-line way; /usr/local/bin/convert is no ImageMagick here.
const char* const kConvert = "/usr/bin/convert";
const char* const kImg2pdf = "/usr/bin/img2pdf";

// The full page with its captions, rendered on the screen once, as the PDF button finds
// it, and its output picture as a file for the command-line way.
struct CaptionedPage {
  CaptionedPage() {
    Window1& window = full.MainWindow();
    for (int32_t k = 1; k <= FullPage::kPictures; ++k)
      window.t[static_cast<size_t>(k)] = k % kCaptionEvery == 0 ? "Bild " + std::to_string(k) : "";
    window.zeigen();
    window.vorpdf();
    outputPicture = full.Scratch() / "page.ppm";
    window.pdfbild->Image().save(QString::fromStdString(outputPicture.string()));
  }

  FullPage full;
  fs::path outputPicture;
};

// Made in main, inside the lifetime of Qt's application, which the window needs.
CaptionedPage* gPage = nullptr;

CaptionedPage& Page() { return *gPage; }

void BM_PDFFromPage(benchmark::State& state) {
  CaptionedPage& page = Page();
  if (!page.full.Ready()) state.SkipWithError("the store was not written");
  Window1& window = page.full.MainWindow();
  const fs::path target = page.full.Scratch() / "Seite.pdf";
  page.full.Desktop().saveAnswer = std::make_shared<fw::FolderItem>(target);
  benchsupport::UseWorkersOfRun(state, window);
  for (auto _ : state) {
    window.vorpdf();
    window.alsPdf(window.pdfbild);
  }
  benchsupport::UseDefaultWorkers(window);
  if (!page.full.Desktop().messages.empty()) state.SkipWithError("the save failed");
  state.counters["grid_cells"] = window.aw * window.ah;
  state.counters["file_bytes"] = static_cast<double>(fs::file_size(target));
}
BENCHMARK(BM_PDFFromPage)->Apply(benchsupport::WorkerCounts)->Unit(benchmark::kMillisecond)->UseRealTime();

// The two halves of it.
void BM_OutputPicture(benchmark::State& state) {
  CaptionedPage& page = Page();
  if (!page.full.Ready()) state.SkipWithError("the store was not written");
  Window1& window = page.full.MainWindow();
  benchsupport::UseWorkersOfRun(state, window);
  for (auto _ : state) window.vorpdf();
  benchsupport::UseDefaultWorkers(window);
}
BENCHMARK(BM_OutputPicture)->Apply(benchsupport::WorkerCounts)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SaveOutputPicture(benchmark::State& state) {
  CaptionedPage& page = Page();
  if (!page.full.Ready()) state.SkipWithError("the store was not written");
  Window1& window = page.full.MainWindow();
  page.full.Desktop().saveAnswer = std::make_shared<fw::FolderItem>(page.full.Scratch() / "Seite.pdf");
  window.vorpdf();
  for (auto _ : state) window.alsPdf(window.pdfbild);
  if (!page.full.Desktop().messages.empty()) state.SkipWithError("the save failed");
}
BENCHMARK(BM_SaveOutputPicture)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same output picture through the command line, at the same JPEG quality.
void BM_ConvertThenImg2pdf(benchmark::State& state) {
  CaptionedPage& page = Page();
  const std::string jpeg = (page.full.Scratch() / "page.jpg").string();
  const std::string pdf = (page.full.Scratch() / "page.pdf").string();
  const std::string quality = std::to_string(fw::Picture::kDefaultJPEGQuality);
  for (auto _ : state) {
    if (!benchsupport::RunComparedProgram(state, kConvert,
                                          {page.outputPicture.string(), "-quality", quality, jpeg},
                                          "imagemagick") ||
        !benchsupport::RunComparedProgram(state, kImg2pdf, {jpeg, "-o", pdf}, "img2pdf"))
      break;
  }
  std::error_code error;
  state.counters["file_bytes"] = static_cast<double>(fs::file_size(pdf, error));
}
BENCHMARK(BM_ConvertThenImg2pdf)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  CaptionedPage page;
  gPage = &page;
  benchmark::RunSpecifiedBenchmarks();
  gPage = nullptr;
  benchmark::Shutdown();
  return 0;
}
