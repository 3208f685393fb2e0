#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QDropEvent>
#include <QImage>
#include <QImageWriter>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "MainWindowFixture.h"
#include "framework/gui/Application.h"
#include "framework/media/Picture.h"
#include "framework/media/PictureHelperService.h"
#include "framework/media/PictureHelpers.h"
#include "framework/media/TrickPictures.h"
#include "page/Window1.h"
#include "support/ProcStatus.h"
#include "support/TemporaryDirectory.h"

// Files that make a decoder library take far more memory or processor time than their size,
// dropped in folders beside honest photos: the helpers that decode them hold what they take
// to their limits, a helper that fails costs its file alone, and the window never waits on
// one.
namespace {

namespace fs = std::filesystem;
using fw::Color;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitizer = true;
#else
constexpr bool kSanitizer = false;
#endif
// What these files do is held by the helper's memory limit, which the sanitizers' builds
// leave wide open for their own memory: there the files would take gigabytes.
constexpr const char* kNoLimitUnderSanitizers =
    "the sanitizers' helpers decode without the memory limit these files meet";

// What the program and its helpers may hold together while one of these folders loads; the
// decoders took 1.2 to 2.6 GB for them in the program's own threads.
constexpr int64_t kMostMiBOfAFolder = 600;

const Color kFirstPhoto = Color::RGB(30, 160, 220);
const Color kLastPhoto = Color::RGB(220, 120, 40);

void writeFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

void writePhoto(const fs::path& path, Color colour) {
  ASSERT_TRUE(pagetest::solidPicture(1600, 1200, colour)->SaveAsJPEG(fw::FolderItem(path)));
}

// On a thread of its own, the sum of the proportional set sizes of this process and of the
// picture helpers running, at its largest, and the processor time each helper has used since
// the watch began, as last seen; an action may be handed every helper seen (to end one).
class HelperWatch {
public:
  using Action = std::function<void(int pid, int64_t ticks)>;

  explicit HelperWatch(Action action = {})
      : mAction(std::move(action)), mThread([this](std::stop_token stop) {
          while (!stop.stop_requested()) {
            sample();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
          }
        }) {}

  // Ends the watch: the peak in MiB.
  int64_t PeakMiB() {
    stop();
    return mPeakKiB / 1024;
  }
  // The helpers seen and the processor ticks each had used when last seen.
  std::map<int, int64_t> Helpers() {
    stop();
    return mTicks;
  }

private:
  void stop() {
    if (!mThread.joinable()) return;
    mThread.request_stop();
    mThread.join();
    sample();
  }

  void sample() {
    int64_t kib = testsupport::ProportionalKiB(::getpid());
    for (int pid : fw::PictureHelpers::RunningIds()) {
      const int64_t helper = testsupport::ProportionalKiB(pid);
      if (helper > 0) kib += helper;
      const auto process = testsupport::StatOf(pid);
      if (!process) continue;
      const int64_t total = process->ticks;
      // Counted from the watch's start: a helper may have served earlier files.
      const int64_t ticks = total - mStartTicks.try_emplace(pid, total).first->second;
      mTicks[pid] = ticks;
      if (mAction) mAction(pid, ticks);
    }
    mPeakKiB = std::max(mPeakKiB, kib);
  }

  Action mAction;
  int64_t mPeakKiB = 0;
  std::map<int, int64_t> mStartTicks;
  std::map<int, int64_t> mTicks;
  std::jthread mThread;
};

// Files of a folder by name, with their bytes.
using Files = std::vector<std::pair<std::string, std::string>>;

class HostilePicturesTest : public pagetest::MainWindowFixture {
protected:
  HostilePicturesTest() { window.Timer1().Mode(fw::Timer::kModeOff); }

