#include <gtest/gtest.h>
#include <unistd.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QImageWriter>
#include <QImage>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "MainWindowFixture.h"
#include "framework/gui/Application.h"
#include "framework/media/Picture.h"
#include "page/AfterTheNextPicture.h"
#include "page/Window1.h"
#include "support/ProcStatus.h"
#include "support/TemporaryDirectory.h"

// The pictures are opened and fitted on worker threads ahead of the loops that show them;
// what the page, the output picture and the store end up holding is the same whether one
// thread or many do that work, and a load that ends takes nothing more into the store.
namespace {

namespace fs = std::filesystem;

// Every pixel differs from its neighbours and from every other picture's, so a picture
// fitted differently, or drawn in another's place, changes the result.
std::shared_ptr<fw::Picture> patternPicture(int32_t number, int32_t width, int32_t height) {
  QImage image(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      image.setPixel(x, y, qRgb((x * 7 + number * 31) % 256, (y * 5 + number * 17) % 256, (x * y + number) % 256));
  return std::make_shared<fw::Picture>(std::move(image));
}

std::string contentOf(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitizer = true;
#else
constexpr bool kSanitizer = false;
#endif

// The process's peak resident memory in MiB since the kernel's peak was reset to the
// present (testsupport::ResetPeakMemory).
int64_t peakMiB() { return testsupport::StatusNumber(::getpid(), "VmHWM:") / 1024; }

// A picture of `width` x `height`, flat in halves so that it makes a small file.
void writeLarge(const fs::path& path, const char* format, int32_t width, int32_t height,
                int compression = -1, bool progressive = false) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(qRgb(200, 60, 20));
  for (int y = 0; y < height / 2; ++y)
    std::fill_n(reinterpret_cast<QRgb*>(image.scanLine(y)), width, qRgb(20, 60, 200));
  QImageWriter writer(QString::fromStdString(path.string()), format);
  writer.setCompression(compression);
  writer.setProgressiveScanWrite(progressive);
  ASSERT_TRUE(writer.write(image));
}

// A progressive JPEG of a few hundred bytes whose frame header claims 16384 x 16384.
void writeProgressiveClaim(const fs::path& path) {
  writeLarge(path, "jpeg", 16, 16, -1, true);
  std::string bytes = contentOf(path);
  const size_t frame = bytes.find("\xFF\xC2");
  ASSERT_NE(frame, std::string::npos);
  for (size_t at : {frame + 5, frame + 7}) {
    bytes[at] = '\x40';
    bytes[at + 1] = '\0';
  }
  std::ofstream(path, std::ios::binary) << bytes;
}

// Thread counts beside the one that does all the work alone.
constexpr int32_t kManyWorkers[] = {2, 8};

// A hold on what a folder's large pictures take, let go when released or by itself after a
// while, so a loop that waits for it is slow instead of stuck; it tells which of the two let
// it go.
class Hold {
public:
  Hold() = default;
  Hold(const Hold&) = delete;
  Hold& operator=(const Hold&) = delete;

  void Release() {
    std::lock_guard lock(mMutex);
    mReleased = true;
    mChanged.notify_all();
  }
  // Whether it was let go only because nothing released it in time.
  bool Outwaited() {
    std::lock_guard lock(mMutex);
    return mOutwaited;
  }

protected:
  ~Hold() = default;

  // Waits, holding `lock` on mMutex, until released or the bound has passed.
  template <class Rep, class Period>
  void awaitRelease(std::unique_lock<std::mutex>& lock, std::chrono::duration<Rep, Period> bound) {
    if (!mChanged.wait_for(lock, bound, [this] { return mReleased; })) mOutwaited = true;
  }

  std::mutex mMutex;
  std::condition_variable mChanged;

private:
  bool mReleased = false;
  bool mOutwaited = false;
};

// Keeps a pool's threads busy with other work, as a folder's large pictures do, until
// released, or by themselves after a minute.
class HeldWorkers : public Hold {
public:
  explicit HeldWorkers(fw::WorkerPool& pool) {
    for (int32_t i = 0; i < pool.Workers(); ++i) {
      pool.Submit([this] {
        std::unique_lock lock(mMutex);
        ++mHeld;
        mChanged.notify_all();
        awaitRelease(lock, std::chrono::seconds(60));
        --mHeld;
        mChanged.notify_all();
      });
    }
    std::unique_lock lock(mMutex);
    mChanged.wait(lock, [&] { return mHeld == pool.Workers(); });
  }
  ~HeldWorkers() {
    Release();
    std::unique_lock lock(mMutex);
    mChanged.wait(lock, [this] { return mHeld == 0; });
  }

private:
  int32_t mHeld = 0;
};

// Holds the pictures' memory budget as a folder's large decodes do: one piece larger than the
// whole budget, and another request waiting for its turn behind it. It lets go when
// released, or by itself after three minutes (the slowest sanitizer's render well inside
// them).
class HeldBudget : public Hold {
public:
  HeldBudget() : mLarge(budget().Acquire(2 * budget().Budget())) {
    mQueued = std::jthread([] { auto share = budget().Acquire(budget().Budget() / 4); });
    while (budget().Waiting() < 1) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    mGuard = std::jthread([this] {
      std::unique_lock lock(mMutex);
      awaitRelease(lock, std::chrono::minutes(3));
      mLarge.Release();
    });
  }
  ~HeldBudget() {
    Release();
    mGuard.join();
    mQueued.join();
  }

private:
  static fw::MemoryBudget& budget() { return fw::Picture::DecodeBudget(); }

  fw::MemoryBudget::Share mLarge;
  std::jthread mQueued;
  std::jthread mGuard;
};

class PictureWorkersTest : public pagetest::MainWindowFixture {
protected:
  PictureWorkersTest() { window.Timer1().Mode(fw::Timer::kModeOff); }

  // 29 store pictures of assorted shapes, a few of them captioned, and one that is no
  // picture, as the loader and earlier edits leave them.
  void fillStore() {
    for (int32_t k = 1; k <= kPictures; ++k) {
      if (k == kBroken) {
        fs::create_directories(store());
        std::ofstream(storeFile(k - 1), std::ios::binary) << "P6\n500 500\n255\n cut short";
        continue;
      }
      storePicture(k - 1, patternPicture(k, 40 + 17 * k, 500 - 13 * k));
      window.t[static_cast<size_t>(k)] = k % 4 == 0 ? "Bild " + std::to_string(k) : "";
    }
    window.z = kPictures;
    window.rechnen();
  }

  // The page, its places and the output picture, made with `workers` threads.
  struct Made {
    QImage page;
    std::vector<int32_t> places;
    QImage output;
  };
  Made makeWith(int32_t workers) {
    window.UseWorkers(workers);
    window.zeigen();
    window.vorpdf();
    Made made{window.blattB->Image().copy(), {}, window.pdfbild->Image().copy()};
    for (const auto* values : {&window.x, &window.y, &window.w, &window.h, &window.tx, &window.ty})
      made.places.insert(made.places.end(), values->begin(), values->end());
    return made;
  }

  // A dropped folder of photos of assorted sizes and kinds, with entries that are no
  // pictures among them, loaded into an empty store by `workers` threads: the store's
  // files and what z became.
  std::map<std::string, std::string> loadWith(int32_t workers, int32_t& z) {
    for (const auto& entry : fs::directory_iterator(store())) fs::remove(entry.path());
    window.z = 0;
    window.UseWorkers(workers);
    window.f = std::make_shared<fw::FolderItem>(dropped());
    window.laden();
    z = window.z;
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(store()))
      files[entry.path().filename().string()] = contentOf(entry.path());
    return files;
  }

  fs::path dropped() const { return source.Path() / "photos"; }

  void makeDropped(int32_t pictures) {
    fs::create_directories(dropped());
    for (int32_t i = 0; i < pictures; ++i) {
      const fs::path file = dropped() / ("IMG_" + std::to_string(100 + i) + (i % 3 == 0 ? ".png" : ".jpg"));
      auto picture = patternPicture(i, 300 + 97 * i, 900 - 17 * i);
      ASSERT_TRUE(i % 3 == 0 ? picture->SaveAsPicture(fw::FolderItem(file), fw::Picture::kStoreFormat)
                             : picture->SaveAsJPEG(fw::FolderItem(file)));
    }
    std::ofstream(dropped() / "IMG_105.txt") << "a note";
    fs::create_directory(dropped() / "IMG_107-folder");
  }

  static constexpr int32_t kPictures = 29;
  static constexpr int32_t kBroken = 11;
  Window1& window = Window1::instance();
  testsupport::TemporaryDirectory source;
};

TEST_F(PictureWorkersTest, ThePageItsPlacesAndTheOutputPictureAreTheSameWithOneThreadOrMany) {
  fillStore();
  const Made alone = makeWith(1);
  ASSERT_EQ(window.aw * window.ah, 35);
  for (int32_t workers : kManyWorkers) {
    SCOPED_TRACE(workers);
    const Made shared = makeWith(workers);
    EXPECT_TRUE(shared.page == alone.page);
    EXPECT_EQ(shared.places, alone.places);
    EXPECT_TRUE(shared.output == alone.output);
  }
  // The broken file's cell keeps its outline alone, in the page as in the output.
  EXPECT_EQ(window.w[kBroken], 0);
}

TEST_F(PictureWorkersTest, ALoadStoresTheSameFilesUnderTheSameNumbersWithOneThreadOrMany) {
  makeDropped(14);
  fs::create_directories(store());
  int32_t aloneCount = 0;
  const auto alone = loadWith(1, aloneCount);
  EXPECT_EQ(aloneCount, 14);
  ASSERT_EQ(alone.size(), 14u);
  for (int32_t workers : kManyWorkers) {
    SCOPED_TRACE(workers);
    int32_t count = 0;
    EXPECT_TRUE(loadWith(workers, count) == alone);
    EXPECT_EQ(count, aloneCount);
  }
}

TEST_F(PictureWorkersTest, ALoadStoppedInItsPumpStoresNothingMoreThenOrLater) {
  fw::Application application;  // the load's event pump runs only with one
  makeDropped(40);
  fs::create_directories(store());
  window.UseWorkers(8);
  window.f = std::make_shared<fw::FolderItem>(dropped());
  // "New" in the pump after the first entry: the workers have opened several entries ahead
  // by then, and none of them may reach the store, the discarded one or the new one.
  pagetest::AfterTheNextPicture(window, [this] { window.loeschen_MouseUp(window.loeschen(), 10, 10); });
  window.laden();
  EXPECT_FALSE(window.Loading());
  EXPECT_EQ(window.z, 0);
  ASSERT_TRUE(fs::exists(store()));
  EXPECT_TRUE(fs::is_empty(store()));
  // The first picture went with the discarded store to the Trash, alone.
  int32_t discarded = 0;
  for (const auto& folder : fs::directory_iterator(trash()))
    discarded += static_cast<int32_t>(std::distance(fs::directory_iterator(folder.path()), {}));
  EXPECT_EQ(discarded, 1);
  // Nothing of the load arrives later either.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  QCoreApplication::processEvents();
  EXPECT_TRUE(fs::is_empty(store()));
  EXPECT_EQ(window.z, 0);
}

TEST_F(PictureWorkersTest, AnotherNumberOfThreadsTakesOverBetweenTwoRenders) {
  fillStore();
  window.UseWorkers(4);
  window.zeigen();
  const QImage before = window.blattB->Image().copy();
  // The old pool's threads are joined as it goes.
  window.UseWorkers(2);
  EXPECT_EQ(window.Workers()->Workers(), 2);
  window.zeigen();
  EXPECT_TRUE(window.blattB->Image() == before);
}

// libjpeg would keep the coefficients of the whole claimed image for each of the odd files,
// 1.5 GiB, whatever size it is asked to output.
TEST_F(PictureWorkersTest, AFolderWithSmallProgressiveJPEGsClaimingHugeSidesStoresItsPhotosOnly) {
  fs::create_directories(dropped());
  for (int i = 0; i < 3; ++i) writeLarge(dropped() / ("IMG_" + std::to_string(i) + ".jpg"), "jpeg", 4000, 3000);
  writeProgressiveClaim(dropped() / "IMG_0a.jpg");
  writeProgressiveClaim(dropped() / "IMG_1a.jpg");
  window.UseWorkers(8);
  window.f = std::make_shared<fw::FolderItem>(dropped());
  testsupport::ResetPeakMemory();
  window.laden();
  EXPECT_EQ(window.z, 3);
  if (kSanitizer) GTEST_SKIP() << "the sanitizers' own memory counts in the peak";
  EXPECT_LT(peakMiB(), 400);
}

// Qt's readers refuse more than 128 MB of pixels by themselves.
TEST_F(PictureWorkersTest, PicturesUpTo64MegapixelsReachTheStoreAndThePage) {
  fs::create_directories(dropped());
  writeLarge(dropped() / "a.png", "png", 6000, 6000);
  writeLarge(dropped() / "b.tif", "tiff", 8000, 7900, 1);
  window.UseWorkers(2);
  window.f = std::make_shared<fw::FolderItem>(dropped());
  window.laden();
  ASSERT_EQ(window.z, 2);
  for (const auto& [number, height] : {std::pair{0, 500}, std::pair{1, 493}}) {
    auto stored = fw::Picture::Open(fw::FolderItem(storeFile(number)));
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->Width(), 500);
    EXPECT_EQ(stored->Height(), height);
  }
  window.rechnen();
  window.zeigen();
  // Both halves' colours show on the page.
  const QImage page = window.blattB->Image().convertToFormat(QImage::Format_RGB32);
  int64_t blue = 0, red = 0;
  for (int y = 0; y < page.height(); ++y) {
    for (int x = 0; x < page.width(); ++x) {
      const QRgb pixel = page.pixel(x, y);
      blue += std::abs(qRed(pixel) - 20) + std::abs(qBlue(pixel) - 200) < 12;
      red += std::abs(qRed(pixel) - 200) + std::abs(qBlue(pixel) - 20) < 12;
    }
  }
  EXPECT_GT(blue, 10000);
  EXPECT_GT(red, 10000);
}

