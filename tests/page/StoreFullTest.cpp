#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QString>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "MainWindowFixture.h"
#include "framework/core/FolderItem.h"
#include "framework/media/Picture.h"
#include "page/PictureStore.h"
#include "page/Window1.h"
#include "support/Eventually.h"
#include "support/FileContents.h"
#include "support/NumberedColours.h"
#include "support/SmallFileSystem.h"
#include "support/TemporaryDirectory.h"

// A store whose disk is full keeps what it wrote whole, and says what it could not keep: a
// drop how many of its pictures, an edit that it was not saved.

namespace {

namespace fs = std::filesystem;
using testsupport::SmallFileSystem;

// Each dropped picture takes 8 pages of a tmpfs in the store's format: 8 of them fill it.
constexpr int32_t kDropped = 12;
constexpr int32_t kWidth = 120;
constexpr int32_t kHeight = 80;
constexpr int64_t kStoreBytes = 64 * 4096;

class StoreFullTest : public pagetest::MainWindowFixture {
protected:
  // Outside: this test run again with the store on a small tmpfs, and its outcome checked.
  static void runOnASmallFileSystem() {
    testsupport::TemporaryDirectory mountPoint;
    const auto run = SmallFileSystem::RunThisTest({mountPoint.Path(), kStoreBytes});
    if (!run) GTEST_SKIP() << "this system makes no user namespace";
    EXPECT_EQ(run->exitCode, 0) << run->output;
  }

  fs::path dropFolder() const { return folder / "Camera"; }

  void makeDroppedPictures() const {
    fs::create_directories(dropFolder());
    for (int32_t id = 0; id < kDropped; ++id) {
      const auto picture = pagetest::solidPicture(kWidth, kHeight, testsupport::ColourOf(id));
      const fs::path file = dropFolder() / ("P" + std::to_string(100 + id) + ".png");
      ASSERT_TRUE(picture->Image().save(QString::fromStdString(file.string()), "PNG"));
    }
  }

  bool toldTimes(size_t count) {
    return testsupport::Eventually([&] {
      QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
      return desktop->messages.size() >= count;
    });
  }

  std::set<std::string> storeNames() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(store())) names.insert(entry.path().filename().string());
    return names;
  }

  static std::set<std::string> firstStoreNames(int32_t count) {
    std::set<std::string> names;
    for (int32_t number = 0; number < count; ++number) names.insert(PictureStore::FileName(number));
    return names;
  }

  std::string noRoom() const { return "Im Bildspeicher " + store().string() + " ist kein Platz mehr."; }
};

TEST_F(StoreFullTest, ADropIntoAFullStoreSaysHowManyItKeptAndAnEditThatFindsNoRoomSaysSo) {
  const auto small = SmallFileSystem::Inside();
  if (!small) return runOnASmallFileSystem();
  desktop->temporaryFolder = *small;
  makeDroppedPictures();
  Window1& window = Window1::instance();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
  ASSERT_NE(window.ff, nullptr);

  testing::internal::CaptureStderr();
  dropOnWindow(dropFolder());
  const bool told = toldTimes(1);
  const std::string errorOutput = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(told) << "the full store was not said";

  const int32_t kept = window.z;
  EXPECT_GT(kept, 0);
  EXPECT_LT(kept, kDropped);
  const std::string said =
      "Nur " + std::to_string(kept) + " von " + std::to_string(kDropped) + " Bildern gespeichert: " + noRoom();
  EXPECT_EQ(desktop->messages, std::vector<std::string>{"Fehler\n\n" + said});
  EXPECT_NE(errorOutput.find("bildseite: " + said + "\n"), std::string::npos) << errorOutput;
  // Every picture kept is whole, in its place, and nothing half-written lies beside them.
  EXPECT_EQ(storeNames(), firstStoreNames(kept));
  for (int32_t number = 0; number < kept; ++number) expectStored(number, testsupport::ColourOf(number));

  const std::string first = testsupport::BytesOf(storeFile(0));
  window.drehen_R(0);
  ASSERT_TRUE(toldTimes(2));
  // As the crop and colour windows save.
  window.wo = 1;
  window.bild_sichern(pagetest::solidPicture(kHeight, kWidth, testsupport::ColourOf(kDropped)));
  ASSERT_TRUE(toldTimes(3));

  const std::string editLost = "Fehler\n\nDie Änderung ist nicht gespeichert: " + noRoom();
  EXPECT_EQ(desktop->messages, (std::vector<std::string>{"Fehler\n\n" + said, editLost, editLost}));
  EXPECT_EQ(testsupport::BytesOf(storeFile(0)), first);
  EXPECT_EQ(storeNames(), firstStoreNames(kept));
}

}  // namespace
