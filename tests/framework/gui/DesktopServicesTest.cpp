/*
 * Checks the desktop services against the real Qt session and file system: which object answers as
 * the current services, the main screen, the pointer, quitting the event loop, the save-file
 * dialog, and moving folders to the user's Trash. The save-dialog tests share process-wide state
 * that SaveDialogTypes sets and takes back: two registered file types and the default locale. The
 * folder and Trash fixtures point HOME and the XDG folders into a fresh temporary folder through
 * EnvironmentGuard, declared after that folder so it exists first and is removed last. Trash tests
 * run on the Trash's own file system and, where /dev/shm is a file system of its own, on another.
 */
#include "framework/gui/DesktopServices.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QAbstractButton>
#include <QCursor>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLocale>
#include <QScreen>
#include <QTimer>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <typeinfo>

#include "framework/gui/FileType.h"
#include "framework/gui/Runtime.h"
#include "gui_support/FakeDesktop.h"
#include "support/TemporaryDirectory.h"

namespace {

namespace fs = std::filesystem;
using fw::DesktopServices;

TEST(DesktopServices, CurrentAnswersTheInstalledDesktop) {
  testsupport::TemporaryDirectory root;
  testsupport::FakeDesktopScope fake(root.Path());
  // The scope makes its fake the current desktop, so Current() must hand back that very object and
  // not a new one.
  EXPECT_EQ(&DesktopServices::Current(), &*fake);
}

TEST(DesktopServices, CurrentInstallsRealDesktopInPlaceOfPlainServices) {
  // Only plain system services are installed, so Current() has no desktop to answer with; the test
  // requires it to install a real one in their place, once, and answer with it on later calls.
  fw::SystemServices::Scope plain(std::make_unique<fw::SystemServices>());
  DesktopServices& desktop = DesktopServices::Current();
  EXPECT_EQ(typeid(desktop), typeid(DesktopServices));
  EXPECT_EQ(&fw::SystemServices::Current(), &desktop);
  EXPECT_EQ(&DesktopServices::Current(), &desktop);
}

TEST(DesktopServices, GlobalQuitGoesThroughTheInstalledDesktop) {
  testsupport::TemporaryDirectory root;
  testsupport::FakeDesktopScope fake(root.Path());
  fw::Quit(4);
  // Quit without a code counts as code 0, so the fake records 4 and then 0.
  fw::Quit();
  EXPECT_EQ(fake->quitCodes, (std::vector<int32_t>{4, 0}));
}

TEST(DesktopServices, MainScreenLeftAndWidthAreThePrimaryScreens) {
  DesktopServices desktop;
  // Without a primary screen there is nothing to compare against, so the test stops here.
  ASSERT_NE(QGuiApplication::primaryScreen(), nullptr);
  EXPECT_GT(desktop.MainScreenWidth(), 0);
  EXPECT_EQ(desktop.MainScreenWidth(), QGuiApplication::primaryScreen()->geometry().width());
  EXPECT_EQ(desktop.MainScreenLeft(), QGuiApplication::primaryScreen()->geometry().x());
}

TEST(DesktopServices, MousePositionFollowsThePointer) {
  DesktopServices desktop;
  for (QPoint point : {QPoint(37, 21), QPoint(5, 300)}) {
    // Two points far apart, so a pointer that happened to rest on one of them cannot pass the
    // test.
    QCursor::setPos(point);
    fw::ScreenPoint answered = desktop.MousePosition();
    EXPECT_EQ(answered.X, point.x());
    EXPECT_EQ(answered.Y, point.y());
  }
}

TEST(DesktopServices, QuitEndsTheEventLoopWithTheCode) {
  // A zero-delay single shot runs only once exec() has started the loop, so Quit(3) must end that
  // loop.
  QTimer::singleShot(0, [] { DesktopServices().Quit(3); });
  // Should Quit fail, the loop ends anyway after a bounded number of passes.
  int passes = 0;
  QTimer guard;
  // The guard fires on every pass of the loop; after 1000 passes it ends the loop with -1, so a
  // Quit that did nothing fails the checks below rather than hanging.
  QObject::connect(&guard, &QTimer::timeout, [&] {
    if (++passes == 1000) QCoreApplication::exit(-1);
  });
  guard.start(0);
  EXPECT_EQ(QCoreApplication::exec(), 3);
  // Fewer than 1000 passes shows it was the Quit that ended the loop.
  EXPECT_LT(passes, 1000);
}

struct SaveDialogCase {
  std::string typeName;
  std::string filter;  // empty: no filter of its own
  std::string suffix;
};

// Lets gtest name a failing case by its type name and not by its raw bytes.
void PrintTo(const SaveDialogCase& c, std::ostream* out) { *out << c.typeName; }

// The program's two file types, registered; the language is English unless a test says
// otherwise.
class SaveDialogTypes {
public:
  // "All" has no extensions and "application/pdf" has ".pdf". mLocale was built before this body
  // runs, so it holds the default locale from before the switch to English.
  SaveDialogTypes() {
    auto all = std::make_shared<fw::FileType>();
    all->Name = "All";
    auto pdf = std::make_shared<fw::FileType>();
    pdf->Name = "application/pdf";
    pdf->Extensions = ".pdf";
    fw::FileType::Register(all);
    fw::FileType::Register(pdf);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  }
  ~SaveDialogTypes() {
    QLocale::setDefault(mLocale);
    // The types are unregistered so that no later test sees them.
    fw::FileType::UnregisterAll();
  }
  SaveDialogTypes(const SaveDialogTypes&) = delete;
  SaveDialogTypes& operator=(const SaveDialogTypes&) = delete;

private:
  QLocale mLocale;
};

class DesktopServicesSaveDialog : public testing::TestWithParam<SaveDialogCase> {
protected:
  // Each parameterized test gets the types registered for its whole run.
  SaveDialogTypes mTypes;
};

TEST_P(DesktopServicesSaveDialog, ProposesTheNameWithTheTypesExtension) {
  const SaveDialogCase& c = GetParam();
  auto dialog = DesktopServices::NewSaveFileDialog("Seite.pdf", c.typeName);
  EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
  // "APPLICATION/PDF" must give the same suffix and filter as "application/pdf", so the type
  // lookup ignores case. An unknown type gives no suffix, like "All".
  EXPECT_EQ(dialog->defaultSuffix().toStdString(), c.suffix);
  if (c.filter.empty()) {
    EXPECT_EQ(dialog->nameFilters().size(), 1);
    // Without a filter of its own the dialog keeps a single filter that names no extension.
    EXPECT_FALSE(dialog->nameFilters().join(' ').contains(QStringLiteral("*.")));
  } else {
    EXPECT_EQ(dialog->nameFilters(), QStringList{QString::fromStdString(c.filter)});
  }
  ASSERT_EQ(dialog->selectedFiles().size(), 1);
  // Only the end is checked, because the folder depends on the user's folders.
  EXPECT_TRUE(dialog->selectedFiles().front().endsWith(QStringLiteral("/Seite.pdf")))
      << dialog->selectedFiles().front().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Types, DesktopServicesSaveDialog,
                         testing::Values(SaveDialogCase{"application/pdf",
                                                        "PDF document (*.pdf)", "pdf"},
                                         SaveDialogCase{"APPLICATION/PDF",
                                                        "PDF document (*.pdf)", "pdf"},
                                         SaveDialogCase{"All", "", ""},
                                         SaveDialogCase{"image/unknown", "", ""}));

std::string contentOf(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  // A missing or unreadable file gives an empty string, so a missing file fails the comparisons
  // instead of throwing.
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const fs::path& file, const std::string& content) {
  // Makes any missing parent folders first, so a nested path can be written in one call.
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << content;
}

// The text with URI escapes (%20) replaced by their bytes: Qt writes the path in the Trash's
// info file as it is, the copy into the Trash escapes it.
std::string unescaped(const std::string& text) {
  std::string bytes;
  for (size_t i = 0; i < text.size(); ++i) {
    // A '%' needs two characters after it to be decoded. For example "Tempo%207" gives "Tempo 7",
    // and a '%' in the last two places is kept as it is.
    if (text[i] == '%' && i + 2 < text.size()) {
      bytes += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      bytes += text[i];
    }
  }
  return bytes;
}

// Makes the folder and returns its path, so a member initializer can both create a folder and pass
// it to an EnvironmentGuard.
std::string madeFolder(const fs::path& folder) {
  fs::create_directories(folder);
  return folder.string();
}

// Sets an environment variable (nullptr: removes it) for the guard's lifetime.
class EnvironmentGuard {
public:
  EnvironmentGuard(const char* name, const char* value) : mName(name) {
    // An unset variable leaves mPrevious empty, so the destructor removes the variable again
    // instead of setting it to an empty string.
    if (const char* previous = std::getenv(name)) mPrevious = previous;
    set(value);
  }
  ~EnvironmentGuard() { set(mPrevious ? mPrevious->c_str() : nullptr); }
  EnvironmentGuard(const EnvironmentGuard&) = delete;
  EnvironmentGuard& operator=(const EnvironmentGuard&) = delete;

private:
  void set(const char* value) {
    if (value)
      ::setenv(mName.c_str(), value, 1);
    else
      ::unsetenv(mName.c_str());
  }
  std::string mName;
  std::optional<std::string> mPrevious;
};

// A desktop names a type by its MIME type's description in the user's language.
TEST(DesktopServicesSaveDialogFilter, NamesTheTypeAsTheDesktopDoesInTheUsersLanguage) {
  SaveDialogTypes types;
  struct LanguageCase {
    QLocale::Language language;
    QLocale::Territory territory;
    const char* filter;
  };
  // Swiss German must give the same text as German, so the description follows the language and
  // not the territory.
  const LanguageCase cases[] = {
      {QLocale::German, QLocale::Germany, "PDF-Dokument (*.pdf)"},
      {QLocale::German, QLocale::Switzerland, "PDF-Dokument (*.pdf)"},
      {QLocale::English, QLocale::UnitedKingdom, "PDF document (*.pdf)"},
      {QLocale::French, QLocale::France, "document PDF (*.pdf)"},
  };
  for (const LanguageCase& c : cases) {
    const QLocale locale(c.language, c.territory);
    SCOPED_TRACE(locale.name().toStdString());
    QLocale::setDefault(locale);
    auto dialog = DesktopServices::NewSaveFileDialog("Seite.pdf", "application/pdf");
    EXPECT_EQ(dialog->nameFilters(), QStringList{QString::fromUtf8(c.filter)});
  }
}

// Home and the user's configuration point into a temporary folder for each test.
class DesktopServicesSaveDialogFolder : public testing::Test {
protected:
  fs::path home() const { return mRoot / "home"; }