  // A real drop of the item on the window (its entry starts the helpers ahead) and the load
  // it starts, to its end.
  void drop(const fs::path& item) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(item.string()))});
    QDragEnterEvent enter(QPoint(200, 300), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.Widget(), &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent event(QPointF(200, 300), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.Widget(), &event);
    ASSERT_TRUE(event.isAccepted());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
  }

  // A folder of the first photo, the files in name order, then the last photo.
  fs::path folderWith(const std::string& name, const Files& files) {
    const fs::path folder = source.Path() / name;
    fs::create_directories(folder);
    writePhoto(folder / "a-photo.jpg", kFirstPhoto);
    for (const auto& [file, bytes] : files) writeFile(folder / file, bytes);
    writePhoto(folder / "z-photo.jpg", kLastPhoto);
    return folder;
  }


  // The two photos, first and last, with `between` pictures stored from the files between.
  void expectPhotosAround(int32_t between) {
    ASSERT_EQ(window.z, 2 + between);
    expectStored(0, kFirstPhoto);
    expectStored(1 + between, kLastPhoto);
  }

  fw::Application application;  // the load's event pump runs only with one
  Window1& window = Window1::instance();
  testsupport::TemporaryDirectory source;
};

// `copies` files of the bytes, named after `name` in their order.
void add(Files& files, const std::string& name, int32_t copies, const std::string& bytes) {
  for (int32_t i = 0; i < copies; ++i) files.emplace_back(name + "-" + std::to_string(100 + i), bytes);
}

struct HostileCase {
  const char* name;
  Files (*files)();
  // How many of the files a helper gives a picture for within its limits.
  int32_t stored;
};

void PrintTo(const HostileCase& c, std::ostream* out) { *out << c.name; }

class HostileFolder : public HostilePicturesTest, public testing::WithParamInterface<HostileCase> {};

TEST_P(HostileFolder, StoresThePhotosInOrderWithinTheMemoryBoundWhateverTheDecodersAskFor) {
  if (kSanitizer) GTEST_SKIP() << kNoLimitUnderSanitizers;
  const HostileCase& c = GetParam();
  const fs::path folder = folderWith(c.name, c.files());
  window.UseWorkers(8);
  HelperWatch watch;
  drop(folder);
  const int64_t peak = watch.PeakMiB();
  RecordProperty("PeakMiB", std::to_string(peak));
  std::cout << "[ peak     ] " << c.name << ": " << peak << " MiB, program and helpers\n";
  EXPECT_FALSE(window.Loading());
  expectPhotosAround(c.stored);
  EXPECT_LT(peak, kMostMiBOfAFolder);
}

using namespace trickpictures;

// libtiff's RGBA read allocates and clears a strip of width x height x samples (200 MB from
// 560 bytes) before it finds the data short.
std::string tiffWithManySamples(uint32_t samples) { return TIFFWithManySamples(1024, 1024, samples); }
// libwebp builds tables for every group before the first pixel: some 800 MB.
std::string webpWithManyGroups() { return WebPWithManyGroups(1024, 1024, 65536); }
// libjpeg keeps every comment, and Qt copies them into its texts: some 6 times the file.
std::string jpegWithComments(int64_t bytes) { return JPEGWithComments(JPEG({.width = 64, .height = 48}), bytes); }
// Texts of a 16 x 16 picture, 8 MB each once inflated, which Qt's header read had libpng
// inflate; Qt's reader is handed the picture without them.
std::string pngWithTexts(int chunks) { return PNGWithInflatingText(chunks, 7'990'000, PNGText::zTXt); }

INSTANTIATE_TEST_SUITE_P(
    Files, HostileFolder,
    testing::Values(
        HostileCase{"TIFFsWith200SamplesAPixel",
                    [] { Files f; add(f, "m", 16, tiffWithManySamples(200)); return f; }, 0},
        HostileCase{"TIFFWith2500SamplesAPixel",
                    [] { Files f; add(f, "m", 1, tiffWithManySamples(2500)); return f; }, 0},
        HostileCase{"WebPsWith65536Groups", [] { Files f; add(f, "m", 8, webpWithManyGroups()); return f; }, 0},
        HostileCase{"JPEGsWith30MBOfComments",
                    [] { Files f; add(f, "m", 4, jpegWithComments(30 << 20)); return f; }, 0},
        // Within the helper's fixed share: a photo with a long caption is no attack.
        HostileCase{"JPEGsWith2MBOfComments", [] { Files f; add(f, "m", 4, jpegWithComments(2 << 20)); return f; }, 4},
        HostileCase{"PNGsWith12TextsOf8MB", [] { Files f; add(f, "m", 3, pngWithTexts(12)); return f; }, 3},
        HostileCase{"AllOfThem",
                    [] {
                      Files f;
                      add(f, "b", 16, tiffWithManySamples(200));
                      add(f, "c", 1, tiffWithManySamples(2500));
                      add(f, "d", 16, webpWithManyGroups());
                      add(f, "e", 4, jpegWithComments(30 << 20));
                      for (int chunks : {200, 300, 400}) add(f, "f" + std::to_string(chunks), 1, pngWithTexts(chunks));
                      return f;
                    },
                    3}),
    [](const testing::TestParamInfo<HostileCase>& info) { return std::string(info.param.name); });

