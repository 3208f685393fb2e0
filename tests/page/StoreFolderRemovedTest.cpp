#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QString>
#include <filesystem>
#include <fstream>
#include <iterator>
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
// nothing more of it.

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

class StoreFolderRemovedTest : public pagetest::MainWindowFixture, public testing::WithParamInterface<Removal> {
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
};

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

}  // namespace
