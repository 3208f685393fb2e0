#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QImage>
#include <QImageWriter>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <functional>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/support/PhotoLikePictures.h"
#include "bench/support/ProcessTreeMemory.h"
#include "framework/core/FolderItem.h"
#include "framework/media/EncodedPictures.h"
#include "framework/media/TrickPictures.h"
#include "framework/gui/Timer.h"
#include "framework/gui/Window.h"
#include "gui_support/FakeDesktop.h"
#include "page/Window1.h"
#include "support/TemporaryDirectory.h"

// The peak memory of the main window's load of a dropped folder of 16 PNGs of 5600 x 5600
// (31 million pixels, 125 MB each decoded, a few hundred KB each on disk), with its pool of
// picture threads at 1, 8 and 32, beside vipsthumbnail making 500 x 500 thumbnails of the
// same files with its own threads; and of a folder of 8 uncompressed TIFFs of 9000 x 7000
// (63 million pixels, 189 MB files, whose bytes weigh as much as their decode), with 1 and
// 8 threads. Every case runs in a process of its own, started for it. The program decodes
// in picture helper processes of its own, its children, so two figures are given in MB:
// peak_MB, the kernel's count of the most the process held (the waited child's maximum
// resident set, as VmHWM; a helper's where that was higher), and with_helpers_MB, the most
// the process and its helpers held together, their proportional set sizes (Pss) summed as
// sampled every few milliseconds; and the most helpers that ran at once.
//
// Then a dropped folder of files whose headers lie about their size or whose decode
// would take far longer than a photo's, with three camera photos among them, loaded with
// 8 picture threads: the peaks, the time of the whole load and how many pictures were
// stored (the photos alone should be), for the whole folder and for each file on its own.
// The same for a folder of files with honest headers of at most a million pixels whose
// decoder libraries take hundreds of MB to gigabytes each (TIFFs of many samples a pixel,
// lossless WebPs of many groups, JPEGs of many comments, PNGs of text inflating to
// gigabytes): 43 files beside three photos, and each kind alone. Qt's reader is handed a
// PNG without its texts, so the three PNGs are stored too, as the small pictures they hold.
namespace {

constexpr int32_t kPictures = 16;
constexpr int kSide = 5600;
constexpr int32_t kTIFFs = 8;
constexpr int kTIFFWidth = 9000;
constexpr int kTIFFHeight = 7000;
constexpr const char* kChildOption = "--window-load-child";
constexpr const char* kMakeOption = "--make-pictures";
constexpr const char* kTrickChildOption = "--trick-load-child";
constexpr const char* kMakeTricksOption = "--make-tricks";
constexpr const char* kMakeHostileOption = "--make-hostile";
constexpr const char* kMakeTIFFsOption = "--make-tiffs";

// Flat bands, so the files stay small while the decoded pictures are full size.
void MakePictures(const std::filesystem::path& folder) {
  QImage image(kSide, kSide, QImage::Format_RGB32);
  for (int y = 0; y < kSide; ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    std::fill_n(line, kSide, qRgb(40 + y / 50 % 200, 120, 200 - y / 70 % 150));
  }
  const auto first = folder / "PIC_00.png";
  QImageWriter writer(QString::fromStdString(first.string()), "png");
  if (!writer.write(image)) throw std::runtime_error("picture not written");
  for (int32_t i = 1; i < kPictures; ++i)
    std::filesystem::copy_file(first, folder / ("PIC_" + std::to_string(10 + i) + ".png"));
}

// One file written, the others links to it: the load reads each as a file of its own,
// and the disk holds one.
void MakeTIFFs(const std::filesystem::path& folder) {
  QImage image(kTIFFWidth, kTIFFHeight, QImage::Format_RGB888);
  for (int y = 0; y < kTIFFHeight; ++y) {
    uchar* line = image.scanLine(y);
    for (int x = 0; x < kTIFFWidth; ++x) {
      line[3 * x] = static_cast<uchar>(x / 40);
      line[3 * x + 1] = static_cast<uchar>(y / 30);
      line[3 * x + 2] = 120;
    }
  }
  const auto first = folder / "SCAN_00.tif";
  QImageWriter writer(QString::fromStdString(first.string()), "tiff");
  writer.setCompression(0);
  if (!writer.write(image)) throw std::runtime_error("picture not written");
  for (int32_t i = 1; i < kTIFFs; ++i)
    std::filesystem::create_hard_link(first, folder / ("SCAN_" + std::to_string(10 + i) + ".tif"));
}

double PeakOfRun(const std::string& program, const std::vector<std::string>& arguments);

// Made by a process of their own: a spawned child starts from this process's peak (the
// kernel carries the high-water mark across the exec), so this one must never hold a
// 5600 x 5600 picture itself, or every figure below it would read as that picture.
const testsupport::TemporaryDirectory& Pictures() {
  static const testsupport::TemporaryDirectory folder;
  static const bool made = PeakOfRun("/proc/self/exe", {kMakeOption, folder.Path().string()}) >= 0;
  if (!made) throw std::runtime_error("pictures not made");
  return folder;
}

const testsupport::TemporaryDirectory& TIFFs() {
  static const testsupport::TemporaryDirectory folder;
  static const bool made = PeakOfRun("/proc/self/exe", {kMakeTIFFsOption, folder.Path().string()}) >= 0;
  if (!made) throw std::runtime_error("pictures not made");
  return folder;
}

std::vector<std::string> PicturePaths() {
  std::vector<std::string> paths;
  for (const auto& entry : std::filesystem::directory_iterator(Pictures().Path()))
    paths.push_back(entry.path().string());
  std::sort(paths.begin(), paths.end());
  return paths;
}

// What a run of a program took: the kernel's peak resident set of the program (its high-water
// mark, or a helper's where that was higher: the waited child's maximum resident set), the
// most the program and its helpers held together (PeakMemoryOfTree), both in MB, the most
// helpers at once and the exit code. A run that did not end by itself has -1 for its peak
// and its exit code.
struct Run {
  double peak = -1;
  double peakWithHelpers = -1;
  int32_t helpers = 0;
  int exitCode = -1;
};

Run RunMeasured(const std::string& program, const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t child = 0;
  if (posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return {};
  benchsupport::PeakMemoryOfTree tree(child);
  // Ended but not yet reaped: its id cannot stand for another process while the sampler
  // stops.
  siginfo_t ended{};
  while (waitid(P_PID, static_cast<id_t>(child), &ended, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
  }
  tree.Stop();
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status)) return {};
  return {.peak = static_cast<double>(usage.ru_maxrss) * 1024 / 1e6,  // ru_maxrss is in KiB
          .peakWithHelpers = static_cast<double>(tree.Peak()) / 1e6,
          .helpers = tree.MostBelow(),
          .exitCode = WEXITSTATUS(status)};
}

// Runs the program and answers its peak resident memory in MB, or -1 when it failed.
double PeakOfRun(const std::string& program, const std::vector<std::string>& arguments) {
  const Run run = RunMeasured(program, arguments);
  return run.exitCode == 0 ? run.peak : -1;
}

// peak_MB: the program's own high-water mark, as the kernel counts it; with_helpers_MB: the
// program and its picture helpers together (their Pss summed); helpers: the most at once.
void ReportRun(benchmark::State& state, const Run& run, const char* what) {
  if (run.exitCode != 0) {
    state.SkipWithError(what);
    return;
  }
  state.counters["peak_MB"] = run.peak;
  state.counters["with_helpers_MB"] = run.peakWithHelpers;
  state.counters["helpers"] = run.helpers;
}

// The peak of the window's load of the folder of `pictures` pictures, with the benchmark's
// number of threads.
void WindowLoadPeak(benchmark::State& state, const std::filesystem::path& folder, int32_t pictures) {
  const std::string threads = std::to_string(state.range(0));
  Run run;
  for (auto _ : state)
    run = RunMeasured("/proc/self/exe", {kChildOption, folder.string(), threads, std::to_string(pictures)});
  ReportRun(state, run, "the window's load failed");
  state.SetLabel(threads + " threads");
}

void BM_WindowLoadPeak(benchmark::State& state) { WindowLoadPeak(state, Pictures().Path(), kPictures); }

void BM_WindowLoadPeakOfLargeTIFFs(benchmark::State& state) { WindowLoadPeak(state, TIFFs().Path(), kTIFFs); }

// vipsthumbnail with its own threads, writing binary PPM as the store does.
void BM_VipsthumbnailPeak(benchmark::State& state) {
  testsupport::TemporaryDirectory out;
  std::vector<std::string> arguments = {"-s", "500x500", "-o", (out.Path() / "%s.ppm").string()};
  const std::vector<std::string> paths = PicturePaths();
  arguments.insert(arguments.end(), paths.begin(), paths.end());
  Run run;
  for (auto _ : state) run = RunMeasured("vipsthumbnail", arguments);
  ReportRun(state, run, "vipsthumbnail failed (apt-get install libvips-tools)");
}

// The main window on the tests' fake desktop loads the dropped folder with the given number
// of picture threads; answers how many pictures it stored.
int32_t StoredByWindowLoad(const std::filesystem::path& dropped, int32_t threads) {
  testsupport::TemporaryDirectory root;
  testsupport::FakeDesktopScope desktop(root.Path());
  desktop->resourceFolder = std::filesystem::path(BILDSEITE_SOURCE_DIR) / "resources";
  Window1& window = Window1::instance();
  window.Timer1().Mode(fw::Timer::kModeOff);
  window.UseWorkers(threads);
  window.f = std::make_shared<fw::FolderItem>(dropped);
  window.laden();
  const int32_t stored = window.z;
  fw::Window::CloseAll();
  return stored;
}

// The child: it succeeds when every picture (`pictures`) was stored.
int WindowLoad(const std::filesystem::path& dropped, int32_t threads, int32_t pictures) {
  return StoredByWindowLoad(dropped, threads) == pictures ? 0 : 1;
}

struct TrickFile {
  const char* name;
  std::function<std::string()> bytes;
  // The folder holds this many of the file, each under a name of its own.
  int32_t copies = 1;
};

// The files the folder of tricks holds besides its photos: headers that lie about the size
// or promise a decode far longer than a photo's.
const std::vector<TrickFile>& TrickFiles() {
  using namespace trickpictures;
  static const std::vector<TrickFile> files = {
      {"hidden-frame.jpg",
       [] { return WithHiddenFrame(JPEG({.components = 3, .progressive = true}), 16384, 16384); }},
      {"hidden-frame-cmyk.jpg",
       [] { return WithHiddenFrame(JPEG({.components = 4, .progressive = true}), 16384, 16384); }},
      {"sides-twice.tif", [] { return TIFFWithSidesTwice(16384, 16); }},
      {"carriage-return.pbm", [] { return PBMWithCarriageReturnComment(16384, 16384); }},
      {"thousand-scans.jpg",
       [] { return WithScans(JPEG({.width = 8192, .height = 8192, .components = 1, .progressive = true, .flat = true}),
                             1000); }},
      {"float.tif", [] { return FloatTIFF(8192, 8192); }},
  };
  return files;
}

// libpng's limit on one inflated text, 8 000 000 bytes, less room for the keyword.
constexpr int64_t kLargestPNGText = 7'990'000;

// The files the hostile folder holds besides its photos: honest headers of at most a
// million pixels, whose decoder library takes far more than the file: hundreds of MB to
// gigabytes each.
const std::vector<TrickFile>& HostileFiles() {
  using namespace trickpictures;
  static const std::vector<TrickFile> files = {
      {"many-samples.tif", [] { return TIFFWithManySamples(1024, 1024, 200); }, 16},
      {"most-samples.tif", [] { return TIFFWithManySamples(1024, 1024, 2500); }},
      {"many-groups.webp", [] { return WebPWithManyGroups(1024, 1024, 65536); }, 16},
      {"comments.jpg",
       [] {
         const auto photo = benchsupport::CameraPhoto(11, 1024, 768);
         return JPEGWithComments(encodedpictures::Encoded(photo->Image(), "jpeg", 90), int64_t{30} << 20);
       },
       4},
      {"text-1600MB.png", [] { return PNGWithInflatingText(200, kLargestPNGText, PNGText::zTXt); }},
      {"text-2400MB.png", [] { return PNGWithInflatingText(300, kLargestPNGText, PNGText::iTXt); }},
      {"text-3200MB.png", [] { return PNGWithInflatingText(400, kLargestPNGText, PNGText::zTXt); }},
  };
  return files;
}

constexpr int32_t kTrickPhotos = 3;

std::string CopyName(const TrickFile& file, int32_t copy) {
  if (file.copies == 1) return file.name;
  return std::to_string(copy + 1) + "-" + file.name;
}

// Every file of the table (with its copies) in a folder of its own (file-<index>) and all
// of them with the photos in the folder "all".
void MakeFolders(const std::filesystem::path& root, const std::vector<TrickFile>& files) {
  const auto all = root / "all";
  std::filesystem::create_directories(all);
  for (size_t i = 0; i < files.size(); ++i) {
    const auto alone = root / ("file-" + std::to_string(i));
    std::filesystem::create_directories(alone);
    const std::string bytes = files[i].bytes();
    for (int32_t copy = 0; copy < files[i].copies; ++copy) {
      encodedpictures::WriteFile(alone / CopyName(files[i], copy), bytes);
      std::filesystem::copy_file(alone / CopyName(files[i], copy), all / CopyName(files[i], copy));
    }
  }
  for (int32_t i = 0; i < kTrickPhotos; ++i) {
    const auto photo = all / ("IMG_" + std::to_string(2000 + i) + ".jpg");
    if (!benchsupport::CameraPhoto(static_cast<uint32_t>(i) + 7, 4000, 3000)->SaveAsJPEG(fw::FolderItem(photo)))
      throw std::runtime_error("photo not written");
  }
}

const testsupport::TemporaryDirectory& Tricks() {
  static const testsupport::TemporaryDirectory folder;
  static const bool made = PeakOfRun("/proc/self/exe", {kMakeTricksOption, folder.Path().string()}) >= 0;
  if (!made) throw std::runtime_error("trick files not made");
  return folder;
}

const testsupport::TemporaryDirectory& Hostile() {
  static const testsupport::TemporaryDirectory folder;
  static const bool made = PeakOfRun("/proc/self/exe", {kMakeHostileOption, folder.Path().string()}) >= 0;
  if (!made) throw std::runtime_error("hostile files not made");
  return folder;
}

// Argument 0: the whole folder; 1 and on: one file of the table alone (with its copies).
void FolderLoad(benchmark::State& state, const std::filesystem::path& root, const std::vector<TrickFile>& files) {
  const int64_t which = state.range(0);
  const auto folder = which == 0 ? root / "all" : root / ("file-" + std::to_string(which - 1));
  Run run;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) run = RunMeasured("/proc/self/exe", {kTrickChildOption, folder.string(), "8"});
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (run.peak < 0) {
    state.SkipWithError("the window's load did not end by itself");
    return;
  }
  state.counters["peak_MB"] = run.peak;
  state.counters["with_helpers_MB"] = run.peakWithHelpers;
  state.counters["helpers"] = run.helpers;
  state.counters["load_s"] = seconds;
  state.counters["stored"] = run.exitCode;
  if (which == 0) {
    state.SetLabel("all, 3 photos");
    return;
  }
  const TrickFile& file = files[static_cast<size_t>(which - 1)];
  state.SetLabel(file.copies == 1 ? file.name : std::to_string(file.copies) + " x " + file.name);
}

