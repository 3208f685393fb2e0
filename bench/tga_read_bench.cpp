#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

#include "bench/support/PeakMemory.h"
#include "bench/support/PhotoLikePictures.h"
#include "bench/support/RunComparedProgram.h"
#include "framework/core/BinaryStream.h"
#include "framework/core/FolderItem.h"
#include "framework/media/Picture.h"
#include "pdf/document/PDFPictureImage.h"
#include "pdf/document/TGAPicture.h"
#include "support/RunProgram.h"
#include "support/TemporaryDirectory.h"

// A 4096 x 4096 photo as a 32-bit TGA file, uncompressed (64 MB) and run-length encoded,
// both written by ImageMagick. Read by TGAPicture, made a picture by PDFPictureImage.LoadTGA,
// and made a picture and its PDF image stream (the raw samples), beside ImageMagick's convert
// reading the same file to PPM and beside one plain read of the file's bytes.
//
// peak_MB is the most memory the process held during an iteration above what it held
// before it (the kernel's high-water mark, reset before each iteration).
namespace {

using benchsupport::PeakMemory;

constexpr int32_t kSide = 4096;

// Made once for the whole run.
class TGAFiles {
public:
  TGAFiles() {
    const fw::FolderItem ppm(folder / "photo.ppm");
    const bool saved = benchsupport::CameraPhoto(7, kSide, kSide)->SaveAsPicture(ppm);
    made = saved && convert(ppm, uncompressed, "None") && convert(ppm, runLength, "RLE");
  }

  testsupport::TemporaryDirectory folder;
  fw::FolderItem uncompressed{folder / "photo.tga"};
  fw::FolderItem runLength{folder / "photo-rle.tga"};
  bool made = false;

private:
  static bool convert(const fw::FolderItem& ppm, const fw::FolderItem& tga, const std::string& compression) {
    return testsupport::RunProgram("convert", {ppm.NativePath(), "-type", "TrueColorAlpha", "-compress", compression,
                                               tga.NativePath()})
               .exitCode == 0;
  }
};

// The picture image's PDF stream, which the write takes of it.
class StreamedImage : public PDFPictureImage {
public:
  StreamedImage() : PDFPictureImage(nullptr, 0, 0, 0, 0) {}
  std::string Stream() { return CreateMemoryblockWithBitmapData(); }
};

const TGAFiles& Files() {
  static const TGAFiles files;
  return files;
}

const fw::FolderItem& FileOf(benchmark::State& state) {
  const TGAFiles& files = Files();
  if (!files.made) state.SkipWithError("the TGA files could not be made (apt-get install imagemagick)");
  const fw::FolderItem& file = state.range(0) == 0 ? files.uncompressed : files.runLength;
  state.SetLabel(state.range(0) == 0 ? "uncompressed" : "run-length");
  state.counters["file_bytes"] = static_cast<double>(file.Length());
  return file;
}

void BM_TGAPictureLoadFile(benchmark::State& state) {
  const fw::FolderItem& file = FileOf(state);
  PeakMemory memory;
  for (auto _ : state) {
    memory.Start();
    {
      TGAPicture tga;
      if (tga.LoadFile(file, false) != TGAPicture::kLoaded) state.SkipWithError("the file did not load");
      benchmark::DoNotOptimize(tga.Data());
    }
    memory.Stop();
  }
  memory.Report(state);
  state.SetBytesProcessed(state.iterations() * file.Length());
}

// The file made the picture of a PDF image.
void BM_PDFPictureImageLoadTGA(benchmark::State& state) {
  const fw::FolderItem& file = FileOf(state);
  PeakMemory memory;
  for (auto _ : state) {
    memory.Start();
    {
      PDFPictureImage image(nullptr, 0, 0, 0, 0);
      if (image.LoadTGA(file) != TGAPicture::kLoaded) state.SkipWithError("the file did not load");
      benchmark::DoNotOptimize(image.Image);
    }
    memory.Stop();
  }
  memory.Report(state);
  state.SetBytesProcessed(state.iterations() * file.Length());
}

// The picture and the image stream a write takes of it, both held at once as in the write.
void BM_PDFPictureImageTGAWithStream(benchmark::State& state) {
  const fw::FolderItem& file = FileOf(state);
  PeakMemory memory;
  for (auto _ : state) {
    memory.Start();
    {
      StreamedImage image;
      if (image.LoadTGA(file) != TGAPicture::kLoaded) state.SkipWithError("the file did not load");
      const std::string stream = image.Stream();
      benchmark::DoNotOptimize(stream.data());
    }
    memory.Stop();
  }
  memory.Report(state);
  state.SetBytesProcessed(state.iterations() * file.Length());
}

void BM_ImageMagickTGAToPPM(benchmark::State& state) {
  const fw::FolderItem& file = FileOf(state);
  const std::string ppm = (Files().folder / "converted.ppm").string();
  for (auto _ : state) {
    if (!benchsupport::RunComparedProgram(state, "convert", {file.NativePath(), ppm}, "imagemagick")) break;
  }
  state.SetBytesProcessed(state.iterations() * file.Length());
}

// The least any reader of the file does: its bytes read once into memory.
void BM_PlainRead(benchmark::State& state) {
  const fw::FolderItem& file = FileOf(state);
  PeakMemory memory;
  for (auto _ : state) {
    memory.Start();
    {
      auto stream = file.OpenAsBinaryFile(false);
      const std::string bytes = stream->Read(stream->Length());
      if (static_cast<int64_t>(bytes.size()) != file.Length()) state.SkipWithError("the file was not read whole");
      benchmark::DoNotOptimize(bytes.data());
    }
    memory.Stop();
  }
  memory.Report(state);
  state.SetBytesProcessed(state.iterations() * file.Length());
}

BENCHMARK(BM_TGAPictureLoadFile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PDFPictureImageLoadTGA)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PDFPictureImageTGAWithStream)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ImageMagickTGAToPPM)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_PlainRead)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
