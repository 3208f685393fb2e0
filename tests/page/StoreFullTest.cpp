#include <gtest/gtest.h>
#include <sys/statvfs.h>

#include <QApplication>
#include <QImage>
#include <QString>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "AfterTheNextPicture.h"
#include "MainWindowFixture.h"
#include "framework/core/FolderItem.h"
#include "framework/gui/Application.h"
#include "framework/gui/Timer.h"
#include "framework/media/Picture.h"
#include "page/PictureStore.h"
#include "page/Window1.h"
#include "support/Eventually.h"
#include "support/FileContents.h"
#include "support/NumberedColours.h"
#include "support/SmallFileSystem.h"

// A store whose disk is full keeps what it wrote whole, and says what it could not keep: a
// drop how many of its pictures, an edit that it was not saved.

namespace {

namespace fs = std::filesystem;
using testsupport::SmallFileSystem;

constexpr int64_t kPage = 4096;
// Each dropped picture takes 8 pages of a tmpfs in the store's format; the store has room for
// a few of them, and then for a one-pixel picture (a page) still, but not for another.
constexpr int32_t kDropped = 12;
constexpr int32_t kWidth = 120;
constexpr int32_t kHeight = 80;
constexpr int64_t kPicturePages = 8;
constexpr int64_t kSparePages = 4;
// Files beside the pictures, which sort before them: entries, not pictures.
constexpr int32_t kSideFiles = 3;

// When the page's store is removed from outside, which the drop then makes again.
enum class Removal { Never, BeforeTheDrop, AfterTheDropsFirstPicture };

// The page before the drop, and how many of the dropped pictures the store has room for: in
// its bytes, or in the files it can hold (`files`, 0 for as many as its bytes allow), whose
// new file then cannot even be made.
struct FullStore {
  const char* name;
  int32_t onThePage;
  int32_t roomFor;
  int64_t files = 0;
  Removal removal = Removal::Never;
};

void PrintTo(const FullStore& c, std::ostream* out) { *out << c.name; }

class StoreFullTest : public pagetest::MainWindowFixture, public testing::WithParamInterface<FullStore> {
protected:
  // The pictures on the page take a page each.
  static int64_t storeBytes() {
    const int64_t pages = GetParam().onThePage + GetParam().roomFor * kPicturePages + kSparePages;
    return (GetParam().files > 0 ? 4 * pages : pages) * kPage;
  }
  // The file system's root, the program's folder and the store's take three files.
  static int64_t storeFiles() {
    return GetParam().files > 0 ? 3 + GetParam().onThePage + GetParam().roomFor : 0;
  }

  // Inside the small file system: the pictures to drop made, the page filled and the window
  // opened over its store. Outside: nullptr, and this test run again inside one.
  Window1* openOverASmallStore() {
    const auto small = SmallFileSystem::ForThisTest({storeBytes(), false, storeFiles()});
    if (!small) return nullptr;
    desktop->temporaryFolder = *small;
    makeDroppedPictures();
    fillThePage();
    Window1& window = Window1::instance();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    return &window;
  }

  fs::path dropFolder() const { return folder / "Camera"; }

  // The side files, the large pictures P100 ... and, last, a picture of one pixel.
  void makeDroppedPictures() const {
    fs::create_directories(dropFolder());
    for (int32_t side = 0; side < kSideFiles; ++side)
      std::ofstream(dropFolder() / ("A" + std::to_string(side) + ".xmp")) << "<x:xmpmeta/>";
    for (int32_t id = 0; id <= kDropped; ++id) {
      const int32_t side = id < kDropped ? 1 : 0;
      const auto picture = pagetest::solidPicture(side ? kWidth : 1, side ? kHeight : 1, testsupport::ColourOf(id));
      const fs::path file = dropFolder() / ((side ? "P" + std::to_string(100 + id) : std::string("Z")) + ".png");
      ASSERT_TRUE(picture->Image().save(QString::fromStdString(file.string()), "PNG"));
    }
  }

