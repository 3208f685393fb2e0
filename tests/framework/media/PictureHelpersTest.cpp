#include <gtest/gtest.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <future>
#include <map>
#include <random>
#include <sstream>
#include <thread>
#include <utility>
#include <functional>
#include <sstream>
#include <string>

#include "framework/core/FolderItem.h"
#include "framework/core/ProcessLimits.h"
#include "framework/core/WorkerPool.h"
#include "framework/media/EncodedPictures.h"
#include "framework/media/Picture.h"
#include "framework/media/PictureFit.h"
#include "framework/media/PictureHelperService.h"
#include "framework/media/PictureHelperDecode.h"
#include "framework/media/PictureHelperPool.h"
#include "framework/media/PictureHelpers.h"
#include "framework/media/TrickPictures.h"
#include "support/Eventually.h"
#include "support/ProcStatus.h"
#include "support/TemporaryDirectory.h"

namespace {

using fw::FolderItem;
using fw::Picture;

constexpr int32_t kSide = 500;

struct FormatCase {
  const char* name;
  std::function<std::string()> bytes;
};

void PrintTo(const FormatCase& c, std::ostream* out) { *out << c.name; }

class PictureHelpersFormats : public testing::TestWithParam<FormatCase> {
protected:
  testsupport::TemporaryDirectory folder;
};

// What a helper hands back is what the program's own decode of the file, fitted as the
// store fits it, would have been, pixel for pixel: nothing is lost on the way, and the
// limits a helper decodes under leave honest pictures of every format alone.
TEST_P(PictureHelpersFormats, ComeBackAsTheProgramsOwnDecodeWouldFitThem) {
  const auto path = folder / "picture";
  encodedpictures::WriteFile(path, GetParam().bytes());
  const auto own = fw::PictureFit::Shrinking(Picture::OpenToFit(FolderItem(path), kSide, kSide), kSide, kSide);
  ASSERT_NE(own, nullptr);
  const auto helped = fw::PictureHelpers::OpenToFit(FolderItem(path), kSide).Fitted;
  ASSERT_NE(helped, nullptr);
  ASSERT_EQ(helped->Image().size(), own->Image().size());
  const QImage expected = own->Image().convertToFormat(QImage::Format_RGB32);
  const QImage got = helped->Image().convertToFormat(QImage::Format_RGB32);
  for (int y = 0; y < got.height(); ++y)
    for (int x = 0; x < got.width(); ++x)
      ASSERT_EQ(got.pixel(x, y), expected.pixel(x, y)) << x << ", " << y;
}

INSTANTIATE_TEST_SUITE_P(
    Formats, PictureHelpersFormats,
    testing::Values(
        FormatCase{"Photo",
                   [] { return trickpictures::JPEG({.width = 4000, .height = 3000,
                                                    .horizontalSampling = 2, .verticalSampling = 2}); }},
        FormatCase{"ProgressiveJPEG",
                   [] { return trickpictures::JPEG({.width = 3000, .height = 2000, .progressive = true}); }},
        FormatCase{"PNGWithAlpha",
                   [] { return encodedpictures::Encoded(encodedpictures::Patterned(2400, 1800, QImage::Format_ARGB32),
                                                        "png"); }},
        FormatCase{"PNGOf16Bits",
                   [] { return encodedpictures::Encoded(encodedpictures::Patterned(2000, 1500, QImage::Format_RGBA64),
                                                        "png"); }},
        FormatCase{"SmallPNG",
                   [] { return encodedpictures::Encoded(encodedpictures::Patterned(300, 200, QImage::Format_RGB32),
                                                        "png"); }},
        FormatCase{"GIF", [] { return trickpictures::GIF(900, 700); }},
        FormatCase{"BMP",
                   [] { return encodedpictures::Encoded(encodedpictures::Patterned(1600, 1200, QImage::Format_RGB32),
                                                        "bmp"); }},
        FormatCase{"TIFF",
                   [] { return encodedpictures::Encoded(encodedpictures::Patterned(2400, 1800, QImage::Format_RGB32),
                                                        "tiff"); }},
        FormatCase{"FloatTIFF", [] { return trickpictures::FloatTIFF(1200, 900); }},
        FormatCase{"LossyWebP",
                   [] { return encodedpictures::Encoded(encodedpictures::Patterned(1600, 1200, QImage::Format_RGB32),
                                                        "webp", 80); }},
        FormatCase{"LosslessWebP",
                   [] { return encodedpictures::Encoded(encodedpictures::Patterned(1600, 1200, QImage::Format_ARGB32),
                                                        "webp", 100); }},
        FormatCase{"PGM",
                   [] {
                     return encodedpictures::Encoded(encodedpictures::Patterned(1200, 900, QImage::Format_Grayscale8),
                                                     "pgm");
                   }},
        FormatCase{"StorePPM",
                   [] { return encodedpictures::Encoded(encodedpictures::Patterned(500, 375, QImage::Format_RGB32),
                                                        "ppm"); }}),
    [](const testing::TestParamInfo<FormatCase>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// Random pixels, which no encoder makes much smaller than they are.
QImage noise(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  std::mt19937 random(20240607);
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < width; ++x) row[x] = 0xFF000000u | (random() & 0xFFFFFFu);
  }
  return image;
}

std::string progressiveJPEG(const QImage& image) {
  QByteArray bytes;
  QBuffer out(&bytes);
  out.open(QIODevice::WriteOnly);
  QImageWriter writer(&out, "jpeg");
  writer.setQuality(100);
  writer.setProgressiveScanWrite(true);
  EXPECT_TRUE(writer.write(image));
  return bytes.toStdString();
}

bool onATmpfs(const std::filesystem::path& folder) {
  struct statfs system {};
  return ::statfs(folder.c_str(), &system) == 0 && system.f_type == TMPFS_MAGIC;
}

class PictureHelpersLargeFiles : public testing::TestWithParam<FormatCase> {};

// A helper maps the file it is handed, and the pages of a file on a tmpfs (/dev/shm, /tmp
// on many systems, the runtime folder that holds the store) show as the helper's shared
// memory: a large picture is decoded there as it is from any other file system.
TEST_P(PictureHelpersLargeFiles, AreDecodedTheSameOnATmpfsAsInTheBuildFolder) {
  if (!onATmpfs("/dev/shm")) GTEST_SKIP() << "/dev/shm is no tmpfs here";
  const std::string bytes = GetParam().bytes();
  ASSERT_GT(bytes.size(), size_t{8} << 20);
  const testsupport::TemporaryDirectory shared("/dev/shm");
  const testsupport::TemporaryDirectory built(std::filesystem::read_symlink("/proc/self/exe").parent_path());
  encodedpictures::WriteFile(shared / "picture", bytes);
  encodedpictures::WriteFile(built / "picture", bytes);
  ASSERT_EQ(std::filesystem::file_size(shared / "picture"), bytes.size()) << "/dev/shm has no room for the picture";

  const auto fromTheBuildFolder = fw::PictureHelpers::OpenToFit(FolderItem(built / "picture"), kSide).Fitted;
  ASSERT_NE(fromTheBuildFolder, nullptr);
  EXPECT_EQ(fromTheBuildFolder->Width(), kSide);
  // Timed with a helper running, as the two decodes in turn.
  const auto decodeTime = [](const std::filesystem::path& file) {
    const auto start = std::chrono::steady_clock::now();
    const auto picture = fw::PictureHelpers::OpenToFit(FolderItem(file), kSide).Fitted;
    const auto took = std::chrono::steady_clock::now() - start;
    return std::pair{picture, std::chrono::duration_cast<std::chrono::milliseconds>(took).count()};
  };
  const auto [fromTheTmpfs, tmpfsTime] = decodeTime(shared / "picture");
  const auto [again, buildFolderTime] = decodeTime(built / "picture");
  std::printf("[ figures  ] %zu bytes decoded in %lld ms from /dev/shm, %lld ms from the build folder\n", bytes.size(),
              static_cast<long long>(tmpfsTime), static_cast<long long>(buildFolderTime));
  ASSERT_NE(fromTheTmpfs, nullptr);
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(fromTheTmpfs->Image() == fromTheBuildFolder->Image());
}

INSTANTIATE_TEST_SUITE_P(
    Formats, PictureHelpersLargeFiles,
    // Large enough that their decodes last for several of the watch's looks: a photo's size
    // in noise, progressive, and a PNG of 16 bits a sample stored as it is.
    testing::Values(FormatCase{"JPEG", [] { return progressiveJPEG(noise(3200, 2400)); }},
                    FormatCase{"PNG", [] {
                      return encodedpictures::Encoded(noise(3000, 2000).convertToFormat(QImage::Format_RGBA64), "png",
                                                      100);
                    }}),
    [](const testing::TestParamInfo<FormatCase>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// Qt's PNG reader took a PNG's texts into strings, each inflated by libpng to up to 8 MB,
// and kept those it had made when an allocation failed, so that the file gave no picture and
// its helper ended after it. The reader is no longer handed the texts: the file is the small
// picture it holds, and the same helper serves the next file.
TEST(PictureHelpersTest, APNGOfHugeTextsGivesItsPictureAndLeavesItsHelperToTheNextFile) {
  testsupport::TemporaryDirectory folder;
  const auto photo = folder / "photo.jpg";
  const auto texts = folder / "texts.png";
  encodedpictures::WriteFile(photo, trickpictures::JPEG({.width = 1600, .height = 1200}));
  // Two texts of 3 MB: more than the helper holds for a header read once Qt copies them.
  encodedpictures::WriteFile(texts, trickpictures::PNGWithInflatingText(2, 3'000'000, trickpictures::PNGText::zTXt));
  ASSERT_NE(fw::PictureHelpers::OpenToFit(FolderItem(photo), kSide).Fitted, nullptr);
  const auto before = fw::PictureHelpers::RunningIds();
  ASSERT_EQ(before.size(), 1u);

  const auto picture = fw::PictureHelpers::OpenToFit(FolderItem(texts), kSide).Fitted;
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->Width(), 16);
  EXPECT_NE(fw::PictureHelpers::OpenToFit(FolderItem(photo), kSide).Fitted, nullptr);
  EXPECT_EQ(fw::PictureHelpers::RunningIds(), before);
}

}  // namespace

namespace {

constexpr int kNicest = 19;

int niceOf(int process) {
  errno = 0;
  return getpriority(PRIO_PROCESS, static_cast<id_t>(process));
}

// The picture threads run below the window, and the helpers they start must run as they
// do, not below them once more: at the nicest value a helper gets next to no processor on a
// machine busy with anything else, and every load through it crawls.
TEST(PictureHelpersTest, AHelperStartedByAPictureThreadRunsAsNiceAsThePictureThreads) {
  testsupport::TemporaryDirectory folder;
  const auto file = folder.Path() / "small.png";
  QImage image(8, 6, QImage::Format_RGB32);
  image.fill(qRgb(10, 200, 30));
  encodedpictures::WriteFile(file, encodedpictures::Encoded(image, "png"));

  // Whether the picture thread's helper gave the picture, and the thread's own nice value.
  std::promise<std::pair<bool, int>> opened;
  auto answer = opened.get_future();
  {
    fw::WorkerPool pool(1);
    pool.Submit([&] {
      const bool picture = fw::PictureHelpers::OpenToFit(fw::FolderItem(file), 100).Fitted != nullptr;
      opened.set_value({picture, niceOf(static_cast<int>(gettid()))});
    });
    // A pool that goes drops the jobs it has not started.
    answer.wait();
  }
  const auto [picture, threadNice] = answer.get();
  ASSERT_TRUE(picture);
  const int pictureThreads = std::min(niceOf(static_cast<int>(getpid())) + fw::WorkerPool::kNicerBy, kNicest);
  ASSERT_EQ(threadNice, pictureThreads);
  const auto helpers = fw::PictureHelpers::RunningIds();
  ASSERT_FALSE(helpers.empty());
  for (int helper : helpers) EXPECT_EQ(niceOf(helper), pictureThreads) << "helper " << helper;
}

}  // namespace

namespace {

// Whether a process has ended with all its threads, and so closed its files: only its
// first thread is left, waiting to be reaped.
bool closedDown(int process) {
  const auto stat = testsupport::StatOf(process);
  if (!stat) return true;
  if (stat->state != 'Z') return false;
  const auto threads = testsupport::ThreadCount(process);
  return !threads || *threads <= 1;
}

// A helper ended while it rests (by the system, a person, a tool) costs no file its picture:
// the next file gets a helper that lives.
TEST(PictureHelpersTest, AHelperEndedWhileItRestsIsReplacedBeforeTheNextFile) {
  testsupport::TemporaryDirectory folder;
  const auto photo = folder / "photo.jpg";
  encodedpictures::WriteFile(photo, trickpictures::JPEG({.width = 800, .height = 600}));
  ASSERT_NE(fw::PictureHelpers::OpenToFit(FolderItem(photo), kSide).Fitted, nullptr);
  const auto resting = fw::PictureHelpers::RunningIds();
  ASSERT_FALSE(resting.empty());
  for (int helper : resting) {
    ASSERT_EQ(::kill(helper, SIGKILL), 0);
    ASSERT_TRUE(testsupport::Eventually([&] { return closedDown(helper); }));
  }

  EXPECT_NE(fw::PictureHelpers::OpenToFit(FolderItem(photo), kSide).Fitted, nullptr);
  const auto now = fw::PictureHelpers::RunningIds();
  for (int helper : resting) EXPECT_EQ(std::find(now.begin(), now.end(), helper), now.end());
}

// The real helper killed from outside right after each of its answers, before the program
// hands it the next file or while it does (as the system might when memory runs short): a
// file that reached no living helper goes to a new one, and every picture of the drop comes
// back in its place. A pool of the test's own, so that other tests' helpers are left alone.
TEST(PictureHelpersTest, HelpersKilledRightAfterEachAnswerCostNoPicture) {
  testsupport::TemporaryDirectory folder;
  fw::PictureHelperPool pool{fw::PictureHelpers::Executable()};
  const fw::PictureHelperDecode decode(pool, kSide, 0);
  constexpr int kFiles = 40;
  int kept = 0;
  for (int number = 0; number < kFiles; ++number) {
    SCOPED_TRACE("file " + std::to_string(number));
    const auto file = folder / ("P" + std::to_string(100 + number) + ".png");
    QImage image(30, 20, QImage::Format_RGB32);
    const QRgb colour = qRgb(number * 6, 255 - number * 6, 90);
    image.fill(colour);
    encodedpictures::WriteFile(file, encodedpictures::Encoded(image, "png"));
    const auto answer = decode.Of(FolderItem(file));
    EXPECT_EQ(answer.Fault, fw::HelperFault::None);
    if (answer.Fitted != nullptr) {
      ++kept;
      EXPECT_EQ(answer.Fitted->Image().pixel(15, 10), colour);
    }
    for (const int helper : pool.RunningIds()) ::kill(helper, SIGKILL);
  }
  EXPECT_EQ(kept, kFiles);
  std::printf("[ figures  ] helpers killed after each answer: %d of %d pictures kept\n", kept, kFiles);
}

}  // namespace

namespace {

// The helpers of earlier tests ended, so that the next file starts one.
void endRunningHelpers() {
  for (int helper : fw::PictureHelpers::RunningIds()) {
    ASSERT_EQ(::kill(helper, SIGKILL), 0);
    ASSERT_TRUE(testsupport::Eventually([&] { return closedDown(helper); }));
  }
}

std::filesystem::path smallPNG(const testsupport::TemporaryDirectory& folder) {
  const auto file = folder / "small.png";
  QImage image(8, 6, QImage::Format_RGB32);
  image.fill(qRgb(200, 40, 90));
  encodedpictures::WriteFile(file, encodedpictures::Encoded(image, "png"));
  return file;
}

// A helper at work, waiting for its next file, holds nothing of the program's but its
// socket (a file the program holds open without the close-at-exec mark included), says
// nothing where the program could read it, can gain no privilege, makes only the system
// calls on its list, and is in a session of its own with every signal as the system has it.
TEST(PictureHelpersTest, AHelperAtWorkHoldsOnlyItsSocketAndNoPrivilegeOnItsListOfSystemCalls) {
  testsupport::TemporaryDirectory folder;
  const auto file = smallPNG(folder);
  std::ofstream(folder / "kept") << "the program's";
  const int kept = ::open((folder / "kept").c_str(), O_RDONLY);
  ASSERT_GE(kept, 0);
  endRunningHelpers();
  const bool picture = fw::PictureHelpers::OpenToFit(FolderItem(file), kSide).Fitted != nullptr;
  ::close(kept);
  ASSERT_TRUE(picture);
  const auto helpers = fw::PictureHelpers::RunningIds();
  ASSERT_EQ(helpers.size(), 1u);
  const int helper = helpers.front();

  EXPECT_EQ(testsupport::StatusLine(helper, "NoNewPrivs:"), "1");
  EXPECT_EQ(testsupport::StatusLine(helper, "SigBlk:"), "0000000000000000");
  EXPECT_EQ(testsupport::StatusLine(helper, "SigIgn:"), "0000000000000000");
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
  EXPECT_EQ(testsupport::StatusLine(helper, "Seccomp:"), "2");
#endif
  const auto stat = testsupport::StatOf(helper);
  ASSERT_TRUE(stat.has_value());
  EXPECT_EQ(stat->session, helper);

  // A helper that is not dumpable lets only a process with the right to trace any other
  // see its descriptors.
  std::error_code error;
  auto held = testsupport::DescriptorsOf(helper, error);
  if (error && error.value() == EACCES && ::geteuid() != 0) GTEST_SKIP() << "only root sees a helper's descriptors";
  ASSERT_FALSE(error) << error.message();
  EXPECT_EQ(held[0], "/dev/null");
  EXPECT_EQ(held[1], "/dev/null");
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
  EXPECT_EQ(held[2], "/dev/null");
#endif
  EXPECT_EQ(held[3].rfind("socket:", 0), 0u) << held[3];
  // Beyond those, only what it made itself: the counters Qt's threads are woken by.
  for (const auto& [descriptor, names] : held) {
    if (descriptor > 3) {
      EXPECT_EQ(names, "anon_inode:[eventfd]") << descriptor;
    }
  }
}

// A helper started ahead (as a drag's entry starts them) has said it is ready by the time a
// file comes: it serves that file itself, and is not taken for one gone wrong and replaced.
TEST(PictureHelpersTest, AHelperStartedAheadServesTheFirstFile) {
  testsupport::TemporaryDirectory folder;
  const auto file = smallPNG(folder);
  fw::PictureHelperPool pool(fw::PictureHelpers::Executable());
  pool.Prepare(1);
  // Started on the pool's own thread: the caller waits for nothing.
  ASSERT_TRUE(testsupport::Eventually([&] { return !pool.RunningIds().empty(); }));
  const auto prepared = pool.RunningIds();
  ASSERT_EQ(prepared.size(), 1u);
  EXPECT_NE(fw::PictureHelperDecode(pool, kSide, 0).Of(FolderItem(file)).Fitted, nullptr);
  EXPECT_EQ(pool.RunningIds(), prepared);
}

// The system ends a helper when the thread that started it ends: a helper a picture thread,
// or the window's drag, needed must not go with that thread.
TEST(PictureHelpersTest, AHelperStartedWhileAThreadRanOutlivesThatThread) {
  testsupport::TemporaryDirectory folder;
  const auto file = smallPNG(folder);
  endRunningHelpers();
  int thread = 0;
  bool picture = false;
  std::thread([&] {
    thread = static_cast<int>(::gettid());
    picture = fw::PictureHelpers::OpenToFit(FolderItem(file), kSide).Fitted != nullptr;
  }).join();
  ASSERT_TRUE(picture);
  const auto started = fw::PictureHelpers::RunningIds();
  ASSERT_EQ(started.size(), 1u);
  // Gone from the process's threads, its end has been told to the processes it started.
  ASSERT_TRUE(testsupport::Eventually([&] { return !testsupport::ThreadOfThisProcessRuns(thread); }));

  EXPECT_NE(fw::PictureHelpers::OpenToFit(FolderItem(file), kSide).Fitted, nullptr);
  EXPECT_EQ(fw::PictureHelpers::RunningIds(), started);
}

// The limits are the program's, set on the helper from outside: hard ones the helper cannot
// raise, whatever its code (a decoder's included) does. Its memory is held to its size at
// rest, the decoders' state and the largest decode, its processor time to a lifetime that
// holds many files, and it writes no core file.
TEST(PictureHelpersTest, AHelperHoldsHardLimitsOfMemoryProcessorTimeAndNoCoreFile) {
  testsupport::TemporaryDirectory folder;
  const auto photo = folder / "photo.jpg";
  encodedpictures::WriteFile(photo, trickpictures::JPEG({.width = 800, .height = 600}));
  ASSERT_NE(fw::PictureHelpers::OpenToFit(FolderItem(photo), kSide).Fitted, nullptr);
  const auto helpers = fw::PictureHelpers::RunningIds();
  ASSERT_EQ(helpers.size(), 1u);
  const int helper = helpers.front();

  // Its size now is at least its size at rest, which the limits are counted from.
  const int64_t now = fw::ProcessLimits::DataBytes(helper);
  ASSERT_GT(now, 0);
  const int64_t room = fw::PictureHelperService::kUnderSanitizer
                           ? (int64_t{2} << 30) + 2 * Picture::kLargestDecodeMemory
                           : fw::PictureHelperService::kFixedStateBytes + Picture::kLargestDecodeMemory;
  const testsupport::ShownLimit data = testsupport::LimitOf(helper, "Max data size");
  EXPECT_GT(data.hard, 0);
  EXPECT_LE(data.hard, now + room);
  EXPECT_GE(data.soft, 0);
  EXPECT_LE(data.soft, data.hard);

  const testsupport::ShownLimit processor = testsupport::LimitOf(helper, "Max cpu time");
  EXPECT_EQ(processor.hard, fw::PictureHelperPool::kLifetimeProcessorSeconds);
  // Set for the file served: its time from where the helper stood.
  EXPECT_GE(processor.soft, fw::PictureHelperService::kProcessorSeconds);
  EXPECT_LT(processor.soft, processor.hard);

  const testsupport::ShownLimit core = testsupport::LimitOf(helper, "Max core file size");
  EXPECT_EQ(core.soft, 0);
  EXPECT_EQ(core.hard, 0);

  // Its whole address space too, which counts the shared mappings the data limit leaves
  // out; the sanitizers reserve theirs by the terabyte.
  if (!fw::PictureHelperService::kUnderSanitizer) {
    const testsupport::ShownLimit addressSpace = testsupport::LimitOf(helper, "Max address space");
    EXPECT_GT(addressSpace.hard, 0);
    EXPECT_LE(addressSpace.hard, fw::ProcessLimits::AddressSpaceBytes(helper) + room);
  }
}

// A helper started ahead, on a drag's entry, is held to its limits as soon as it is ready,
// not only once it is handed its first file.
TEST(PictureHelpersTest, AHelperStartedAheadIsHeldToItsLimitsBeforeItsFirstFile) {
  fw::PictureHelperPool pool(fw::PictureHelpers::Executable());
  pool.Prepare(1);
  EXPECT_TRUE(testsupport::Eventually(
      [&] {
        const auto ids = pool.RunningIds();
        return ids.size() == 1 && testsupport::LimitOf(ids.front(), "Max data size").hard > 0;
      },
      std::chrono::seconds(60)));
}

}  // namespace

namespace {

// ThreadSanitizer starts a thread of its own beside a process's first one.
#if defined(__SANITIZE_THREAD__)
constexpr int kSanitizerThreads = 1;
#else
constexpr int kSanitizerThreads = 0;
#endif

// A helper's decoders may start no thread (DecoderSystemCalls), and Qt waits for ever for a
// piece of work handed to a thread it could not start: Qt's pool, which its conversions of
// a large picture and its smooth scaling hand their pieces to, has every thread it may run
// started before the list and kept. A grey picture converted in more pieces than the pool
// has threads, and a JPEG that Qt's reader smooth-scales to its fit, come back, and the
// helper holds its own thread and the pool's and no other.
TEST(PictureHelpersTest, AHelperDecodesOnQtsPoolThreadsStartedBeforeItsListAndHoldsNoOthers) {
  testsupport::TemporaryDirectory folder;
  const auto grey = folder / "grey.pgm";
  const auto photo = folder / "photo.jpg";
  encodedpictures::WriteFile(
      grey, encodedpictures::Encoded(encodedpictures::Patterned(4000, 3000, QImage::Format_Grayscale8), "pgm"));
  // Read by libjpeg at an eighth, 513 x 385, and brought to its fit by Qt's reader.
  encodedpictures::WriteFile(photo, trickpictures::JPEG({.width = 4100, .height = 3075}));
  endRunningHelpers();
  for (const auto& file : {grey, photo}) {
    const auto picture = fw::PictureHelpers::OpenToFit(FolderItem(file), kSide).Fitted;
    ASSERT_NE(picture, nullptr) << file;
    EXPECT_EQ(picture->Width(), kSide) << file;
  }
  const auto helpers = fw::PictureHelpers::RunningIds();
  ASSERT_EQ(helpers.size(), 1u);
  const int poolThreads = std::min(QThread::idealThreadCount(), fw::PictureHelperService::kMostPoolThreads);
  std::printf("[ figures  ] an honest helper holds %s threads\n",
              testsupport::StatusLine(helpers.front(), "Threads:").c_str());
  EXPECT_EQ(testsupport::StatusLine(helpers.front(), "Threads:"), std::to_string(1 + poolThreads + kSanitizerThreads));
}

}  // namespace
