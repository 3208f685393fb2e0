/*
 * Checks that when the picture store's folder cannot be used, the main window still opens without
 * a store and says so once at the start and once per drop. It also checks that such a window
 * leaves the files below the test folder as `FilesBelow` lists them, and that each cause has its
 * own wording. The fixture saves the user's pictures and a picture to drop, and a shared helper
 * runs a start, two drops, `drehen_R`, the timer, the help and the close against the
 * `FakeDesktop`, which records messages and quit codes. Parameterized suites cover refusals the
 * store makes on its own, which report no write fault and show no message, and causes made for
 * real on this system, which must reach both the window and standard error. Two plain tests check
 * `StoreMessages`' texts directly.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <ostream>

#include <QApplication>
#include <QImage>
#include <QString>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "MainWindowFixture.h"
#include "framework/core/FolderItem.h"
#include "framework/core/FolderRefused.h"
#include "framework/core/SystemServices.h"
#include "framework/gui/Timer.h"
#include "framework/gui/Window.h"
#include "help/Hilfefenster.h"
#include "page/PictureStore.h"
#include "page/StoreMessages.h"
#include "page/Window1.h"
#include "support/FileContents.h"
#include "support/SmallFileSystem.h"

// Where the store's folder cannot be used, the program keeps no picture: it says so, and
// writes nothing.

namespace {

namespace fs = std::filesystem;

// Builds the full text a desktop records: the heading, a blank line, then the sentence naming the
// folder followed by the cause; for example folder "/t/Tempo" and `kALink` give "Fehler\n\nKann
// den Bildspeicher nicht benutzen: /t/Tempo. " followed by the link text.
std::string toldOf(const fs::path& folder, const std::string& cause) {
  return "Fehler\n\nKann den Bildspeicher nicht benutzen: " + folder.string() + ". " + cause;
}

// The cause texts that are shared by the live cases and the wording table, so both check against
// one spelling.
const char* const kALink = "Dort liegt ein Verweis statt eines Ordners.";
const char* const kOtherUsers = "Der Ordner gehört einem anderen Benutzer.";

class StoreMessageTest : public pagetest::MainWindowFixture {
protected:
  // The user's own folder, which the link cases point the store at; its files carry store file
  // names, so any write through the link would change them.
  fs::path userFolder() const { return folder / "Pictures"; }
  fs::path dropped() const { return folder / "dropped.png"; }

  // The user's own pictures, named as store files are, and a picture to drop.
  void makePictures() const {
    // Bild0 is saved as PNG and Bild1 as JPEG, so both formats stand behind the link; an `ASSERT`
    // here ends only this helper, not the calling test.
    fs::create_directories(userFolder());
    const auto picture = pagetest::solidPicture(30, 20, qRgb(200, 40, 40));
    ASSERT_TRUE(picture->Image().save(QString::fromStdString((userFolder() / "Bild0").string()), "PNG"));
    ASSERT_TRUE(picture->Image().save(QString::fromStdString((userFolder() / "Bild1").string()), "JPEG"));
    ASSERT_TRUE(picture->Image().save(QString::fromStdString(dropped().string()), "PNG"));
  }

  // A start, two drops and a turn: the user is told at the start and at each drop, and
  // the help and the close still work.
  void expectToldAndUsable(testsupport::FakeDesktop& told, const fs::path& unusable, const std::string& cause) {
    Window1& window = Window1::instance();
    // No folder object exists for an unusable store.
    EXPECT_EQ(window.ff, nullptr);
    // The message is posted rather than shown at once, so nothing is recorded before the queued
    // calls run.
    EXPECT_TRUE(told.messages.empty()) << "said once the window shows";
    // Delivering the posted meta-call events runs the queued message.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    EXPECT_EQ(told.messages, std::vector<std::string>{toldOf(unusable, cause)});
    dropOnWindow(dropped());
    dropOnWindow(dropped());
    // Each drop adds one more identical message: the start plus two drops give three.
    EXPECT_EQ(told.messages, std::vector<std::string>(3, toldOf(unusable, cause)));
    // No drop counts a picture while there is no store.
    EXPECT_EQ(window.z, 0);
    // Only that this call returns matters here; the checks below show the window still works
    // afterwards.
    window.drehen_R(1);

    // Timer1 must still fire with no store to remake.
    EXPECT_TRUE(window.Timer1().FireNow());
    click(window.hilfe());
    ASSERT_NE(fw::Window::Open<Hilfefenster>(), nullptr);
    EXPECT_TRUE(fw::Window::Open<Hilfefenster>()->Visible());
    fw::Window::Open<Hilfefenster>()->Close();
    // The close arms Timer3; only its firing quits, with code 0, recorded once.
    click(window.aus());
    EXPECT_TRUE(window.Timer3().FireNow());
    EXPECT_EQ(told.quitCodes, std::vector<int32_t>{0});
  }
};

TEST_F(StoreMessageTest, ATempoLinkedToAUsersFolderIsToldOfAndItsFilesKeepTheirBytes) {
  makePictures();
  // The snapshot is taken after the link exists, so only writes made by the window can change it.
  fs::create_directory_symlink(userFolder(), store());
  const auto before = testsupport::FilesBelow(folder.Path());

  expectToldAndUsable(*desktop, store(), kALink);

  EXPECT_EQ(testsupport::FilesBelow(folder.Path()), before);
}

// Refuses the temporary folder as owned by another user, a cause the test cannot make for real
// without a second account.
class OtherUsersTemporaryFolder : public testsupport::FakeDesktop {
public:
  using FakeDesktop::FakeDesktop;
  fs::path TemporaryFolder() override {
    throw fw::FolderRefused(fw::SystemServices::TemporaryFolderPlace(), fw::FolderRefused::Cause::OtherUsers);
  }
};

TEST_F(StoreMessageTest, ATemporaryFolderOfAnotherUsersIsToldOfAndNothingIsWritten) {
  makePictures();
  // The `unique_ptr` handed to the Scope owns this object. The resource folder and tick step are
  // copied from the fixture's desktop, so only the temporary folder differs.
  auto* refusing = new OtherUsersTemporaryFolder(folder / "refusing");
  refusing->resourceFolder = desktop->resourceFolder;
  refusing->tickStep = desktop->tickStep;
  fw::SystemServices::Scope scope{std::unique_ptr<fw::SystemServices>(refusing)};
  const auto before = testsupport::FilesBelow(folder.Path());

  // Messages are read from the refusing desktop, and the named folder is the temporary folder's
  // place, not `store()`.
  expectToldAndUsable(*refusing, fw::SystemServices::TemporaryFolderPlace(), kOtherUsers);

  EXPECT_EQ(testsupport::FilesBelow(folder.Path()), before);
}

// The control case: with a usable store a drop counts one picture and nothing is said.
TEST_F(StoreMessageTest, AUsableStoreIsNotToldOf) {
  makePictures();
  Window1& window = Window1::instance();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
  dropOnWindow(dropped());
  EXPECT_EQ(window.z, 1);
  EXPECT_TRUE(desktop->messages.empty());
}

// --- Refusals of the store's own, which are no disk's fault ---

// What stands at store file Bild0 when an edit is saved over it, and the edit's picture.
struct StoreRefusal {
  const char* name;
  // Puts something at the given store entry before the save is tried.
  std::function<void(const fs::path& entry)> make;
  // When false, the save is given `nullptr` instead of a picture.
  bool withPicture;
};

// Lets gtest print the case by its name in failure output.
void PrintTo(const StoreRefusal& r, std::ostream* out) { *out << r.name; }

class StoreRefusalTest : public StoreMessageTest, public testing::WithParamInterface<StoreRefusal> {};

TEST_P(StoreRefusalTest, IsNoWriteFaultAndIsNotSaid) {
  Window1& window = Window1::instance();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
  // These refusals need an existing store, unlike the cases above.
  ASSERT_NE(window.ff, nullptr);
  const fs::path entry = window.ff->Path() / "Bild0";
  GetParam().make(entry);
  // The snapshot is taken after `make`, so the setup itself is not counted as a write.
  const auto before = testsupport::FilesBelow(folder.Path());
  const auto picture = GetParam().withPicture ? pagetest::solidPicture(30, 20, qRgb(40, 200, 40)) : nullptr;

  // The fault is preset to a real fault so that finding None afterwards proves `Save` wrote it.
  fw::WriteFault fault = fw::WriteFault::NoSpace;
  // `Save` refuses, yet it reports no write fault: the obstacle is the store's own, not the
  // disk's.
  EXPECT_FALSE(PictureStore::Save(window.ff.get(), picture, 0, &fault));
  EXPECT_EQ(fault, fw::WriteFault::None);
  // `wo` = 1 makes `bild_sichern` address Bild0, just as `Window1Test` reads back `sichernO`'s
  // entry 2 with `wo` = 3.
  window.wo = 1;
  window.bild_sichern(picture);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
  EXPECT_TRUE(desktop->messages.empty());
  EXPECT_EQ(testsupport::FilesBelow(folder.Path()), before);
}

// The three refusals: Bild0 holds a real picture but the save gets none, Bild0 is a folder, or
// Bild0 is a named pipe. Test names come from each case's name.
INSTANTIATE_TEST_SUITE_P(
    Refusals, StoreRefusalTest,
    testing::Values(StoreRefusal{"NoPicture",
                                 [](const fs::path& entry) {
                                   // A failed `ASSERT` inside the lambda returns only from the
                                   // lambda, but gtest still records the failure.
                                   ASSERT_TRUE(pagetest::solidPicture(30, 20, qRgb(200, 40, 40))
                                                   ->SaveAsPicture(fw::FolderItem(entry)));
                                 },
                                 false},
                    StoreRefusal{"AFolder", [](const fs::path& entry) { fs::create_directory(entry); }, true},
                    StoreRefusal{"APipe", [](const fs::path& entry) { ASSERT_EQ(::mkfifo(entry.c_str(), 0600), 0); },
                                 true}),
    [](const testing::TestParamInfo<StoreRefusal>& info) { return std::string(info.param.name); });

// --- Each cause the system gives, its own text ---

// What stands at "Tempo" at the start, made for real; false when this system cannot make it.
struct StoreCause {
  const char* name;
  // Returns false when this system refuses to build the case, and the test is then skipped.
  std::function<bool(const fs::path& tempo, const fs::path& userFolder)> make;
  // The store's place on a read-only file system of its own.
  bool readOnly;
  // The cause text expected after the folder name.
  const char* told;
};

void PrintTo(const StoreCause& c, std::ostream* out) { *out << c.name; }

class StoreCauseTest : public StoreMessageTest, public testing::WithParamInterface<StoreCause> {};

TEST_P(StoreCauseTest, TheWindowSaysWhatStandsInTheWayAndWritesItToTheErrorOutput) {
  if (GetParam().readOnly) {
    // The store's place is put on a 64 KiB read-only file system; when none can be made, the test
    // returns without failing.
    const auto small = testsupport::SmallFileSystem::ForThisTest({64 * 1024, true});
    if (!small) return;
    desktop->temporaryFolder = *small;
  }
  makePictures();
  // `make` runs after `makePictures`, so a link case has a filled user folder to point at.
  if (!GetParam().make(store(), userFolder())) GTEST_SKIP() << "this system makes no such folder here";

  // Standard error is captured across the window's start and the delivery of its posted message.
  testing::internal::CaptureStderr();
  Window1& window = Window1::instance();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
  const std::string errorOutput = testing::internal::GetCapturedStderr();

  EXPECT_EQ(window.ff, nullptr);
  const std::string told = toldOf(store(), GetParam().told);
  EXPECT_EQ(desktop->messages, std::vector<std::string>{told});
  // The heading and blank line are cut off, so for a link the expected line reads "bildseite: Kann
  // den Bildspeicher nicht benutzen: …/Tempo. " followed by the cause text and a newline.
  EXPECT_NE(errorOutput.find("bildseite: " + told.substr(std::string("Fehler\n\n").size()) + "\n"), std::string::npos)
      << errorOutput;
}

INSTANTIATE_TEST_SUITE_P(
    Causes, StoreCauseTest,
    testing::Values(StoreCause{"ALink",
                               [](const fs::path& tempo, const fs::path& user) {
                                 // A link to the user's folder stands where the store should be.
                                 fs::create_directory_symlink(user, tempo);
                                 return true;
                               },
                               false, kALink},
                    StoreCause{"AFile",
                               [](const fs::path& tempo, const fs::path&) {
                                 // The temporary stream writes a plain file at the store's place
                                 // and closes it at the end of the statement.
                                 std::ofstream(tempo) << "a note";
                                 return true;
                               },
                               false, "Dort liegt eine Datei statt eines Ordners."},
                    StoreCause{"AnotherUsersFolder",
                               [](const fs::path& tempo, const fs::path&) {
                                 fs::create_directory(tempo);
                                 // Giving the folder to another user ID succeeds as a rule only
                                 // with privilege; when it fails, the case is skipped.
                                 return ::chown(tempo.c_str(), ::geteuid() + 1, ::getegid()) == 0;
                               },
                               false, kOtherUsers},
                    StoreCause{"AReadOnlyFileSystem", [](const fs::path&, const fs::path&) { return true; }, true,
                               "Der Ordner lässt sich nicht anlegen: Das Dateisystem ist schreibgeschützt."}),
    [](const testing::TestParamInfo<StoreCause>& info) { return std::string(info.param.name); });

// The causes no test can make for real, each with its own words too.
TEST(StoreMessagesTest, EachCauseOfTheSystemsHasItsOwnText) {
  using Cause = fw::FolderRefused::Cause;
  // Only texts are checked here; nothing on disk is touched.
  const fs::path tempo = "/run/user/1000/bildseite-1000/Tempo";
  // `Unusable` returns the sentence without the heading that `toldOf` adds.
  const std::string unusable = "Kann den Bildspeicher nicht benutzen: " + tempo.string() + ". ";
  const struct {
    Cause cause;
    int errorNumber;
    std::string told;
  } cases[] = {
      {Cause::NotMade, EROFS, "Der Ordner lässt sich nicht anlegen: Das Dateisystem ist schreibgeschützt."},
      {Cause::NotMade, ENOSPC, "Der Ordner lässt sich nicht anlegen: Es ist kein Platz mehr frei."},
      {Cause::NotMade, EDQUOT, "Der Ordner lässt sich nicht anlegen: Das Speicherkontingent ist erschöpft."},
      {Cause::NotMade, EACCES, "Der Ordner lässt sich nicht anlegen: Die Berechtigung fehlt."},
      {Cause::NotMade, EIO, "Der Ordner lässt sich nicht anlegen."},
      {Cause::NotPrivate, EPERM,
       "Der Ordner lässt sich nicht vor anderen Benutzern schützen: Die Berechtigung fehlt."},
      {Cause::OtherUsers, 0, kOtherUsers},
      {Cause::ALink, ELOOP, kALink},
      {Cause::NotAFolder, ENOTDIR, "Dort liegt eine Datei statt eines Ordners."},
  };
  // For the NotMade cause, the error number picks the reason added after the colon; EIO adds none,
  // and OtherUsers is checked with 0.
  for (const auto& c : cases)
    EXPECT_EQ(StoreMessages::Unusable(fw::FolderRefused(tempo, c.cause, c.errorNumber)), unusable + c.told);

  // The same path is reused as the store named in the write-fault texts.
  const fs::path store = "/run/user/1000/bildseite-1000/Tempo";
  const struct {
    int errorNumber;
    std::string told;
  } faults[] = {
      {ENOSPC, "Im Bildspeicher " + store.string() + " ist kein Platz mehr."},
      {EDQUOT, "Im Bildspeicher " + store.string() + " ist das Speicherkontingent erschöpft."},
      {EROFS, "Der Bildspeicher " + store.string() + " ist schreibgeschützt."},
      {EACCES, "In den Bildspeicher " + store.string() + " darf nicht geschrieben werden."},
      {EIO, "Beim Schreiben in den Bildspeicher " + store.string() + " ist ein Fehler aufgetreten."},
  };
  for (const auto& f : faults) {
    // `WriteFaultOf` turns each error number into the fault, and every fault's text ends both the
    // partial-load message and the unsaved-edit message.
    EXPECT_EQ(StoreMessages::NotAllStored(38, 262, store, fw::WriteFaultOf(f.errorNumber)),
              "Nur 38 Bilder gespeichert, 262 Einträge des Ordners nicht übernommen: " + f.told);
    EXPECT_EQ(StoreMessages::EditNotSaved(store, fw::WriteFaultOf(f.errorNumber)),
              "Die Änderung ist nicht gespeichert: " + f.told);
  }
}

// A drop's counts say what is known: the pictures kept, and the folder's entries from the
// refused picture on, which need not be pictures.
TEST(StoreMessagesTest, ALoadsCountsAreWordedForOneAndForMany) {
  // Singular and plural are chosen from both counts.
  const fs::path store = "/tmp/bildseite-1000/Tempo";
  const std::string noRoom = "Im Bildspeicher " + store.string() + " ist kein Platz mehr.";
  const struct {
    int32_t stored, notTaken;
    std::string told;
  } cases[] = {
      {0, 1, "Das Bild ist nicht gespeichert: "},
      {0, 12, "Kein Bild gespeichert, 12 Einträge des Ordners nicht übernommen: "},
      {1, 1, "Nur 1 Bild gespeichert, 1 Eintrag des Ordners nicht übernommen: "},
      {2, 7, "Nur 2 Bilder gespeichert, 7 Einträge des Ordners nicht übernommen: "},
  };
  // For example, 0 stored and 1 not taken give the single-picture sentence, while 0 and 12 give
  // the "none stored" form with a count.
  for (const auto& c : cases)
    EXPECT_EQ(StoreMessages::NotAllStored(c.stored, c.notTaken, store, fw::WriteFault::NoSpace), c.told + noRoom);
}

}  // namespace
