#include <gtest/gtest.h>
#include <fcntl.h>
#include <stdio.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QString>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "MainWindowFixture.h"
#include "framework/core/FolderItem.h"
#include "framework/gui/Timer.h"
#include "framework/media/Picture.h"
#include "page/PageGrid.h"
#include "page/PictureStore.h"
#include "page/Window1.h"
#include "support/FileContents.h"
#include "support/NumberedColours.h"

// The store is the folder the program holds: only the start takes a folder that already
// stands at its place; later it is counted, read, shown and discarded only through the
// folder held, and a store made anew is one the program made where nothing stood. What the
// user puts in its place (a folder of their own, by one atomic exchange, or a link) is the
// store's loss, said once, and is never written, made private, counted, shown or trashed.

namespace {

namespace fs = std::filesystem;
using testsupport::ColourOf;

// Every entry below a folder, the folder itself among them ("."): its mode, and the bytes
// of a file. Nothing where no folder stands.
std::map<std::string, std::string> snapshot(const fs::path& folder) {
  std::map<std::string, std::string> seen;
  if (!fs::is_directory(fs::symlink_status(folder))) return seen;
  const auto look = [&seen, &folder](const fs::path& entry) {
    const auto status = fs::symlink_status(entry);
    std::string what = std::to_string(static_cast<int>(status.permissions()));
    if (fs::is_regular_file(status)) what += " " + testsupport::BytesOf(entry);
    if (fs::is_directory(status)) what += " folder";
    seen[fs::relative(entry, folder).string()] = what;
  };
  look(folder);
  for (const auto& entry : fs::recursive_directory_iterator(folder)) look(entry.path());
  return seen;
}

// Exchanges the two entries in one step, as renameat2 does; false where the file system
// cannot.
bool exchange(const fs::path& one, const fs::path& other) {
  return ::renameat2(AT_FDCWD, one.c_str(), AT_FDCWD, other.c_str(), RENAME_EXCHANGE) == 0;
}

class StoreHeldFolderTest : public pagetest::MainWindowFixture {
protected:
  Window1& started() {
    Window1& window = Window1::instance();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    // The timer is driven by the test, at the moment each case names.
    window.Timer1().Mode(fw::Timer::kModeOff);
    return window;
  }

  // Pictures `first` to `first + count - 1`, each of its own colour, in a folder to drop.
  fs::path droppedFolder(const std::string& name, int first, int count) const {
    const fs::path dropped = folder / name;
    fs::create_directories(dropped);
    for (int id = first; id < first + count; ++id) {
      const auto picture = pagetest::solidPicture(30, 20, ColourOf(id));
      EXPECT_TRUE(picture->Image().save(QString::fromStdString((dropped / ("P" + std::to_string(id) + ".png")).string()),
                                        "PNG"));
    }
    return dropped;
  }