void BM_TrickFolderLoad(benchmark::State& state) { FolderLoad(state, Tricks().Path(), TrickFiles()); }

void BM_HostileFolderLoad(benchmark::State& state) { FolderLoad(state, Hostile().Path(), HostileFiles()); }

// The child of the trick folders: its exit code is the number of pictures stored.
int TrickLoad(const std::filesystem::path& dropped, int32_t threads) {
  return StoredByWindowLoad(dropped, threads);
}

BENCHMARK(BM_TrickFolderLoad)
    ->ArgName("file")
    ->DenseRange(0, 6)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK(BM_HostileFolderLoad)
    ->ArgName("file")
    ->DenseRange(0, 7)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK(BM_WindowLoadPeak)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(8)
    ->Arg(32)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK(BM_WindowLoadPeakOfLargeTIFFs)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK(BM_VipsthumbnailPeak)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

// The main window needs Qt's application; it runs without a display.
int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  if (argc == 5 && std::strcmp(argv[1], kChildOption) == 0)
    return WindowLoad(argv[2], static_cast<int32_t>(std::atoi(argv[3])),
                      static_cast<int32_t>(std::atoi(argv[4])));
  if (argc == 4 && std::strcmp(argv[1], kTrickChildOption) == 0)
    return TrickLoad(argv[2], static_cast<int32_t>(std::atoi(argv[3])));
  if (argc == 3 && std::strcmp(argv[1], kMakeTricksOption) == 0) {
    MakeFolders(argv[2], TrickFiles());
    return 0;
  }
  if (argc == 3 && std::strcmp(argv[1], kMakeHostileOption) == 0) {
    MakeFolders(argv[2], HostileFiles());
    return 0;
  }
  if (argc == 3 && std::strcmp(argv[1], kMakeOption) == 0) {
    MakePictures(argv[2]);
    return 0;
  }
  if (argc == 3 && std::strcmp(argv[1], kMakeTIFFsOption) == 0) {
    MakeTIFFs(argv[2]);
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