  testsupport::TemporaryDirectory mRoot;
  SaveDialogTypes mTypes;
  // Members are built in declaration order, so mRoot exists before these folders are made inside
  // it, and HOME is restored before the folder is removed.
  EnvironmentGuard mHome{"HOME", madeFolder(mRoot / "home").c_str()};
  EnvironmentGuard mConfigHome{"XDG_CONFIG_HOME", madeFolder(mRoot / "config").c_str()};
};

TEST_F(DesktopServicesSaveDialogFolder, OpensInTheUsersDocumentsFolder) {
  struct FolderCase {
    const char* name;
    const char* userDirs;  // the desktop's list of the user's folders; nullptr: none
    const char* made;      // the folder made in home; nullptr: none
    const char* opened;    // in home; "" is home itself
  };
  const FolderCase cases[] = {
      {"Documents", nullptr, "Documents", "Documents"},
      {"named by the desktop", "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n", "Dokumente", "Dokumente"},
      {"no documents folder", nullptr, nullptr, ""},
  };
  for (const FolderCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from an empty home and no list of user folders, so no case inherits what an
    // earlier case made.
    fs::remove_all(mRoot / "config" / "user-dirs.dirs");
    fs::remove_all(home());
    fs::create_directories(home());
    // The desktop's list of user folders is read from XDG_CONFIG_HOME, which the fixture points at
    // mRoot/config.
    if (c.userDirs) std::ofstream(mRoot / "config" / "user-dirs.dirs") << c.userDirs;
    if (c.made) fs::create_directories(home() / c.made);

    auto dialog = DesktopServices::NewSaveFileDialog("Seite.pdf", "application/pdf");

    // An empty "opened" means the dialog should fall back to home itself.
    const fs::path expected = std::string(c.opened).empty() ? home() : home() / c.opened;
    EXPECT_EQ(dialog->directory().absolutePath().toStdString(), expected.string());
    ASSERT_EQ(dialog->selectedFiles().size(), 1);
    EXPECT_EQ(dialog->selectedFiles().front().toStdString(), (expected / "Seite.pdf").string());
  }
}

// The dialog's buttons, as "Save|Cancel" without their shortcut marks.
std::string buttonTexts(const QFileDialog& dialog) {
  const auto* box = dialog.findChild<QDialogButtonBox*>();
  if (box == nullptr) return "no buttons";
  QStringList texts;
  // Shortcut marks are removed and the texts sorted, so the result does not depend on the
  // platform's button order. English gives "Cancel|Save".
  for (const QAbstractButton* button : box->buttons()) texts << button->text().remove(u'&');
  texts.sort();
  return texts.join(u'|').toStdString();
}

// Qt reads the desktop's language once, when its application starts: a new process of this
// test program, started on a German desktop, makes the dialog and reports its buttons.
TEST(DesktopServicesSaveDialogLanguage, SpeaksGermanOnAGermanDesktop) {
  // The threadsafe style runs the child as a fresh process of the test program, so Qt starts anew
  // there and reads the German settings.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EnvironmentGuard all("LC_ALL", "de_DE.UTF-8");
  EnvironmentGuard lang("LANG", "de_DE.UTF-8");
  // LANGUAGE is removed because it takes precedence over LANG for messages and could keep the
  // dialog in another language.
  EnvironmentGuard language("LANGUAGE", nullptr);
  EXPECT_EXIT(
      {
        fw::Runtime::InstallTranslations();
        auto dialog = DesktopServices::NewSaveFileDialog("Seite.pdf", "application/pdf");
        std::cerr << "[" << buttonTexts(*dialog) << "]";
        // Ends at once, without tearing Qt down: the test program's end does that, in the
        // parent; here it would only be reported as held memory.
        std::_Exit(0);
      },
      testing::ExitedWithCode(0), "\\[Abbrechen\\|Speichern\\]");
}

// Home and the user's data folder point into a temporary folder for each test.
class DesktopServicesTrash : public testing::Test {
protected:
  // The Trash lies in XDG_DATA_HOME, which the fixture points at mRoot/data. That folder is not
  // made here.
  fs::path trash() const { return mRoot / "data" / "Trash"; }

