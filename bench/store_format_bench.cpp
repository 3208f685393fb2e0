#include <benchmark/benchmark.h>

#include <QImageWriter>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/PhotoLikePictures.h"
#include "framework/core/FolderItem.h"
#include "framework/media/Picture.h"
#include "support/TemporaryDirectory.h"

// The picture store at its fullest: 245 pictures of 500 x 500, each written once when it
// is dropped and read back at every render of the page. The store format is measured
// beside PNG, the lossless format Qt would choose otherwise.
namespace {

constexpr int32_t kPictures = 245;
constexpr int32_t kSide = benchsupport::kStoreSide;

// Photo-like, so that PNG compresses as it would on real pictures.
const std::vector<std::shared_ptr<fw::Picture>>& StorePictures() {
  static const std::vector<std::shared_ptr<fw::Picture>> pictures = [] {
    std::vector<std::shared_ptr<fw::Picture>> made;
    for (int32_t i = 0; i < kPictures; ++i)
      made.push_back(benchsupport::StorePhoto(static_cast<uint32_t>(i) + 1));
    return made;
  }();
  return pictures;
}

using testsupport::TemporaryDirectory;

fw::FolderItem StoreFile(const TemporaryDirectory& folder, int32_t index) {
  return fw::FolderItem(folder / ("Bild" + std::to_string(index)));
}

using Save = std::function<bool(const fw::Picture&, const fw::FolderItem&)>;

bool SaveStoreFormat(const fw::Picture& picture, const fw::FolderItem& file) {
  return picture.SaveAsPicture(file, fw::Picture::kStoreFormat);
}

bool SavePNG(const fw::Picture& picture, const fw::FolderItem& file) {
  QImageWriter writer(QString::fromStdString(file.NativePath()), "png");
  return writer.write(picture.Image());
}

bool SaveAll(const TemporaryDirectory& folder, const Save& save) {
  const auto& pictures = StorePictures();
  for (int32_t i = 0; i < kPictures; ++i)
    if (!save(*pictures[static_cast<size_t>(i)], StoreFile(folder, i))) return false;
  return true;
}

bool ReadAll(const TemporaryDirectory& folder) {
  for (int32_t i = 0; i < kPictures; ++i) {
    auto picture = fw::Picture::Open(StoreFile(folder, i));
    if (!picture || picture->Width() != kSide) return false;
    benchmark::DoNotOptimize(picture);
  }
  return true;
}

void ReportSizes(benchmark::State& state, const TemporaryDirectory& folder) {
  int64_t total = 0;
  for (int32_t i = 0; i < kPictures; ++i) total += StoreFile(folder, i).Length();
  state.counters["file_bytes"] = static_cast<double>(total) / kPictures;
  state.counters["store_bytes"] = static_cast<double>(total);
}

// What a drop of 245 pictures and the render after it cost in file work.
void WriteAndReadBack(benchmark::State& state, const Save& save) {
  StorePictures();
  const TemporaryDirectory folder;
  for (auto _ : state) {
    if (!SaveAll(folder, save) || !ReadAll(folder)) state.SkipWithError("a picture did not round trip");
  }
  ReportSizes(state, folder);
}

// What every later render costs: the store is read, not written.
void ReadBack(benchmark::State& state, const Save& save) {
  const TemporaryDirectory folder;
  if (!SaveAll(folder, save)) state.SkipWithError("a picture was not written");
  for (auto _ : state) {
    if (!ReadAll(folder)) state.SkipWithError("a picture did not read back");
  }
  ReportSizes(state, folder);
}

void BM_StoreFormatWriteAndRead(benchmark::State& state) { WriteAndReadBack(state, SaveStoreFormat); }
void BM_PNGWriteAndRead(benchmark::State& state) { WriteAndReadBack(state, SavePNG); }
void BM_StoreFormatRead(benchmark::State& state) { ReadBack(state, SaveStoreFormat); }
void BM_PNGRead(benchmark::State& state) { ReadBack(state, SavePNG); }

BENCHMARK(BM_StoreFormatWriteAndRead)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PNGWriteAndRead)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StoreFormatRead)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PNGRead)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
