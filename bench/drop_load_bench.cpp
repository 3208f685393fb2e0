#include <benchmark/benchmark.h>

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <map>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/PhotoLikePictures.h"
#include "bench/support/RunComparedProgram.h"
#include "bench/support/WorkerCounts.h"
#include "framework/core/FolderItem.h"
#include "framework/core/PrivateFolder.h"
#include "framework/media/Picture.h"
#include "framework/media/PictureHelpers.h"
#include "framework/gui/FileManagerOrder.h"
#include "framework/gui/Timer.h"
#include "framework/gui/Window.h"
#include "gui_support/FakeDesktop.h"
#include "page/PictureLoader.h"
#include "page/PictureStore.h"
#include "page/Window1.h"
#include "support/TemporaryDirectory.h"

// A dropped folder of 50 camera photos (4000 x 3000 JPEG, quality 90): what the page
// window's load does per entry (open as a picture, shrink to 500 x 500, save in the store),
// beside vipsthumbnail making 500 x 500 PPM thumbnails of the same files in one process.
// The load's 100 ms event pump after each entry is left out: it returns at once when no
// events wait, and what it waits for is the user, not the load.
//
// The main window's own load (laden) of the same folder, its pool of picture threads whole
// and limited to one and two, is the figure to hold against vipsthumbnail's.
//
// Then the main window's own load of dropped folders of 50 and of 5,000 small pictures
// (160 x 120 JPEG): its cost per entry should not grow with the folder, as it would if the
// folder were listed again for every entry.
namespace {

constexpr int32_t kPhotos = 50;
constexpr int kPhotoWidth = 4000;
constexpr int kPhotoHeight = 3000;
// The least a drag takes from entering the window to its drop.
constexpr auto kDragAcross = std::chrono::milliseconds(300);

bool MakePhotos(const std::filesystem::path& folder) {
  for (int32_t i = 0; i < kPhotos; ++i) {
    const auto file = folder / ("IMG_" + std::to_string(1000 + i) + ".jpg");
    if (!benchsupport::CameraPhoto(static_cast<uint32_t>(i) + 1, kPhotoWidth, kPhotoHeight)
             ->SaveAsJPEG(fw::FolderItem(file)))
      throw std::runtime_error("photo not written");
  }
  return true;
}

// The dropped folder, made once per run.
const testsupport::TemporaryDirectory& Photos() {
  static const testsupport::TemporaryDirectory folder;
  static const bool made = MakePhotos(folder.Path());
  (void)made;
  return folder;
}

std::vector<std::string> PhotoPaths() {
  std::vector<std::string> paths;
  for (const auto& entry : std::filesystem::directory_iterator(Photos().Path()))
    paths.push_back(entry.path().string());
  std::sort(paths.begin(), paths.end());
  return paths;
}

void ReportPerPhoto(benchmark::State& state) {
  state.counters["per_photo"] = benchmark::Counter(
      kPhotos, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  int64_t bytes = 0;
  for (const auto& path : PhotoPaths()) bytes += static_cast<int64_t>(std::filesystem::file_size(path));
  state.counters["jpeg_MB"] = static_cast<double>(bytes) / kPhotos / 1e6;
}

using OpenPicture = std::shared_ptr<fw::Picture> (*)(const fw::FolderItem&);

std::shared_ptr<fw::Picture> OpenReduced(const fw::FolderItem& file) {
  return fw::Picture::OpenToFit(file, PictureLoader::kReadSide, PictureLoader::kReadSide);
}

// The load's work per entry, on the folder's one listing as it takes it.
void LoadFolder(benchmark::State& state, OpenPicture open) {
  const fw::FolderItem dropped(Photos().Path());
  testsupport::TemporaryDirectory store;
  const auto storeFolder = fw::PrivateFolder::Open(store.Path());
  for (auto _ : state) {
    const auto entries = fw::FileManagerOrder::Entries(dropped);
    for (size_t i = 0; i < entries.size(); ++i) {
      auto picture = open(*entries[i]);
      if (!picture) state.SkipWithError("a photo did not open");
      PictureStore::SaveShrunk(storeFolder.get(), picture, static_cast<int32_t>(i));
    }
  }
  auto stored = fw::Picture::Open(fw::FolderItem(storeFolder->Path() / "Bild0"));
  state.SetLabel(stored ? "stored " + std::to_string(stored->Width()) + " x " +
                              std::to_string(stored->Height())
                        : "nothing stored");
  ReportPerPhoto(state);
}

void BM_LoadReadingAtTheFit(benchmark::State& state) { LoadFolder(state, &OpenReduced); }
void BM_LoadReadingWholePhotos(benchmark::State& state) { LoadFolder(state, &fw::Picture::Open); }

// The decode alone, without the store's write (whose file replacement syncs to disk).
void BM_DecodeAtTheFitOnly(benchmark::State& state) {
  const std::vector<std::string> paths = PhotoPaths();
  for (auto _ : state) {
    for (const auto& path : paths) benchmark::DoNotOptimize(OpenReduced(fw::FolderItem(path)));
  }
  ReportPerPhoto(state);
}

// vipsthumbnail shrinks JPEGs on load as well; it writes binary PPM, as the store does.
void Vipsthumbnail(benchmark::State& state, const std::vector<std::string>& extra) {
  testsupport::TemporaryDirectory out;
  std::vector<std::string> arguments = {"-s", "500x500", "-o", (out.Path() / "%s.ppm").string()};
  arguments.insert(arguments.end(), extra.begin(), extra.end());
  const std::vector<std::string> paths = PhotoPaths();
  arguments.insert(arguments.end(), paths.begin(), paths.end());
  for (auto _ : state) {
    if (!benchsupport::RunComparedProgram(state, "vipsthumbnail", arguments, "libvips-tools")) break;
  }
  ReportPerPhoto(state);
}

void BM_Vipsthumbnail(benchmark::State& state) { Vipsthumbnail(state, {}); }
void BM_VipsthumbnailOneThread(benchmark::State& state) {
  Vipsthumbnail(state, {"--vips-concurrency=1"});
}

// The main window's load of the dropped folder of photos, on the tests' fake desktop: the
// photos opened and shrunk by the picture helpers for the pool ahead of the loop that
// stores them one by one. The store is emptied between runs, outside the measured time, and
// the drop comes as after its drag: the window starts the helpers when a drag enters it,
// and a drag takes the pointer a moment to cross to the drop, outside the measured time.
void dragged(int32_t files) {
  fw::PictureHelpers::Prepare(files);
  std::this_thread::sleep_for(kDragAcross);
}

void BM_WindowLoadOfPhotos(benchmark::State& state) {
  const std::filesystem::path dropped = Photos().Path();
  testsupport::TemporaryDirectory root;
  testsupport::FakeDesktopScope desktop(root.Path());
  desktop->resourceFolder = std::filesystem::path(BILDSEITE_SOURCE_DIR) / "resources";
  Window1& window = Window1::instance();
  window.Timer1().Mode(fw::Timer::kModeOff);
  benchsupport::UseWorkersOfRun(state, window);
  const std::filesystem::path store = desktop->temporaryFolder / "Tempo";
  for (auto _ : state) {
    state.PauseTiming();
    for (const auto& entry : std::filesystem::directory_iterator(store)) std::filesystem::remove(entry.path());
    window.z = 0;
    dragged(kPhotos);
    state.ResumeTiming();
    window.f = std::make_shared<fw::FolderItem>(dropped);
    window.laden();
  }
  if (window.z != kPhotos) state.SkipWithError("photos missing");
  ReportPerPhoto(state);
  fw::Window::CloseAll();
}

// A folder of small pictures, made once per size and run.
const testsupport::TemporaryDirectory& SmallPictures(int32_t count) {
  static std::map<int32_t, std::unique_ptr<testsupport::TemporaryDirectory>> folders;
  auto& folder = folders[count];
  if (!folder) {
    folder = std::make_unique<testsupport::TemporaryDirectory>();
    auto picture = benchsupport::CameraPhoto(7, 160, 120);
    for (int32_t i = 0; i < count; ++i) {
      if (!picture->SaveAsJPEG(fw::FolderItem(*folder / ("DSC" + std::to_string(10000 + i) + ".jpg"))))
        throw std::runtime_error("picture not written");
    }
  }
  return *folder;
}

// The main window's load (laden) of the dropped folder into its store, on the tests' fake
// desktop: one listing, then per entry the progress strip, open, shrink and store. The
// store is emptied between runs, outside the measured time.
void BM_WindowLoadOfSmallPictures(benchmark::State& state) {
  const auto count = static_cast<int32_t>(state.range(0));
  const std::filesystem::path dropped = SmallPictures(count).Path();
  testsupport::TemporaryDirectory root;
  testsupport::FakeDesktopScope desktop(root.Path());
  desktop->resourceFolder = std::filesystem::path(BILDSEITE_SOURCE_DIR) / "resources";
  Window1& window = Window1::instance();
  window.Timer1().Mode(fw::Timer::kModeOff);
  const std::filesystem::path store = desktop->temporaryFolder / "Tempo";
  for (auto _ : state) {
    state.PauseTiming();
    for (const auto& entry : std::filesystem::directory_iterator(store)) std::filesystem::remove(entry.path());
    window.z = 0;
    state.ResumeTiming();
    window.f = std::make_shared<fw::FolderItem>(dropped);
    window.laden();
  }
  if (window.z != std::min(count, PictureStore::kMostPictures)) state.SkipWithError("pictures missing");
  state.counters["per_entry"] = benchmark::Counter(
      count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  fw::Window::CloseAll();
}

BENCHMARK(BM_LoadReadingAtTheFit)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_LoadReadingWholePhotos)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_DecodeAtTheFitOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Vipsthumbnail)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_VipsthumbnailOneThread)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_WindowLoadOfPhotos)
    ->Apply(benchsupport::WorkerCounts)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
// Each store write is synced to the disk, which the real time shows and the CPU time not.
BENCHMARK(BM_WindowLoadOfSmallPictures)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);
BENCHMARK(BM_WindowLoadOfSmallPictures)->Arg(5000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

// The main window needs Qt's application; it runs without a display.
int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
