#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QImage>
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>

#include "framework/core/FolderItem.h"
#include "framework/media/Picture.h"
#include "pdf/document/PDFDocument.h"
#include "pdf/document/PDFPage.h"
#include "pdf/document/PDFPictureImage.h"

namespace {

constexpr int32_t kWidth = 1680;
constexpr int32_t kHeight = 2376;

// Something like a rendered page of photos: smooth gradients under fine noise, so the
// encoder works as hard as on real content.
std::shared_ptr<fw::Picture> PagePicture() {
  auto picture = std::make_shared<fw::Picture>(kWidth, kHeight);
  QImage& image = picture->Image();
  std::mt19937 random(20261214);
  std::uniform_int_distribution<int> noise(-12, 12);
  for (int y = 0; y < kHeight; ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < kWidth; ++x) {
      const int red = x * 255 / kWidth + noise(random);
      const int green = y * 255 / kHeight + noise(random);
      const int blue = ((x / 240 + y / 297) % 2) * 160 + 40 + noise(random);
      row[x] = qRgb(std::clamp(red, 0, 255), std::clamp(green, 0, 255), std::clamp(blue, 0, 255));
    }
  }
  return picture;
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
  const std::filesystem::path& Path() const { return mPath; }

private:
  std::filesystem::path mPath;
};

// As the page window does it: a new document per save, since a document is written once.
void BM_WritePageWindowPDF(benchmark::State& state) {
  const auto picture = PagePicture();
  const ScratchFolder folder;
  const fw::FolderItem file(folder.Path() / "Seite.pdf");
  for (auto _ : state) {
    auto document = std::make_shared<PDFDocument>();
    auto page = std::make_shared<PDFPage>(kWidth, kHeight, 0, 0, 0, 0);
    auto image = std::make_shared<PDFPictureImage>(picture, 10, 10, kWidth, kHeight);
    image->ImageFormat(1);
    page->Append(image);
    document->AppendPage(page);
    if (!document->SavePDF(file)) state.SkipWithError("the write failed");
  }
  state.counters["file_bytes"] = static_cast<double>(file.Length());
}
BENCHMARK(BM_WritePageWindowPDF)->Unit(benchmark::kMillisecond)->UseRealTime();

// The image's share of the write: the encode, the temporary file and its read back.
void BM_PictureImageJPEGData(benchmark::State& state) {
  const auto image = std::make_shared<PDFPictureImage>(PagePicture(), 10, 10, kWidth, kHeight);
  image->ImageFormat(1);
  for (auto _ : state) benchmark::DoNotOptimize(image->ImageData_());
}
BENCHMARK(BM_PictureImageJPEGData)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SaveAsJPEG(benchmark::State& state) {
  const auto picture = PagePicture();
  const ScratchFolder folder;
  const fw::FolderItem file(folder.Path() / "Seite.jpg");
  for (auto _ : state) {
    if (!picture->SaveAsJPEG(file)) state.SkipWithError("the encode failed");
  }
  state.counters["file_bytes"] = static_cast<double>(file.Length());
}
BENCHMARK(BM_SaveAsJPEG)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
