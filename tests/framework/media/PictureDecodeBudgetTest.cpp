#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "framework/media/EncodedPictures.h"
#include "framework/media/Picture.h"
#include "support/TemporaryDirectory.h"

// What a picture's read holds of the decode budget, and when: its file's bytes from before
// they are read, and the program's own small pictures without waiting behind others.
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using fw::FolderItem;
using fw::MemoryBudget;
using fw::Picture;

// Long enough for any read here; only a read that never comes back takes it, and then the
// holder lets go so that the test ends and fails instead of hanging.
constexpr auto kHangGuard = 60s;

QImage flat(int width, int height, QRgb colour) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(colour);
  return image;
}

MemoryBudget& budget() { return Picture::DecodeBudget(); }

void awaitWaiting(int32_t requests) {
  while (budget().Waiting() < requests) std::this_thread::sleep_for(1ms);
}

// Rewrites a file's bytes where they lie, keeping its length, so that a reader that opened
// it before reads what is there now.
void overwriteInPlace(const fs::path& path, const std::string& bytes) {
  ASSERT_EQ(fs::file_size(path), bytes.size());
  std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(file.good());
}

struct ReadCase {
  const char* name;
  const char* format;
  std::function<std::shared_ptr<Picture>(const FolderItem&)> open;
};

class PictureFileBytes : public testing::TestWithParam<ReadCase> {};

