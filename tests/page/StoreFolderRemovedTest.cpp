#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QImage>
#include <QString>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "BackgroundHook.h"
#include "MainWindowFixture.h"
#include "framework/gui/Timer.h"
#include "page/Window1.h"
#include "support/Eventually.h"
#include "support/FileContents.h"
#include "support/NumberedColours.h"

// The store's folder removed while the program runs, as a cleaner of temporary files or a
// user's rm does it: the next save makes it again as at the start and says once that its
// pictures are lost; the page then shows what the new store holds. A later drop says
// nothing more of it. Something else put in its place (a link, a folder not the store's) is
// the same loss: nothing is written there, and the store cannot be had again.

namespace {

namespace fs = std::filesystem;
using testsupport::ColourOf;

struct Removal {
  const char* name;
  // What stands in the folder's place once it is gone: nothing, or a file that keeps the
  // store from being made again.
  bool fileInItsPlace;
  // The next save is an edit's (as the crop and colour windows save) instead of a drop's.
  bool edit;
};

void PrintTo(const Removal& r, std::ostream* out) { *out << r.name; }

class StoreFolderLossTest : public pagetest::MainWindowFixture {
protected:
  // Pictures `first` to `first + count - 1`, each of its own colour, in a folder to drop.
  fs::path droppedFolder(const std::string& name, int first, int count) const {
    const fs::path dropped = folder / name;
    fs::create_directories(dropped);
    for (int id = first; id < first + count; ++id) {
      const fs::path file = dropped / ("P" + std::to_string(id) + ".png");
      const auto picture = pagetest::solidPicture(30, 20, ColourOf(id));
      EXPECT_TRUE(picture->Image().save(QString::fromStdString(file.string()), "PNG"));
    }
    return dropped;
  }

  bool toldOnce() {
    return testsupport::Eventually([&] {
      QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
      return !desktop->messages.empty();
    });
  }

  std::string lossTold() const {
    return "Fehler\n\nDer Bildspeicher " + store().string() + " wurde von außen entfernt, seine Bilder sind verloren.";
  }

  // The loss, and why the store cannot be had again.
  std::string lossTold(const std::string& cause) const {
    return lossTold() + " Kann den Bildspeicher nicht benutzen: " + store().string() + ". " + cause;
  }