  // A folder of the user's, open to others as folders usually are: text files named as
  // store files are, a picture named as one, a file named as a new file a killed write
  // leaves, and a folder of its own.
  fs::path usersFolder(const fs::path& place) const {
    fs::create_directories(place / "Sub");
    for (const char* name : {"Bild0", "Bild1", "Bild5"}) std::ofstream(place / name) << "the user's own " << name;
    EXPECT_TRUE(pagetest::solidPicture(8, 6, ColourOf(9))->Image().save(QString::fromStdString((place / "Bild3").string()),
                                                                        "PNG"));
    std::ofstream(place / ".Bild2.abcdefghijkl.new") << "a file of the user's";
    std::ofstream(place / "other.txt") << "notes";
    std::ofstream(place / "Sub" / "inside.txt") << "more notes";
    fs::permissions(place, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
    return place;
  }

  int lossesTold() const {
    return static_cast<int>(std::count_if(desktop->messages.begin(), desktop->messages.end(), [](const std::string& told) {
      return told.find("wurde von außen entfernt") != std::string::npos;
    }));
  }

  void runTimer(Window1& window) {
    window.Timer1().Mode(fw::Timer::kModeOff);
    window.Timer1_Action(window.Timer1());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
  }

  void pressNew(Window1& window) {
    click(window.loeschen());
    window.Timer1().Mode(fw::Timer::kModeOff);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
  }
};

// The moment the user's folder takes the store's place, among a drop, "New", the timer a
// second after the start or "New", another drop and the close light.
enum class Step { Drop, New, Timer, Exchange, SecondDrop, Close };

struct Exchange {
  const char* name;
  std::vector<Step> steps;
  // The enclosing temporary folder is exchanged, with a folder of the user's holding their
  // own "Tempo", instead of the store itself.
  bool enclosing;
};

void PrintTo(const Exchange& e, std::ostream* out) { *out << e.name; }

class UsersFolderInTheStoresPlace : public StoreHeldFolderTest, public testing::WithParamInterface<Exchange> {};

TEST_P(UsersFolderInTheStoresPlace, IsNeitherWrittenNorMovedAndTheLossIsSaidOnce) {
  const fs::path first = droppedFolder("First", 0, 3);
  const fs::path second = droppedFolder("Second", 3, 2);
  // The user's folder, and where it stands once exchanged.
  const fs::path users = folder / "Mine";
  usersFolder(GetParam().enclosing ? users / "Tempo" : users);
  if (GetParam().enclosing) fs::permissions(users, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
  const fs::path exchangedWith = GetParam().enclosing ? desktop->temporaryFolder : store();
  const auto before = snapshot(users);
  Window1& window = started();

  for (const Step step : GetParam().steps) {
    switch (step) {
      case Step::Drop:
        dropOnWindow(first);
        // Kept where the store is still the program's.
        if (window.ff) {
          ASSERT_EQ(window.z, 3);
        }
        break;
      case Step::New:
        pressNew(window);
        break;
      case Step::Timer:
        runTimer(window);
        break;
      case Step::Exchange:
        if (!exchange(users, exchangedWith)) GTEST_SKIP() << "this file system exchanges no entries";
        break;
      case Step::SecondDrop:
        dropOnWindow(second);
        break;
      case Step::Close:
        click(window.aus());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        break;
    }
  }

  EXPECT_EQ(snapshot(exchangedWith), before) << "the user's folder was changed";
  std::vector<std::string> trashed;
  if (fs::exists(trash()))
    for (const auto& entry : fs::recursive_directory_iterator(trash())) trashed.push_back(entry.path().filename());
  EXPECT_EQ(std::count(trashed.begin(), trashed.end(), "other.txt"), 0) << "the user's folder went to the Trash";
  EXPECT_EQ(lossesTold(), 1) << testing::PrintToString(desktop->messages);
  EXPECT_EQ(window.ff, nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Moments, UsersFolderInTheStoresPlace,
    testing::Values(
        Exchange{"BeforeNew",
                 {Step::Drop, Step::Exchange, Step::New, Step::Timer, Step::SecondDrop, Step::Close},
                 false},
        Exchange{"BetweenNewAndTheTimer",
                 {Step::Drop, Step::New, Step::Exchange, Step::Timer, Step::SecondDrop, Step::Close},
                 false},
        Exchange{"BetweenTheStartAndTheTimer",
                 {Step::Exchange, Step::Timer, Step::Drop, Step::New, Step::SecondDrop, Step::Close},
                 false},
        Exchange{"TheEnclosingFolderBeforeNew",
                 {Step::Drop, Step::Exchange, Step::New, Step::Timer, Step::SecondDrop, Step::Close},
                 true}),
    [](const testing::TestParamInfo<Exchange>& info) { return std::string(info.param.name); });

TEST_F(StoreHeldFolderTest, AStoreOfAnEarlierRunRemovedBeforeTheTimerIsSaidAndTheNextDropStartsAtBild0) {
  for (int32_t number = 0; number < 3; ++number) storePicture(number, pagetest::solidPicture(30, 20, ColourOf(number)));
  Window1& window = started();
  ASSERT_EQ(window.z, 3);
  fs::remove_all(store());

  runTimer(window);
  EXPECT_EQ(desktop->messages, std::vector<std::string>{"Fehler\n\nDer Bildspeicher " + store().string() +
                                                        " wurde von außen entfernt, seine Bilder sind verloren."});
  EXPECT_EQ(window.z, 0);
  dropOnWindow(droppedFolder("Later", 5, 2));

  EXPECT_EQ(testsupport::NamesIn(store()), (std::set<std::string>{"Bild0", "Bild1"}));
  expectStored(0, ColourOf(5));
  expectStored(1, ColourOf(6));
  EXPECT_EQ(window.z, 2);
  EXPECT_EQ(window.PicturesShown(), 2);
  EXPECT_EQ(desktop->messages.size(), 1u);
}

// A folder of the user's holding a valid store picture and many other files, linked in the
// store's place.
class LinkInTheStoresPlace : public StoreHeldFolderTest {
protected:
  static constexpr int kLinkedFiles = 200;

  Window1& linkedPage() {
    const fs::path linked = folder / "Linked";
    fs::create_directories(linked);
    EXPECT_TRUE(pagetest::solidPicture(40, 30, ColourOf(9))->SaveAsPicture(fw::FolderItem(linked / "Bild0")));
    for (int i = 1; i < kLinkedFiles; ++i) std::ofstream(linked / ("note" + std::to_string(i))) << i;
    Window1& window = started();
    dropOnWindow(droppedFolder("First", 0, 3));
    EXPECT_EQ(window.PicturesShown(), 3);
    fs::rename(store(), folder / "moved away");
    fs::create_directory_symlink(linked, store());
    return window;
  }

  static int pixelsOf(const std::shared_ptr<fw::Picture>& picture, fw::Color colour) {
    if (!picture) return 0;
    const QImage image = picture->Image().convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if ((image.pixel(x, y) | 0xff000000u) == qRgb(colour.Red, colour.Green, colour.Blue)) ++count;
    return count;
  }
};

TEST_F(LinkInTheStoresPlace, NoneOfItsFilesIsCountedReadOrShown) {
  Window1& window = linkedPage();
  const fw::PrivateFolder* held = window.ff.get();
  ASSERT_NE(held, nullptr);

  EXPECT_EQ(PictureStore::Count(held), 0);
  EXPECT_FALSE(PictureStore::HasEntries(held));
  EXPECT_EQ(PictureStore::CountPictures(held), 0);
  EXPECT_EQ(PictureStore::Load(held, 0), nullptr);
  window.rechnen();
  EXPECT_EQ(window.aw * window.ah, PageGrid::For(0).Columns * PageGrid::For(0).Rows);
  window.zeigen();
  EXPECT_EQ(window.PicturesShown(), 0);
  EXPECT_EQ(pixelsOf(window.blattB, ColourOf(9)), 0);

  // The timer's look finds the loss, and says it with what stands there.
  runTimer(window);
  EXPECT_EQ(desktop->messages, std::vector<std::string>{"Fehler\n\nDer Bildspeicher " + store().string() +
                                                        " wurde von außen entfernt, seine Bilder sind verloren. "
                                                        "Kann den Bildspeicher nicht benutzen: " +
                                                        store().string() + ". Dort liegt ein Verweis statt eines Ordners."});
  EXPECT_EQ(window.PicturesShown(), 0);
  EXPECT_EQ(pixelsOf(window.blattB, ColourOf(9)), 0);
  EXPECT_EQ(pixelsOf(window.blatt1, ColourOf(9)), 0);
}

TEST_F(LinkInTheStoresPlace, AClickOnAPictureSaysTheLossOnceAndOpensNoToolWindow) {
  int opened = 0;
  Window1::SetToolWindowOpener([&opened](Window1&) {
    ++opened;
    return true;
  });
  Window1& window = linkedPage();
  QWidget* page = window.blatt().Widget();
  const auto mouse = [page](QEvent::Type type, Qt::MouseButtons held) {
    // Inside the first picture's cell.
    const QPointF local(40, 40);
    QMouseEvent event(type, local, page->mapToGlobal(local), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      held, Qt::NoModifier);
    QApplication::sendEvent(page, &event);
  };
  for (int clicks = 0; clicks < 2; ++clicks) {
    mouse(QEvent::MouseMove, Qt::NoButton);
    mouse(QEvent::MouseButtonPress, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, Qt::NoButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
  }
  Window1::SetToolWindowOpener({});

  EXPECT_EQ(opened, 0);
  EXPECT_EQ(lossesTold(), 1) << testing::PrintToString(desktop->messages);
  EXPECT_EQ(window.ff, nullptr);
  EXPECT_EQ(window.z, 0);
  EXPECT_EQ(window.PicturesShown(), 0);
}

// Printing and the PDF read the store as the page does: on a store swapped for a link they
// would put out empty cells without a word. The loss is said once instead, and neither
// dialog opens.
struct OutputButton {
  const char* name;
  fw::Canvas& (Window1::*button)() const;
};

void PrintTo(const OutputButton& output, std::ostream* out) { *out << output.name; }

class OutputOfALinkInTheStoresPlace : public LinkInTheStoresPlace, public testing::WithParamInterface<OutputButton> {};

TEST_P(OutputOfALinkInTheStoresPlace, SaysTheLossOnceAndPutsNothingOut) {
  Window1& window = linkedPage();
  click((window.*GetParam().button)());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);

  EXPECT_TRUE(desktop->saveDialogs.empty()) << testing::PrintToString(desktop->saveDialogs);
  EXPECT_EQ(desktop->printDialogs, 0);
  EXPECT_EQ(lossesTold(), 1) << testing::PrintToString(desktop->messages);
  EXPECT_EQ(window.ff, nullptr);
  EXPECT_EQ(window.PicturesShown(), 0);
}

INSTANTIATE_TEST_SUITE_P(Buttons, OutputOfALinkInTheStoresPlace,
                         testing::Values(OutputButton{"PDF", &Window1::sichern},
                                         OutputButton{"Print", &Window1::drucken}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
