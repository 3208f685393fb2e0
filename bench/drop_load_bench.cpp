#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "framework/core/FolderItem.h"
#include "framework/media/Picture.h"
#include "page/PictureLoader.h"
#include "page/PictureStore.h"
#include "support/RunProgram.h"

// A dropped folder of 50 camera photos (4000 x 3000 JPEG, quality 90): what the page
// window's load does per entry (open as a picture, shrink to 500 x 500, save in the store),
// beside vipsthumbnail making 500 x 500 PPM thumbnails of the same files in one process.
// The load's 100 ms event pump after each entry is left out: it returns at once when no
// events wait, and what it waits for is the user, not the load.
namespace {

constexpr int32_t kPhotos = 50;
constexpr int kPhotoWidth = 4000;
constexpr int kPhotoHeight = 3000;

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
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::filesystem::path& Path() const { return mPath; }

private:
  std::filesystem::path mPath;
};

// Like a photo: a sky-to-ground gradient, soft blobs of colour and sensor-like noise, so
// that the JPEG carries as much scan data as a camera's does (a few megabytes).
std::shared_ptr<fw::Picture> PhotoLikePicture(uint32_t seed) {
  auto picture = std::make_shared<fw::Picture>(kPhotoWidth, kPhotoHeight);
  QImage& image = picture->Image();
  std::mt19937 random(seed);
  {
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, kPhotoHeight);
    sky.setColorAt(0, QColor::fromHsv(static_cast<int>(random() % 360), 90, 230));
    sky.setColorAt(1, QColor::fromHsv(static_cast<int>(random() % 360), 160, 90));
    painter.fillRect(image.rect(), sky);
    painter.setPen(Qt::NoPen);
    for (int blob = 0; blob < 40; ++blob) {
      const QPointF centre(static_cast<double>(random() % kPhotoWidth),
                           static_cast<double>(random() % kPhotoHeight));
      const double radius = static_cast<double>(100 + random() % 700);
      QRadialGradient glow(centre, radius);
      glow.setColorAt(0, QColor::fromHsv(static_cast<int>(random() % 360), 200, 220, 200));
      glow.setColorAt(1, QColor(0, 0, 0, 0));
      painter.setBrush(glow);
      painter.drawEllipse(centre, radius, radius);
    }
  }
  uint32_t state = seed * 2654435761u + 1u;
  for (int y = 0; y < kPhotoHeight; ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < kPhotoWidth; ++x) {
      state ^= state << 13;
      state ^= state >> 17;
      state ^= state << 5;
      const int noise = static_cast<int>(state % 17) - 8;
      const QRgb p = row[x];
      row[x] = qRgb(std::clamp(qRed(p) + noise, 0, 255), std::clamp(qGreen(p) + noise, 0, 255),
                    std::clamp(qBlue(p) + noise, 0, 255));
    }
  }
  return picture;
}

bool MakePhotos(const std::filesystem::path& folder) {
  for (int32_t i = 0; i < kPhotos; ++i) {
    const auto file = folder / ("IMG_" + std::to_string(1000 + i) + ".jpg");
    if (!PhotoLikePicture(static_cast<uint32_t>(i) + 1)->SaveAsJPEG(fw::FolderItem(file)))
      throw std::runtime_error("photo not written");
  }
  return true;
}

// The dropped folder, made once per run.
const ScratchFolder& Photos() {
  static const ScratchFolder folder;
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
  ScratchFolder store;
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
  ScratchFolder out;
  std::vector<std::string> arguments = {"-s", "500x500", "-o", (out.Path() / "%s.ppm").string()};
  arguments.insert(arguments.end(), extra.begin(), extra.end());
  const std::vector<std::string> paths = PhotoPaths();
  arguments.insert(arguments.end(), paths.begin(), paths.end());
  for (auto _ : state) {
    const testsupport::ProgramResult result = testsupport::RunProgram("vipsthumbnail", arguments);
    if (result.exitCode != 0) {
      state.SkipWithError(("vipsthumbnail failed (apt-get install libvips-tools): " + result.err).c_str());
      break;
    }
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
