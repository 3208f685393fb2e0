#include "framework/media/SmoothScaler.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QThreadPool>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

QImage noise(int width, int height, uint32_t seed, QImage::Format format = QImage::Format_RGB32) {
  QImage image(width, height, format);
  std::mt19937 random(seed);
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < width; ++x) row[x] = qRgb(int(random() % 256), int(random() % 256), int(random() % 256));
  }
  return image;
}

QImage qtScaled(const QImage& image, QSize size) {
  return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

void expectSameAsQt(const QImage& image, QSize size) {
  const QImage ours = fw::SmoothScaler::Scaled(image, size);
  const QImage theirs = qtScaled(image, size);
  ASSERT_EQ(ours.format(), theirs.format());
  ASSERT_EQ(ours.size(), theirs.size());
  for (int y = 0; y < ours.height(); ++y) {
    for (int x = 0; x < ours.width(); ++x) {
      ASSERT_EQ(ours.pixel(x, y), theirs.pixel(x, y)) << "at " << x << "," << y;
    }
  }
}

struct SizeCase {
  int width, height, toWidth, toHeight;
};

TEST(SmoothScalerTest, ShrinksToQtsPixelsAtTheSizesThePageUses) {
  const SizeCase cases[] = {
      {500, 500, 27, 27},   {500, 500, 188, 188}, {376, 532, 188, 266}, {380, 560, 26, 34},
      {500, 375, 378, 283}, {2, 2, 1, 1},         {3, 700, 2, 9},       {700, 3, 9, 2},
      {500, 500, 499, 499}, {1000, 17, 999, 1},   {33, 1000, 1, 999},
  };
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " to " +
                 std::to_string(c.toWidth) + "x" + std::to_string(c.toHeight));
    expectSameAsQt(noise(c.width, c.height, static_cast<uint32_t>(c.width * 7 + c.height)),
                   QSize(c.toWidth, c.toHeight));
  }
}

TEST(SmoothScalerTest, ShrinksToQtsPixelsAtRandomSizes) {
  std::mt19937 random(20240601);
  for (int i = 0; i < 300; ++i) {
    const int width = 2 + int(random() % 400);
    const int height = 2 + int(random() % 400);
    const QSize size(1 + int(random() % uint32_t(width - 1)), 1 + int(random() % uint32_t(height - 1)));
    SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height) + " to " +
                 std::to_string(size.width()) + "x" + std::to_string(size.height()));
    expectSameAsQt(noise(width, height, static_cast<uint32_t>(random())), size);
  }
}

// A part cut from a larger picture keeps the larger one's row length.
TEST(SmoothScalerTest, ShrinksAPartWithItsOwnRowLength) {
  const QImage whole = noise(300, 200, 5);
  const QImage part = whole.copy(17, 9, 211, 150);
  expectSameAsQt(part, QSize(40, 31));
  const QImage shared(whole.constBits() + 4 * 17, 211, 150, whole.bytesPerLine(), QImage::Format_RGB32);
  expectSameAsQt(shared, QSize(40, 31));
}

TEST(SmoothScalerTest, EnlargesToQtsPixelsAtTheSizesThePageAndItsOutputUse) {
  const SizeCase cases[] = {
      {500, 400, 710, 568}, {500, 500, 1512, 1512}, {188, 266, 376, 532}, {27, 27, 500, 500},
      {1, 1, 7, 5},         {2, 2, 3, 3},           {3, 700, 4, 700},     {700, 3, 700, 9},
      {20, 30, 40, 60},     {20, 30, 20, 61},       {499, 499, 500, 500}, {1, 300, 2, 1000},
  };
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " to " +
                 std::to_string(c.toWidth) + "x" + std::to_string(c.toHeight));
    expectSameAsQt(noise(c.width, c.height, static_cast<uint32_t>(c.width * 5 + c.height)),
                   QSize(c.toWidth, c.toHeight));
  }
}

TEST(SmoothScalerTest, EnlargesToQtsPixelsAtRandomSizes) {
  std::mt19937 random(20261215);
  for (int i = 0; i < 200; ++i) {
    const int width = 1 + int(random() % 300);
    const int height = 1 + int(random() % 300);
    const QSize size(width + int(random() % 400), height + int(random() % 400));
    SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height) + " to " +
                 std::to_string(size.width()) + "x" + std::to_string(size.height()));
    expectSameAsQt(noise(width, height, static_cast<uint32_t>(random())), size);
  }
}

// A part cut from a larger picture keeps the larger one's row length.
TEST(SmoothScalerTest, EnlargesAPartWithItsOwnRowLength) {
  const QImage whole = noise(300, 200, 6);
  const QImage shared(whole.constBits() + 4 * 17, 211, 150, whole.bytesPerLine(), QImage::Format_RGB32);
  expectSameAsQt(shared, QSize(400, 333));
}