  // The page's pictures, one pixel each, as earlier drops left them in the store.
  void fillThePage() const {
    fs::create_directories(store());
    for (int32_t number = 0; number < GetParam().onThePage; ++number)
      std::ofstream(storeFile(number), std::ios::binary) << "P6\n1 1\n255\n" << std::string(3, '\x40');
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

  int64_t freeBytes() const {
    struct statvfs room {};
    return ::statvfs(store().c_str(), &room) == 0 ? static_cast<int64_t>(room.f_bavail * room.f_frsize) : -1;
  }

  std::string noRoom() const { return "Im Bildspeicher " + store().string() + " ist kein Platz mehr."; }
};

// The load ends at the picture the store refused: a later one that would still fit is not
// stored, so the store keeps the drop's pictures in their order. The message counts this
// drop's pictures, and the entries from the refused one on, whatever room the page had.
TEST_P(StoreFullTest, ADropIntoAFullStoreEndsThereAndSaysHowManyItKeptAndAnEditThatFindsNoRoomSaysSo) {
  Window1* const opened = openOverASmallStore();
  if (opened == nullptr) return;
  Window1& window = *opened;
  ASSERT_NE(window.ff, nullptr);
  ASSERT_EQ(window.z, GetParam().onThePage);
  fw::Application application;  // the load's event pump runs only with one
  // The start's look at the store would come up within the load, and would make a removed
  // store again before the load finds it gone.
  window.Timer1().Mode(fw::Timer::kModeOff);
  std::vector<std::string> messages;
  const auto removeTheStore = [&] { fs::remove_all(store()); };
  if (GetParam().removal == Removal::BeforeTheDrop) removeTheStore();
  if (GetParam().removal == Removal::AfterTheDropsFirstPicture) pagetest::AfterTheNextPicture(window, removeTheStore);
  if (GetParam().removal != Removal::Never)
    messages.push_back("Fehler\n\nDer Bildspeicher " + store().string() +
                       " wurde von außen entfernt, seine Bilder sind verloren.");
  // A store made again holds only what the drop kept in it; the drop's pictures kept before
  // went with the lost one.
  const int32_t before = GetParam().removal == Removal::Never ? GetParam().onThePage : 0;
  const int32_t lost = GetParam().removal == Removal::AfterTheDropsFirstPicture ? 1 : 0;

  testing::internal::CaptureStderr();
  dropOnWindow(dropFolder());
  const bool told = toldTimes(messages.size() + 1);
  const std::string errorOutput = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(told) << "the full store was not said";

  const int32_t kept = window.z - before;
  EXPECT_GT(kept, 0);
  EXPECT_LT(kept, kDropped - lost);
  ASSERT_GE(freeBytes(), kPage) << "no room left for the picture of one pixel: the test shows nothing";
  const int32_t notTaken = kDropped + 1 - lost - kept;
  const std::string said = "Nur " + std::to_string(kept) + (kept == 1 ? " Bild" : " Bilder") + " gespeichert, " +
                           std::to_string(notTaken) + " Einträge des Ordners nicht übernommen: " + noRoom();
  messages.push_back("Fehler\n\n" + said);
  EXPECT_EQ(desktop->messages, messages);
  EXPECT_NE(errorOutput.find("bildseite: " + said + "\n"), std::string::npos) << errorOutput;
  // Every picture kept is whole, in its place, and nothing half-written lies beside them.
  EXPECT_EQ(storeNames(), firstStoreNames(before + kept));
  for (int32_t id = 0; id < kept; ++id) expectStored(before + id, testsupport::ColourOf(lost + id));

  const std::string first = testsupport::BytesOf(storeFile(before));
  window.drehen_R(before);
  ASSERT_TRUE(toldTimes(messages.size() + 1));
  // As the crop and colour windows save.
  window.wo = before + 1;
  window.bild_sichern(pagetest::solidPicture(kHeight, kWidth, testsupport::ColourOf(kDropped)));
  ASSERT_TRUE(toldTimes(messages.size() + 2));

  const std::string editLost = "Fehler\n\nDie Änderung ist nicht gespeichert: " + noRoom();
  messages.insert(messages.end(), 2, editLost);
  EXPECT_EQ(desktop->messages, messages);
  EXPECT_EQ(testsupport::BytesOf(storeFile(before)), first);
  EXPECT_EQ(storeNames(), firstStoreNames(before + kept));
}

INSTANTIATE_TEST_SUITE_P(Pages, StoreFullTest,
                         testing::Values(FullStore{"AnEmptyPage", 0, 5}, FullStore{"APageOfPictures", 3, 4},
                                         FullStore{"APageWithRoomForFewerThanTheDrop", 240, 2},
                                         FullStore{"NoFileLeft", 3, 4, 1},
                                         FullStore{"AStoreMadeAgain", 3, 4, 0, Removal::BeforeTheDrop},
                                         FullStore{"AStoreRemovedDuringTheDrop", 3, 4, 0,
                                                   Removal::AfterTheDropsFirstPicture}),
                         [](const testing::TestParamInfo<FullStore>& info) { return std::string(info.param.name); });

// "New" in the moment after a load into a full store ended, before its message is said:
// the store it speaks of is gone, and so is the message.
class StoreFullThenNewTest : public StoreFullTest {};

TEST_P(StoreFullThenNewTest, NewBeforeTheMessageIsSaidLeavesItUnsaid) {
  Window1* const opened = openOverASmallStore();
  if (opened == nullptr) return;
  Window1& window = *opened;
  ASSERT_NE(window.ff, nullptr);

  // The load runs to its end; its message waits for the next turn of the event loop.
  dropOnWindow(dropFolder());
  ASSERT_LT(window.z - GetParam().onThePage, kDropped);
  ASSERT_TRUE(desktop->messages.empty());
  click(window.loeschen());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);

  EXPECT_EQ(window.z, 0);
  EXPECT_TRUE(desktop->messages.empty());
}

INSTANTIATE_TEST_SUITE_P(Pages, StoreFullThenNewTest, testing::Values(FullStore{"APageOfPictures", 3, 2}),
                         [](const testing::TestParamInfo<FullStore>& info) { return std::string(info.param.name); });

}  // namespace
