#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/support/PhotoLikePictures.h"
#include "bench/support/RunComparedProgram.h"
#include "framework/core/FolderItem.h"
#include "framework/media/Picture.h"
#include "page/PictureLoader.h"
#include "page/PictureStore.h"
#include "support/TemporaryDirectory.h"

// A dropped folder of 50 camera photos (4000 x 3000 JPEG, quality 90): what the page
// window's load does per entry (open as a picture, shrink to 500 x 500, save in the store),
// beside vipsthumbnail making 500 x 500 PPM thumbnails of the same files in one process.
// The load's 100 ms event pump after each entry is left out: it returns at once when no
// events wait, and what it waits for is the user, not the load.
namespace {

constexpr int32_t kPhotos = 50;
constexpr int kPhotoWidth = 4000;
constexpr int kPhotoHeight = 3000;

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

// The load's work per entry, listing the folder by index as it does.
void LoadFolder(benchmark::State& state, OpenPicture open) {
  const fw::FolderItem dropped(Photos().Path());
  testsupport::TemporaryDirectory store;
  const fw::FolderItem storeFolder(store.Path());
  for (auto _ : state) {
    const int32_t count = dropped.Count();
    for (int32_t i = 1; i <= count; ++i) {
      auto picture = open(*dropped.Item(i));
      if (!picture) state.SkipWithError("a photo did not open");
      PictureStore::SaveShrunk(&storeFolder, picture, i - 1);
    }
  }
  auto stored = fw::Picture::Open(*storeFolder.Child("Bild0"));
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

BENCHMARK(BM_LoadReadingAtTheFit)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_LoadReadingWholePhotos)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_DecodeAtTheFitOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Vipsthumbnail)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_VipsthumbnailOneThread)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