// Holds every thread of Qt's own pool busy until released: work handed to it waits. One
// object made before Qt starts a thread, as Qt's handing of work to its threads goes by
// locks of its own that a sanitizer does not see; every state here goes by this lock.
class QtPoolHold {
public:
  // Answers false where Qt has no pool: it goes with the application, and then Qt's
  // scaling runs on the calling thread alone.
  bool Occupy() {
    QThreadPool* pool = QThreadPool::globalInstance();
    if (pool == nullptr) return false;
    std::unique_lock lock(mMutex);
    mReleased = false;
    const int threads = pool->maxThreadCount();
    lock.unlock();
    for (int i = 0; i < threads; ++i) pool->start([] { sHold.hold(); });
    lock.lock();
    mChanged.wait(lock, [this, threads] { return mHeld == threads; });
    return true;
  }
  // Releases the threads and waits until each let go of this object.
  void Free() {
    std::unique_lock lock(mMutex);
    release();
    mChanged.wait(lock, [this] { return mHeld == 0; });
    lock.unlock();
    QThreadPool::globalInstance()->waitForDone();
  }
  // Releases the threads unless `finished` was set first.
  void ReleaseUnless(const bool& finished) {
    std::lock_guard lock(mMutex);
    if (!finished) release();
  }
  // Sets `finished` unless the threads were released first; answers whether they were.
  bool FinishUnlessReleased(bool& finished) {
    std::lock_guard lock(mMutex);
    if (!mReleased) finished = true;
    mChanged.notify_all();
    return mReleased;
  }
  template <class Rep, class Period>
  void WaitFor(std::chrono::duration<Rep, Period> limit, const bool& finished) {
    std::unique_lock lock(mMutex);
    mChanged.wait_for(lock, limit, [&finished] { return finished; });
  }

  static QtPoolHold sHold;

private:
  void hold() {
    std::unique_lock lock(mMutex);
    ++mHeld;
    mChanged.notify_all();
    mChanged.wait(lock, [this] { return mReleased; });
    --mHeld;
    mChanged.notify_all();
  }
  void release() {
    mReleased = true;
    mChanged.notify_all();
  }

  std::mutex mMutex;
  std::condition_variable mChanged;
  int mHeld = 0;
  bool mReleased = false;
};

QtPoolHold QtPoolHold::sHold;

// A picture thread fits pictures while no new thread can be started (the address space is
// spent) or Qt's threads are all busy; Qt's smooth scaling of a large picture hands it to
// its thread pool in pieces and waits for them, for ever where no thread is started.
TEST(SmoothScalerTest, ScalingThePagesPicturesWaitsForNoneOfQtsThreads) {
  const SizeCase cases[] = {{500, 400, 710, 568}, {500, 500, 1512, 1512}, {500, 400, 188, 150}};
  QtPoolHold& busy = QtPoolHold::sHold;
  if (!busy.Occupy()) GTEST_SKIP() << "an earlier test's application took Qt's pool with it";
  bool finished = false;
  // Guards against a wait that never ends: after a generous while the pool is released,
  // so that the scaling returns, and the test fails.
  std::thread watchdog([&] {
    busy.WaitFor(std::chrono::seconds(60), finished);
    busy.ReleaseUnless(finished);
  });
  std::vector<QImage> scaled;
  for (const SizeCase& c : cases)
    scaled.push_back(fw::SmoothScaler::Scaled(noise(c.width, c.height, 11), QSize(c.toWidth, c.toHeight)));
  const bool waited = busy.FinishUnlessReleased(finished);
  watchdog.join();
  busy.Free();
  EXPECT_FALSE(waited) << "the scaling waited for Qt's busy threads";
  for (size_t i = 0; i < scaled.size(); ++i)
    EXPECT_EQ(scaled[i].size(), QSize(cases[i].toWidth, cases[i].toHeight)) << i;
}

// Stretching one way, the same size and other formats are Qt's own.
TEST(SmoothScalerTest, LeavesEverythingElseToQt) {
  const SizeCase cases[] = {{20, 30, 10, 60}, {20, 30, 40, 15}, {20, 30, 20, 30}};
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.toWidth) + "x" + std::to_string(c.toHeight));
    expectSameAsQt(noise(c.width, c.height, 9), QSize(c.toWidth, c.toHeight));
  }
  expectSameAsQt(noise(60, 50, 3, QImage::Format_ARGB32), QSize(13, 7));
  EXPECT_TRUE(fw::SmoothScaler::Scaled(noise(20, 30, 1), QSize(0, 5)).isNull());
}

}  // namespace