TEST_F(PictureWorkersTest, ALoadServesTheWindowsEventsWhileItsThreadsAreBusy) {
  fw::Application application;
  makeDropped(3);
  fs::create_directories(store());
  window.UseWorkers(1);
  window.f = std::make_shared<fw::FolderItem>(dropped());
  HeldWorkers held(*window.Workers());
  // An event that comes while the load waits for its first picture is served then, and
  // frees the thread.
  bool servedWhileHeld = false;
  QTimer::singleShot(20, [&] {
    servedWhileHeld = !held.Outwaited();
    held.Release();
  });
  window.laden();
  EXPECT_TRUE(servedWhileHeld);
  EXPECT_FALSE(held.Outwaited());
  EXPECT_EQ(window.z, 3);
}

TEST_F(PictureWorkersTest, NewWhileTheLoadWaitsForItsPictureLetsNothingMoreIntoTheStore) {
  fw::Application application;
  makeDropped(3);
  fs::create_directories(store());
  window.UseWorkers(1);
  window.f = std::make_shared<fw::FolderItem>(dropped());
  HeldWorkers held(*window.Workers());
  QTimer::singleShot(20, [&] {
    window.loeschen_MouseUp(window.loeschen(), 10, 10);
    held.Release();
  });
  window.laden();
  EXPECT_FALSE(window.Loading());
  EXPECT_EQ(window.z, 0);
  ASSERT_TRUE(fs::exists(store()));
  EXPECT_TRUE(fs::is_empty(store()));
}

TEST_F(PictureWorkersTest, ThePageAndTheOutputPictureAreMadeWithoutWaitingForThreadsBusyElsewhere) {
  fillStore();
  const Made free = makeWith(1);
  HeldWorkers held(*window.Workers());
  window.zeigen();
  window.vorpdf();
  EXPECT_FALSE(held.Outwaited());
  held.Release();
  EXPECT_TRUE(window.blattB->Image() == free.page);
  EXPECT_TRUE(window.pdfbild->Image() == free.output);
}

// The threads are idle while a load's large decodes hold the memory budget: the page's own
// store pictures are read all the same, and the page and the output picture are made
// before the holder lets go.
TEST_F(PictureWorkersTest, ThePageAndTheOutputPictureAreMadeWhileLargeDecodesHoldTheMemoryBudget) {
  fillStore();
  const Made free = makeWith(1);
  window.UseWorkers(4);
  HeldBudget held;
  window.zeigen();
  window.vorpdf();
  EXPECT_FALSE(held.Outwaited()) << "the render waited for the budget's holder";
  held.Release();
  EXPECT_TRUE(window.blattB->Image() == free.page);
  EXPECT_TRUE(window.pdfbild->Image() == free.output);
}

}  // namespace