// A read waiting for its memory has not read the file yet: what it decodes is the file as
// it is once its turn has come. A read that held the bytes while it waited decodes the file
// as it was.
TEST_P(PictureFileBytes, AreReadOnlyOnceTheirMemoryIsGranted) {
  const ReadCase& c = GetParam();
  testsupport::TemporaryDirectory folder;
  const fs::path path = folder.Path() / "picture";
  encodedpictures::WriteFile(path, encodedpictures::Encoded(flat(64, 48, qRgb(220, 20, 20)), c.format));
  const std::string blue = encodedpictures::Encoded(flat(64, 48, qRgb(20, 20, 220)), c.format);

  auto whole = budget().Acquire(budget().Budget());
  std::promise<std::shared_ptr<Picture>> opened;
  std::jthread reader([&] { opened.set_value(c.open(FolderItem(path))); });
  awaitWaiting(1);
  overwriteInPlace(path, blue);
  whole.Release();
  auto result = opened.get_future();
  ASSERT_EQ(result.wait_for(kHangGuard), std::future_status::ready);
  auto picture = result.get();
  ASSERT_NE(picture, nullptr);
  const QRgb shown = picture->Image().pixel(picture->Width() / 2, picture->Height() / 2);
  EXPECT_LT(qRed(shown), 60) << "decoded the bytes read before its turn";
  EXPECT_GT(qBlue(shown), 180);
  EXPECT_EQ(budget().Held(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, PictureFileBytes,
    testing::Values(
        ReadCase{"StoreFormatOpened", "ppm", [](const FolderItem& file) { return Picture::Open(file); }},
        ReadCase{"BMPOpened", "bmp", [](const FolderItem& file) { return Picture::Open(file); }},
        ReadCase{"BMPOpenedToFit", "bmp",
                 [](const FolderItem& file) { return Picture::OpenToFit(file, 32, 32); }},
        // Larger than the small pictures it is asked for, it waits as any other.
        ReadCase{"StoreFormatOpenedAsASmallerPicture", "ppm",
                 [](const FolderItem& file) { return Picture::OpenSmall(file, 16); }}),
    [](const testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

// The memory asked for was the file's length when the read began; a file that has grown
// or shrunk meanwhile is not read at another length than the one granted.
TEST(PictureDecodeBudget, AFileWhoseLengthChangedWhileItWaitedGivesNoPicture) {
  testsupport::TemporaryDirectory folder;
  for (const int64_t change : {-100, 1 << 20}) {
    const fs::path path = folder.Path() / "picture";
    encodedpictures::WriteFile(path, encodedpictures::Encoded(flat(64, 48, qRgb(220, 20, 20)), "ppm"));
    auto whole = budget().Acquire(budget().Budget());
    std::promise<std::shared_ptr<Picture>> opened;
    std::jthread reader([&] { opened.set_value(Picture::Open(FolderItem(path))); });
    awaitWaiting(1);
    fs::resize_file(path, static_cast<uintmax_t>(static_cast<int64_t>(fs::file_size(path)) + change));
    whole.Release();
    auto result = opened.get_future();
    ASSERT_EQ(result.wait_for(kHangGuard), std::future_status::ready);
    EXPECT_EQ(result.get(), nullptr) << "length changed by " << change;
    EXPECT_EQ(budget().Held(), 0);
  }
}

struct SmallCase {
  const char* name;
  int width;
  int height;
  int32_t side;
  bool atOnce;
};

class PictureOpenSmall : public testing::TestWithParam<SmallCase> {};

// A large decode holds the budget and another waits its turn; the program's own small
// pictures are read meanwhile, counted, and anything larger waits behind them.
TEST_P(PictureOpenSmall, ReadsSmallPicturesWhileLargeDecodesHoldTheBudget) {
  const SmallCase& c = GetParam();
  testsupport::TemporaryDirectory folder;
  const fs::path path = folder.Path() / "Bild0";
  ASSERT_TRUE(std::make_shared<Picture>(flat(c.width, c.height, qRgb(20, 160, 40)))
                  ->SaveAsPicture(FolderItem(path)));

  auto large = budget().Acquire(2 * budget().Budget());
  std::jthread queued([] { auto share = budget().Acquire(budget().Budget() / 4); });
  awaitWaiting(1);
  std::promise<std::shared_ptr<Picture>> opened;
  std::jthread reader([&] { opened.set_value(Picture::OpenSmall(FolderItem(path), c.side)); });
  auto result = opened.get_future();
  if (c.atOnce) {
    const bool readWhileHeld = result.wait_for(kHangGuard) == std::future_status::ready;
    large.Release();
    ASSERT_TRUE(readWhileHeld) << "the small picture waited behind the large decodes";
  } else {
    awaitWaiting(2);
    EXPECT_NE(result.wait_for(0s), std::future_status::ready);
    large.Release();
  }
  ASSERT_EQ(result.wait_for(kHangGuard), std::future_status::ready);
  auto picture = result.get();
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->Width(), c.width);
  EXPECT_EQ(picture->Height(), c.height);
  queued.join();
  EXPECT_EQ(budget().Held(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, PictureOpenSmall,
    testing::Values(SmallCase{"TheLargestStorePicture", 500, 500, 500, true},
                    SmallCase{"AStripOfAStorePicture", 500, 3, 500, true},
                    SmallCase{"ASmallPicture", 40, 30, 500, true},
                    SmallCase{"TwiceTheSideAsked", 1000, 500, 500, false},
                    SmallCase{"APhoto", 1600, 1200, 500, false}),
    [](const testing::TestParamInfo<SmallCase>& info) { return std::string(info.param.name); });

// Several threads read pictures whose decodes do not fit in the budget two at a time: each
// gets its bytes' share first, and a decode that cannot grow beside another gives its share
// back and asks again for the whole, so none waits while it holds memory. Every picture
// opens and the budget never holds more than it has.
TEST(PictureDecodeBudget, ThreadsWhoseDecodesDoNotFitTogetherAllOpenWithinTheBudget) {
  testsupport::TemporaryDirectory folder;
  const fs::path path = folder.Path() / "large.png";
  // Decoded at 32 bits and copied once: some 140 MB, two more than the budget, small on disk.
  constexpr int kSide = 4200;
  encodedpictures::WriteFile(path, encodedpictures::Encoded(flat(kSide, kSide, qRgb(90, 90, 200)), "png"));
  constexpr int kThreads = 3;
  constexpr int kReadsEach = 2;
  std::atomic<int> opened{0};
  std::atomic<int> running{kThreads};
  {
    std::vector<std::jthread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&] {
        for (int i = 0; i < kReadsEach; ++i) {
          auto picture = Picture::Open(FolderItem(path));
          if (picture && picture->Width() == kSide) ++opened;
        }
        --running;
      });
    }
    int64_t mostHeld = 0;
    while (running > 0) {
      mostHeld = std::max(mostHeld, budget().Held());
      std::this_thread::sleep_for(200us);
    }
    EXPECT_LE(mostHeld, budget().Budget());
  }
  EXPECT_EQ(opened, kThreads * kReadsEach);
  EXPECT_EQ(budget().Held(), 0);
  EXPECT_EQ(budget().Waiting(), 0);
}

}  // namespace