// After the last row libpng inflates what is left of the image data, 8 GB of zeros: many
// seconds of processor time in 8 MB.
std::string slowPNG() { return PNGWithEndlessImageData(int64_t{8} << 30); }

// A helper at work on the slow file is ended, by its processor time limit or by a kill from
// outside, as a crash would end it.
class HelperEndedMidDecode : public HostilePicturesTest, public testing::WithParamInterface<bool> {};

TEST_P(HelperEndedMidDecode, SkipsItsFileStoresTheNextAndANewHelperServesTheNextLoad) {
  if (kSanitizer) GTEST_SKIP() << kNoLimitUnderSanitizers;
  const bool killed = GetParam();
  const fs::path folder = folderWith("slow", {{"m-slow.png", slowPNG()}});
  window.UseWorkers(1);
  // Well past a helper's start, which loads and tries every decoder.
  const int64_t working = 2 * ::sysconf(_SC_CLK_TCK);
  std::set<int> ended;
  HelperWatch watch([&](int pid, int64_t ticks) {
    if (killed && ticks >= working && ended.insert(pid).second) ::kill(pid, SIGKILL);
  });
  drop(folder);
  expectPhotosAround(0);
  std::vector<std::pair<int, int64_t>> busy;
  for (const auto& [pid, ticks] : watch.Helpers())
    if (ticks >= working) busy.emplace_back(pid, ticks);
  ASSERT_EQ(busy.size(), 1u) << "one helper worked on the slow file";
  const auto running = fw::PictureHelpers::RunningIds();
  EXPECT_EQ(std::count(running.begin(), running.end(), busy[0].first), 0);
  if (killed)
    EXPECT_EQ(ended, std::set<int>{busy[0].first});
  else  // Its limit, set when the file came (rounded up to a second), held it.
    EXPECT_LE(busy[0].second, (fw::PictureHelperService::kProcessorSeconds + 3) * ::sysconf(_SC_CLK_TCK));

  const fs::path next = source.Path() / "next";
  fs::create_directories(next);
  writePhoto(next / "photo.jpg", kFirstPhoto);
  drop(next);
  ASSERT_EQ(window.z, 3);
  expectStored(2, kFirstPhoto);
}

INSTANTIATE_TEST_SUITE_P(Helper, HelperEndedMidDecode, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? "KilledFromOutside" : "PastItsProcessorTime";
                         });

// A picture of 36 million pixels of one colour: a small file that takes its decoder a while.
void writeLargePNG(const fs::path& path, Color colour) {
  QImage image(6000, 6000, QImage::Format_RGB32);
  image.fill(qRgb(colour.Red, colour.Green, colour.Blue));
  ASSERT_TRUE(QImageWriter(QString::fromStdString(path.string()), "png").write(image));
}

TEST_F(HostilePicturesTest, ASingleDroppedFileIsDecodedWhileTheWindowServesItsEvents) {
  const fs::path file = source.Path() / "large.png";
  writeLargePNG(file, kFirstPhoto);
  // Served by the load's wait for the helper, which the window's own decode would have
  // held until after the load. A helper's start may take longer than a timer's first turn:
  // the timer comes again on every turn of the loop, and one turn served with the file not
  // yet stored and a helper running is what counts. The drop returns with the load, so its
  // own bound ends the wait.
  bool servedDuringTheDecode = false;
  QTimer everyTurn;
  QObject::connect(&everyTurn, &QTimer::timeout, [&] {
    if (window.Loading() && window.z == 0 && !fw::PictureHelpers::RunningIds().empty())
      servedDuringTheDecode = true;
  });
  everyTurn.start(0);
  drop(file);
  everyTurn.stop();
  EXPECT_TRUE(servedDuringTheDecode);
  ASSERT_EQ(window.z, 1);
  expectStored(0, kFirstPhoto);
}

}  // namespace
