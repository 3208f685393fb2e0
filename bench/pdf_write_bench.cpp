#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "bench/support/PhotoLikePictures.h"
#include "framework/core/FolderItem.h"
#include "framework/media/Picture.h"
#include "pdf/document/PDFDocument.h"
#include "pdf/document/PDFPage.h"
#include "pdf/document/PDFPictureImage.h"
#include "support/TemporaryDirectory.h"

namespace {

constexpr int32_t kWidth = 1680;
constexpr int32_t kHeight = 2376;

// Something like a rendered page of photos, so the encoder works as hard as on real content.
std::shared_ptr<fw::Picture> PagePicture() {
  return benchsupport::GradientPicture({.width = kWidth,
                                        .height = kHeight,
                                        .seed = 20261214,
                                        .noise = 12,
                                        .redRise = 255,
                                        .greenRise = 255,
                                        .tileWidth = 240,
                                        .tileHeight = 297,
                                        .blueBase = 40,
                                        .blueStep = 160});
}

// As the page window does it: a new document per save, since a document is written once.
void BM_WritePageWindowPDF(benchmark::State& state) {
  const auto picture = PagePicture();
  const testsupport::TemporaryDirectory folder;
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
  const testsupport::TemporaryDirectory folder;
  const fw::FolderItem file(folder.Path() / "Seite.jpg");
  for (auto _ : state) {
    if (!picture->SaveAsJPEG(file)) state.SkipWithError("the encode failed");
  }
  state.counters["file_bytes"] = static_cast<double>(file.Length());
}
BENCHMARK(BM_SaveAsJPEG)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
