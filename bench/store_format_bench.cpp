#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QImage>
#include <QImageWriter>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "framework/core/FolderItem.h"
#include "framework/media/Picture.h"

// The picture store at its fullest: 245 pictures of 500 x 500, each written once when it
// is dropped and read back at every render of the page. The store format is measured
// beside PNG, the lossless format Qt would choose otherwise.
namespace {

constexpr int32_t kPictures = 245;
constexpr int32_t kSide = 500;

// Like a photo: smooth gradients under fine noise, so that PNG compresses as it would
// on real pictures.
std::shared_ptr<fw::Picture> PhotoLikePicture(uint32_t seed) {
  auto picture = std::make_shared<fw::Picture>(kSide, kSide);
  QImage& image = picture->Image();
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> noise(-10, 10);
  const int redShift = static_cast<int>(seed % 97);
  for (int y = 0; y < kSide; ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < kSide; ++x) {
      const int red = (x + redShift) * 200 / kSide + noise(random);
      const int green = y * 220 / kSide + noise(random);
      const int blue = ((x / 125 + y / 100) % 2) * 120 + 60 + noise(random);
      row[x] = qRgb(std::clamp(red, 0, 255), std::clamp(green, 0, 255), std::clamp(blue, 0, 255));
    }
  }
  return picture;
}

const std::vector<std::shared_ptr<fw::Picture>>& StorePictures() {
  static const std::vector<std::shared_ptr<fw::Picture>> pictures = [] {
    std::vector<std::shared_ptr<fw::Picture>> made;
    for (int32_t i = 0; i < kPictures; ++i) made.push_back(PhotoLikePicture(static_cast<uint32_t>(i) + 1));
    return made;
  }();
  return pictures;
}

class ScratchFolder {
public:
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "bildseite-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no scratch folder");
    mPath = pattern;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(mPath, ignored);
  }
  fw::FolderItem File(int32_t index) const { return fw::FolderItem(mPath / ("Bild" + std::to_string(index))); }

private:
  std::filesystem::path mPath;
};

using Save = std::function<bool(const fw::Picture&, const fw::FolderItem&)>;

bool SaveStoreFormat(const fw::Picture& picture, const fw::FolderItem& file) {
  return picture.SaveAsPicture(file, fw::Picture::kStoreFormat);
}

bool SavePNG(const fw::Picture& picture, const fw::FolderItem& file) {
  QImageWriter writer(QString::fromStdString(file.NativePath()), "png");
  return writer.write(picture.Image());
}

bool SaveAll(const ScratchFolder& folder, const Save& save) {
  const auto& pictures = StorePictures();
  for (int32_t i = 0; i < kPictures; ++i)
    if (!save(*pictures[static_cast<size_t>(i)], folder.File(i))) return false;
  return true;
}

bool ReadAll(const ScratchFolder& folder) {
  for (int32_t i = 0; i < kPictures; ++i) {
    auto picture = fw::Picture::Open(folder.File(i));
    if (!picture || picture->Width() != kSide) return false;
    benchmark::DoNotOptimize(picture);
  }
  return true;
}

void ReportSizes(benchmark::State& state, const ScratchFolder& folder) {
  int64_t total = 0;
  for (int32_t i = 0; i < kPictures; ++i) total += folder.File(i).Length();
  state.counters["file_bytes"] = static_cast<double>(total) / kPictures;
  state.counters["store_bytes"] = static_cast<double>(total);
}

// What a drop of 245 pictures and the render after it cost in file work.
void WriteAndReadBack(benchmark::State& state, const Save& save) {
  StorePictures();
  const ScratchFolder folder;
  for (auto _ : state) {
    if (!SaveAll(folder, save) || !ReadAll(folder)) state.SkipWithError("a picture did not round trip");
  }
  ReportSizes(state, folder);
}

// What every later render costs: the store is read, not written.
void ReadBack(benchmark::State& state, const Save& save) {
  const ScratchFolder folder;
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
