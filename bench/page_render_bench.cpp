#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <stop_token>
#include <string>
#include <thread>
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
// grid; and the same render while large decodes of a dropped folder hold the picture memory
// budget, its own threads idle, beside that render on the quiet machine.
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

// Two threads decode a 6000 x 6000 PNG again and again, as a load of a folder of large
// pictures does: its decode takes more than the whole budget, so one of them holds it alone
// while the other waits its turn, and each picture thread that asked for memory after them
// would wait behind both.
class LargeDecodes {
public:
  explicit LargeDecodes(const std::filesystem::path& scratch) : mFile(scratch / "large.png") {
    QImage image(kSide, kSide, QImage::Format_RGB32);
    image.fill(qRgb(30, 90, 160));
    if (!image.save(QString::fromStdString(mFile.string()), "png")) return;
    for (int i = 0; i < kThreads; ++i) {
      mThreads.emplace_back([this](std::stop_token stop) {
        while (!stop.stop_requested()) {
          auto picture = fw::Picture::Open(fw::FolderItem(mFile));
          if (picture) ++mDecoded;
        }
      });
    }
    // Running once the budget is held and the second decode waits behind the first.
    while (fw::Picture::DecodeBudget().Held() < fw::Picture::DecodeBudget().Budget() ||
           fw::Picture::DecodeBudget().Waiting() < 1)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    mRunning = true;
  }
  ~LargeDecodes() {
    for (auto& thread : mThreads) thread.request_stop();
  }
  LargeDecodes(const LargeDecodes&) = delete;
  LargeDecodes& operator=(const LargeDecodes&) = delete;

  bool Running() const { return mRunning; }
  int64_t Decoded() const { return mDecoded; }

private:
  static constexpr int kSide = 6000;
  static constexpr int kThreads = 2;
  std::filesystem::path mFile;
  std::atomic<int64_t> mDecoded{0};
  bool mRunning = false;
  std::vector<std::jthread> mThreads;
};

void BM_RenderFullPageWhileLargeDecodesRun(benchmark::State& state) {
  FullPage& page = Page();
  if (!page.Ready()) state.SkipWithError("the store was not written");
  Window1& window = page.MainWindow();
  benchsupport::UseDefaultWorkers(window);
  state.SetLabel(std::to_string(window.Workers()->Workers()) + " threads");
  LargeDecodes decodes(page.Scratch());
  if (!decodes.Running()) state.SkipWithError("the large picture was not written");
  for (auto _ : state) {
    window.zeigen();
    benchmark::DoNotOptimize(window.blattB);
  }
  state.counters["large_decodes"] = static_cast<double>(decodes.Decoded());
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
BENCHMARK(BM_RenderFullPageWhileLargeDecodesRun)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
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
