#include <benchmark/benchmark.h>
#include <hpdf.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/PhotoLikePictures.h"
#include "framework/core/FolderItem.h"
#include "framework/media/Graphics.h"
#include "framework/media/Picture.h"
#include "pdf/document/PDFDocument.h"
#include "pdf/document/PDFDocumentWriter.h"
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

// ---- Many pictures on one page -----------------------------------------------------------
// Pictures of 4 x 4 pixels in a grid of cells of 16 x 16 units, either each a picture of its
// own (each its own image XObject) or one picture drawn in every cell (one XObject drawn
// many times). Time should grow with their number, not its square. Beside libharu loading
// the same raw samples as images and drawing them on a page of the same size; libharu
// keeps a dictionary to 4095 entries, so it cannot put 8,000 images of their own on one
// page, and is measured there with 2,000 and 4,000.

constexpr int32_t kTile = 4;
constexpr int32_t kCell = 16;
constexpr int32_t kColumns = kWidth / kCell;

enum class Tiles { EachItsOwn, OneShared };

std::vector<std::shared_ptr<fw::Picture>> TilePictures(int64_t count, Tiles tiles) {
  std::vector<std::shared_ptr<fw::Picture>> pictures;
  pictures.reserve(static_cast<size_t>(count));
  for (int64_t i = 0; i < count; ++i) {
    if (tiles == Tiles::OneShared && i > 0) {
      pictures.push_back(pictures.front());
      continue;
    }
    auto picture = std::make_shared<fw::Picture>(kTile, kTile);
    fw::Graphics graphics = picture->Graphics();
    graphics.ForeColor(
        fw::Color{static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8), static_cast<uint8_t>(255 - (i & 0xFF))});
    graphics.FillRect(0, 0, kTile, kTile);
    pictures.push_back(std::move(picture));
  }
  return pictures;
}

double cellLeft(int64_t i) { return static_cast<double>((i % kColumns) * kCell); }
double cellTop(int64_t i) { return static_cast<double>((i / kColumns) * kCell); }

void WritePageOfManyPictures(benchmark::State& state, Tiles tiles) {
  const auto pictures = TilePictures(state.range(0), tiles);
  const testsupport::TemporaryDirectory folder;
  const fw::FolderItem file(folder.Path() / "Bilder.pdf");
  for (auto _ : state) {
    auto document = std::make_shared<PDFDocument>();
    auto page = std::make_shared<PDFPage>(kWidth, kHeight, 0, 0, 0, 0);
    for (size_t i = 0; i < pictures.size(); ++i) {
      const auto index = static_cast<int64_t>(i);
      page->Append(std::make_shared<PDFPictureImage>(pictures[i], cellLeft(index), cellTop(index), kCell, kCell));
    }
    document->AppendPage(page);
    PDFDocumentWriter writer;
    writer.SourceDocument = document;
    if (!writer.WriteToFile(file, nullptr)) state.SkipWithError("the write failed");
  }
  state.counters["pictures"] = static_cast<double>(state.range(0));
  state.counters["file_bytes"] = static_cast<double>(file.Length());
}
BENCHMARK_CAPTURE(WritePageOfManyPictures, EachItsOwn, Tiles::EachItsOwn)
    ->Arg(2000)
    ->Arg(4000)
    ->Arg(8000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(WritePageOfManyPictures, OneShared, Tiles::OneShared)
    ->Arg(2000)
    ->Arg(8000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void LibharuWritePageOfManyPictures(benchmark::State& state, Tiles tiles) {
  const auto pictures = TilePictures(state.range(0), tiles);
  std::vector<std::string> samples;
  for (const auto& picture : pictures) {
    if (tiles == Tiles::OneShared && !samples.empty()) break;
    samples.push_back(picture->RGBSamples());
  }
  const testsupport::TemporaryDirectory folder;
  const std::string file = (folder.Path() / "libharu.pdf").string();
  for (auto _ : state) {
    HPDF_Doc pdf = HPDF_New(nullptr, nullptr);
    if (!pdf) {
      state.SkipWithError("libharu did not start");
      break;
    }
    HPDF_Page page = HPDF_AddPage(pdf);
    HPDF_Page_SetWidth(page, kWidth);
    HPDF_Page_SetHeight(page, kHeight);
    HPDF_Image image = nullptr;
    for (int64_t i = 0; i < state.range(0); ++i) {
      if (tiles == Tiles::EachItsOwn || !image) {
        const std::string& tile = samples[static_cast<size_t>(i) % samples.size()];
        image = HPDF_LoadRawImageFromMem(pdf, reinterpret_cast<const HPDF_BYTE*>(tile.data()), kTile, kTile,
                                         HPDF_CS_DEVICE_RGB, 8);
      }
      HPDF_Page_DrawImage(page, image, static_cast<HPDF_REAL>(cellLeft(i)),
                          static_cast<HPDF_REAL>(kHeight - cellTop(i) - kCell), kCell, kCell);
    }
    const bool saved = HPDF_SaveToFile(pdf, file.c_str()) == HPDF_OK;
    HPDF_Free(pdf);
    if (!saved) {
      state.SkipWithError("libharu's write failed");
      break;
    }
  }
  state.counters["pictures"] = static_cast<double>(state.range(0));
  if (std::filesystem::exists(file))
    state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(file));
}
BENCHMARK_CAPTURE(LibharuWritePageOfManyPictures, EachItsOwn, Tiles::EachItsOwn)
    ->Arg(2000)
    ->Arg(4000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(LibharuWritePageOfManyPictures, OneShared, Tiles::OneShared)
    ->Arg(2000)
    ->Arg(8000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
