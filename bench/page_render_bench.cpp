#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/FullPage.h"
#include "bench/support/RunComparedProgram.h"
#include "bench/support/WorkerCounts.h"
#include "framework/core/FolderItem.h"
#include "framework/media/Picture.h"
#include "page/Window1.h"

// The fullest page: 245 store pictures of 500 x 500 laid out in the 13 x 19 grid. One
// render of the main window's page (its pool of picture threads whole, and limited to one
// and two) is measured beside what it cannot do without, reading every store picture once
// on one thread, and beside ImageMagick's montage laying out the same files in the same
// grid.
namespace {

using benchsupport::FullPage;

constexpr int32_t kPictures = FullPage::kPictures;
constexpr const char* kMontage = "/usr/bin/montage";

// Made in main, inside the lifetime of Qt's application, which the window needs.
FullPage* gPage = nullptr;

FullPage& Page() { return *gPage; }

void BM_RenderFullPage(benchmark::State& state) {
  FullPage& page = Page();
  if (!page.Ready()) state.SkipWithError("the store was not written");
  Window1& window = page.MainWindow();
  benchsupport::UseWorkersOfRun(state, window);
  for (auto _ : state) {
    window.zeigen();
    benchmark::DoNotOptimize(window.blattB);
  }
  benchsupport::UseDefaultWorkers(window);
  // Every picture was drawn: the last one's place lies in the last row.
  if (window.w[kPictures] <= 0 || window.y[kPictures] < (window.ah - 1) * window.hh)
    state.SkipWithError("the render did not place every picture");
}

void BM_DecodeStore(benchmark::State& state) {
  FullPage& page = Page();
  if (!page.Ready()) state.SkipWithError("the store was not written");
  for (auto _ : state) {
    for (int32_t i = 0; i < kPictures; ++i) {
      auto picture = fw::Picture::Open(page.StoreFile(i));
      if (!picture) state.SkipWithError("a store picture did not open");
      benchmark::DoNotOptimize(picture);
    }
  }
}

// ImageMagick reads the store files as they are (binary PPM, found by their header) and
// writes the page as binary PPM, which costs it no compression.
void BM_MontageStore(benchmark::State& state) {
  FullPage& page = Page();
  if (!page.Ready()) state.SkipWithError("the store was not written");
  if (!std::filesystem::exists(kMontage)) state.SkipWithError("ImageMagick is not installed");
  std::vector<std::string> arguments = {"-tile", "13x19", "-geometry", "27x27+1+1",
                                        "-background", "white"};
  for (int32_t i = 0; i < kPictures; ++i) arguments.push_back(page.StoreFile(i).NativePath());
  const std::string output = (page.Scratch() / "montage.ppm").string();
  arguments.push_back("ppm:" + output);
  for (auto _ : state) {
    if (!benchsupport::RunComparedProgram(state, kMontage, arguments, "imagemagick")) break;
  }
  const QImage laidOut(QString::fromStdString(output));
  // 13 x 19 tiles of 27 x 27 with one pixel around each.
  if (laidOut.width() != 13 * 29 || laidOut.height() != 19 * 29)
    state.SkipWithError("montage laid out another grid");
}

BENCHMARK(BM_RenderFullPage)->Apply(benchsupport::WorkerCounts)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DecodeStore)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MontageStore)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  FullPage page;
  gPage = &page;
  benchmark::RunSpecifiedBenchmarks();
  gPage = nullptr;
  benchmark::Shutdown();
  return 0;
}