  // A folder of the user's with text files named as store files are.
  fs::path usersFolder() const {
    const fs::path user = folder / "Notes";
    fs::create_directories(user);
    for (const char* name : {"Bild3", "Bild4"}) std::ofstream(user / name) << "the user's own " << name;
    return user;
  }
};

class StoreFolderRemovedTest : public StoreFolderLossTest, public testing::WithParamInterface<Removal> {};

TEST_P(StoreFolderRemovedTest, TheNextSaveMakesItAgainAndSaysTheLossOnce) {
  const fs::path first = droppedFolder("First", 0, 3);
  const fs::path second = droppedFolder("Second", 3, 2);
  Window1& window = Window1::instance();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
  // Its render would come up within a load, and its yields would count as the load's steps.
  window.Timer1().Mode(fw::Timer::kModeOff);
  dropOnWindow(first);
  ASSERT_EQ(window.z, 3);
  window.t[1] = "Urlaub";

  fs::remove_all(store());
  if (GetParam().fileInItsPlace) std::ofstream(store()) << "a note";
  // The load's steps, one after each entry it took.
  int32_t steps = 0;
  {
    const pagetest::BackgroundHook countSteps([&] { steps += window.Loading() ? 1 : 0; });
    if (GetParam().edit) {
      window.wo = 1;
      window.bild_sichern(pagetest::solidPicture(30, 20, ColourOf(5)));
    } else {
      dropOnWindow(second);
    }
  }
  ASSERT_TRUE(toldOnce()) << "the lost store was not said";
  // The load goes on into the store made again; where none could be made, it ends at the
  // entry that found it so, and no later entry is handed to a helper for nothing.
  EXPECT_EQ(steps, window.z);
  EXPECT_EQ(window.t[1], "");

  const int32_t keptBefore = window.z;
  dropOnWindow(droppedFolder("Third", 3 + keptBefore, 1));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
  if (GetParam().fileInItsPlace) {
    // The later drop is told only that the store cannot be used, as at the start.
    const std::string unusable =
        "Kann den Bildspeicher nicht benutzen: " + store().string() + ". Dort liegt eine Datei statt eines Ordners.";
    EXPECT_EQ(desktop->messages, (std::vector<std::string>{lossTold() + " " + unusable, "Fehler\n\n" + unusable}));
    EXPECT_EQ(window.ff, nullptr);
    EXPECT_EQ(window.z, 0);
    EXPECT_EQ(testsupport::BytesOf(store()), "a note");
    return;
  }
  EXPECT_EQ(desktop->messages, std::vector<std::string>{lossTold()});
  ASSERT_TRUE(fs::is_directory(fs::symlink_status(store())));
  EXPECT_EQ(fs::status(store()).permissions(), fs::perms::owner_all);
  // The edited picture was one of the lost store's: the new store starts empty.
  EXPECT_EQ(keptBefore, GetParam().edit ? 0 : 2);
  const int32_t kept = keptBefore + 1;
  EXPECT_EQ(window.z, kept);
  EXPECT_EQ(window.PicturesShown(), kept);
  EXPECT_EQ(static_cast<int32_t>(std::distance(fs::directory_iterator(store()), fs::directory_iterator())), kept);
  for (int32_t number = 0; number < kept; ++number) expectStored(number, ColourOf(3 + number));
}

INSTANTIATE_TEST_SUITE_P(Saves, StoreFolderRemovedTest,
                         testing::Values(Removal{"ADrop", false, false}, Removal{"AnEdit", false, true},
                                         Removal{"ADropWhereAFileStandsNow", true, false}),
                         [](const testing::TestParamInfo<Removal>& info) { return std::string(info.param.name); });


// What takes the store's place while the program runs: a link to a folder of the user's,
// or that folder itself, of the user's own or given to another user.
struct Taker {
  enum class Put { ALink, TheFolder, TheFolderGivenAway };
  const char* name;
  Put put;
  // The cause said, as the start says it.
  const char* cause;
};

void PrintTo(const Taker& t, std::ostream* out) { *out << t.name; }

// False where this system cannot make it.
bool putInPlace(const Taker& taker, const fs::path& store, const fs::path& user) {
  if (taker.put == Taker::Put::ALink) {
    fs::rename(store, store.parent_path() / "moved away");
    fs::create_directory_symlink(user, store);
    return true;
  }
  fs::remove_all(store);
  fs::rename(user, store);
  return taker.put == Taker::Put::TheFolder || ::chown(store.c_str(), ::geteuid() + 1, ::getegid()) == 0;
}

const Taker kALink{"ALinkToAUsersFolder", Taker::Put::ALink, "Dort liegt ein Verweis statt eines Ordners."};
const Taker kAUsersFolder{"AFolderOfTheUsersOwn", Taker::Put::TheFolder, "Dort liegt jetzt ein anderer Ordner."};
const Taker kAnotherUsersFolder{"AFolderOfAnotherUsers", Taker::Put::TheFolderGivenAway,
                                "Der Ordner gehört einem anderen Benutzer."};

class StoreFolderTakenTest : public StoreFolderLossTest, public testing::WithParamInterface<Taker> {};

TEST_P(StoreFolderTakenTest, TheNextDropWritesNothingThereAndSaysTheLossOnce) {
  const fs::path first = droppedFolder("First", 0, 3);
  const fs::path second = droppedFolder("Second", 3, 2);
  Window1& window = Window1::instance();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
  dropOnWindow(first);
  ASSERT_EQ(window.z, 3);
  const fs::path user = usersFolder();
  if (!putInPlace(GetParam(), store(), user)) GTEST_SKIP() << "this system makes no such folder here";
  // The user's files, wherever they are now.
  const fs::path behind = fs::is_symlink(store()) ? user : store();
  const auto before = testsupport::FilesBelow(behind);
  ASSERT_EQ(before.size(), 2u);
  const auto perms = fs::status(behind).permissions();

  dropOnWindow(second);
  const bool told = toldOnce();

  EXPECT_EQ(testsupport::FilesBelow(behind), before) << "a file there was written, added or taken";
  EXPECT_EQ(fs::status(behind).permissions(), perms);
  ASSERT_TRUE(told) << "the lost store was not said";
  EXPECT_EQ(desktop->messages, std::vector<std::string>{lossTold(GetParam().cause)});
  EXPECT_EQ(window.ff, nullptr);
  EXPECT_EQ(window.z, 0);
  EXPECT_EQ(window.PicturesShown(), 0);
}

INSTANTIATE_TEST_SUITE_P(Takers, StoreFolderTakenTest, testing::Values(kALink, kAUsersFolder, kAnotherUsersFolder),
                         [](const testing::TestParamInfo<Taker>& info) { return std::string(info.param.name); });

// An edit of the tool window's that saves, after the store was lost.
struct EditAfterALoss {
  const char* name;
  // Nothing when the folder is removed, else what takes its place.
  std::optional<Taker> taker;
  std::function<void(Window1&)> edit;
};

void PrintTo(const EditAfterALoss& e, std::ostream* out) { *out << e.name; }

class StoreLostBeforeAnEditTest : public StoreFolderLossTest, public testing::WithParamInterface<EditAfterALoss> {};

TEST_P(StoreLostBeforeAnEditTest, TheEditSaysTheLossOnceAndThePageStartsAnew) {
  const fs::path first = droppedFolder("First", 0, 3);
  Window1& window = Window1::instance();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
  dropOnWindow(first);
  ASSERT_EQ(window.z, 3);
  ASSERT_EQ(window.PicturesShown(), 3);
  window.t[2] = "Urlaub";
  const fs::path user = usersFolder();
  const auto before = testsupport::FilesBelow(user);
  if (GetParam().taker) {
    ASSERT_TRUE(putInPlace(*GetParam().taker, store(), user));
  } else {
    fs::remove_all(store());
  }

  GetParam().edit(window);
  const bool told = toldOnce();
  EXPECT_EQ(testsupport::FilesBelow(user), before) << "a file there was written, added or taken";
  ASSERT_TRUE(told) << "the lost store was not said";
  // A second edit finds the store as the first one left it.
  GetParam().edit(window);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);