  testsupport::TemporaryDirectory mRoot;
  // Qt takes an item that is not on the home folder's file system (nor is a missing home)
  // to that file system's own Trash.
  EnvironmentGuard mHome{"HOME", madeFolder(mRoot / "home").c_str()};
  EnvironmentGuard mDataHome{"XDG_DATA_HOME", (mRoot / "data").c_str()};
};

// The items to trash lie on the Trash's own file system (renamed in by Qt) or on another one
// (copied in): /dev/shm, a tmpfs like the runtime folder that holds the temporary folder.
class DesktopServicesTrashFrom : public DesktopServicesTrash,
                                 public testing::WithParamInterface<bool> {
protected:
  void SetUp() override {
    if (!GetParam()) {
      mItems = mRoot / "temp";
      return;
    }
    // mkdtemp replaces the six X's in place, which is why the pattern is a mutable string.
    std::string pattern = "/dev/shm/bildseite-test-XXXXXX";
    struct stat shm {}, root {};
    // Equal st_dev means /dev/shm lies on the same file system as the temporary folder, so the
    // "another file system" case would test nothing new and is skipped.
    if (::stat(mRoot.Path().c_str(), &root) != 0 || ::mkdtemp(pattern.data()) == nullptr ||
        ::stat(pattern.c_str(), &shm) != 0 || shm.st_dev == root.st_dev)
      GTEST_SKIP() << "/dev/shm is no file system of its own here";
    mItems = pattern;
  }
  void TearDown() override {
    // Only the /dev/shm folder needs removing here; the other case's items lie under mRoot, which
    // removes itself.
    if (GetParam() && !mItems.empty()) fs::remove_all(mItems);
  }

  fs::path mItems;
};

TEST_P(DesktopServicesTrashFrom, FolderLandsInTheUsersTrashWithItsFiles) {
  // The spaces in the name are escaped as %20 in the copy into the Trash, which is why the Path
  // line is compared unescaped.
  const fs::path store = mItems / "Tempo 7-3-9-5-3";
  writeFile(store / "Bild0", "picture bytes");
  writeFile(store / "inner" / "Bild1", "more bytes");

  EXPECT_TRUE(DesktopServices().MoveToTrash(fw::FolderItem(store)));

  EXPECT_FALSE(fs::exists(store));
  const fs::path trashed = trash() / "files" / "Tempo 7-3-9-5-3";
  EXPECT_EQ(contentOf(trashed / "Bild0"), "picture bytes");
  EXPECT_EQ(contentOf(trashed / "inner" / "Bild1"), "more bytes");
  const std::string info = contentOf(trash() / "info" / "Tempo 7-3-9-5-3.trashinfo");
  // rfind starting at 0 returns 0 only when the info file begins with the header.
  EXPECT_EQ(info.rfind("[Trash Info]\n", 0), 0u) << info;
  EXPECT_NE(unescaped(info).find("\nPath=" + store.string() + "\n"), std::string::npos) << info;
  EXPECT_NE(info.find("\nDeletionDate="), std::string::npos) << info;
  for (const fs::path& folder : {trash(), trash() / "files", trash() / "info"}) {
    struct stat status {};
    ASSERT_EQ(::stat(folder.c_str(), &status), 0) << folder;
    // Masking with 077 keeps only the group and other permission bits, which must all be zero.
    EXPECT_EQ(status.st_mode & 077, 0u) << folder << " is open to others";
  }
}

TEST_P(DesktopServicesTrashFrom, TwoItemsOfOneNameAreBothKept) {
  writeFile(mItems / "first" / "Tempo" / "Bild0", "first");
  writeFile(mItems / "second" / "Tempo" / "Bild0", "second");

  DesktopServices desktop;
  EXPECT_TRUE(desktop.MoveToTrash(fw::FolderItem(mItems / "first" / "Tempo")));
  EXPECT_TRUE(desktop.MoveToTrash(fw::FolderItem(mItems / "second" / "Tempo")));

  std::set<std::string> kept;
  // The second "Tempo" has to be stored under a different name. Reading Bild0 from every entry
  // shows that both contents are kept.
  for (const auto& entry : fs::directory_iterator(trash() / "files"))
    kept.insert(contentOf(entry.path() / "Bild0"));
  EXPECT_EQ(kept, (std::set<std::string>{"first", "second"}));
  EXPECT_EQ(std::distance(fs::directory_iterator(trash() / "info"), fs::directory_iterator()), 2);
}

INSTANTIATE_TEST_SUITE_P(FileSystems, DesktopServicesTrashFrom, testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Another" : "TheTrashs"; });

TEST_F(DesktopServicesTrash, WithoutADataFolderNamedTheTrashIsInHome) {
  // With XDG_DATA_HOME unset, the Trash must fall back to HOME/.local/share/Trash.
  EnvironmentGuard unset("XDG_DATA_HOME", nullptr);
  writeFile(mRoot / "temp" / "Tempo" / "Bild0", "bytes");

  EXPECT_TRUE(DesktopServices().MoveToTrash(fw::FolderItem(mRoot / "temp" / "Tempo")));

  const fs::path homeTrash = mRoot / "home" / ".local" / "share" / "Trash";
  EXPECT_EQ(contentOf(homeTrash / "files" / "Tempo" / "Bild0"), "bytes");
  EXPECT_TRUE(fs::exists(homeTrash / "info" / "Tempo.trashinfo"));
}

TEST_F(DesktopServicesTrash, MissingItemRootAndFoldersHoldingTheTrashAreRefused) {
  fs::create_directories(trash());
  DesktopServices desktop;
  // Refused are a missing path, the root folder, the data folder that holds the Trash, and the
  // Trash itself.
  for (const fs::path& item : {mRoot / "gone", fs::path("/"), mRoot / "data", trash()}) {
    EXPECT_FALSE(desktop.MoveToTrash(fw::FolderItem(item))) << item;
    // A refused item that existed must still exist afterwards.
    EXPECT_TRUE(item == mRoot / "gone" || fs::exists(item)) << item;
  }
}

}  // namespace