  EXPECT_EQ(window.z, 0);
  EXPECT_EQ(window.t[2], "");
  EXPECT_EQ(window.PicturesShown(), 0);
  if (GetParam().taker) {
    EXPECT_EQ(desktop->messages, std::vector<std::string>{lossTold(GetParam().taker->cause)});
    EXPECT_EQ(window.ff, nullptr);
    return;
  }
  EXPECT_EQ(desktop->messages, std::vector<std::string>{lossTold()});
  ASSERT_NE(window.ff, nullptr);
  EXPECT_TRUE(fs::is_directory(fs::symlink_status(store())));
  EXPECT_EQ(fs::status(store()).permissions(), fs::perms::owner_all);
  EXPECT_TRUE(fs::is_empty(store()));
}

INSTANTIATE_TEST_SUITE_P(
    Edits, StoreLostBeforeAnEditTest,
    testing::Values(EditAfterALoss{"ATurnAfterTheRemoval", std::nullopt, [](Window1& w) { w.drehen_R(1); }},
                    EditAfterALoss{"ATurnAfterALinkTookItsPlace", kALink, [](Window1& w) { w.drehen_L(1); }},
                    EditAfterALoss{"ADeleteAfterTheRemoval", std::nullopt, [](Window1& w) { w.loesch(1); }},
                    EditAfterALoss{"ADeleteAfterALinkTookItsPlace", kALink, [](Window1& w) { w.loesch(1); }}),
    [](const testing::TestParamInfo<EditAfterALoss>& info) { return std::string(info.param.name); });

}  // namespace
