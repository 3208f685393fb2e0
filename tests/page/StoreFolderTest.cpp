/*
 * Tests the picture store's own folder without a window: saving under renames that accept fewer
 * flags, refusing unusable places, cleaning up after a killed run, and decodes held in memory. A
 * fixture gives each test a fresh temporary root with a fake desktop whose temporary folder holds
 * "Tempo". Helpers draw solid pictures whose colour encodes an id, so a load can be checked by its
 * size and its middle pixel. Most tests call PictureStore::Open first and pass the returned handle
 * to Save, SaveShrunk, Load or KeepDecoded; a second Open starts a store that reads the folder
 * afresh.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QImage>
#include <QString>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <memory>
#include <ostream>
#include <set>
#include <string>

#include "framework/core/FileReplacement.h"
#include "framework/core/FolderItem.h"
#include "framework/core/FolderRefused.h"
#include "framework/core/RuntimeException.h"
#include "framework/core/SystemServices.h"
#include "framework/media/Color.h"
#include "framework/media/Picture.h"
#include "gui_support/FakeDesktop.h"
#include "page/PictureStore.h"
#include "support/FileContents.h"
#include "support/FlaggedRenames.h"
#include "support/TemporaryDirectory.h"

// The store's own folder: where it may lie, what it takes on every file system, and what
// a run that was killed leaves in it.

namespace {

namespace fs = std::filesystem;
using fw::Color;
using fw::FolderItem;
using testsupport::FlaggedRenames;

// Each id gets a distinct colour by raising red and lowering blue in steps of 20; id 3 gives (60,
// 90, 190).
Color colourOf(int id) { return Color::RGB(static_cast<uint8_t>(20 * id), 90, static_cast<uint8_t>(250 - 20 * id)); }

// Every pixel gets the id's colour, so any sampled pixel identifies the picture even after it is
// scaled.
std::shared_ptr<fw::Picture> solid(int id, int32_t width = 6, int32_t height = 4) {
  auto picture = fw::NewPicture(width, height);
  const Color colour = colourOf(id);
  picture->Image().fill(qRgb(colour.Red, colour.Green, colour.Blue));
  return picture;
}

// Lists only direct entries, dot-prefixed ones included, so leftover ".new" files and links are
// counted too.
std::set<std::string> namesIn(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

// For the default 6 by 4 picture this samples (3, 2); halving keeps the point inside any picture
// at least 1 pixel wide and high.
Color middleOf(fw::Picture& picture) { return picture.Surface().Pixel(picture.Width() / 2, picture.Height() / 2); }

class StoreFolderTest : public testing::Test {
protected:
  // "Tempo" lies inside the fake desktop's temporary folder under root, so it goes away with root.
  fs::path tempo() const { return desktop->temporaryFolder / "Tempo"; }
  fs::path userFolder() const { return root / "Pictures"; }

  // The user's own pictures: a PNG and a JPEG named as store files are.
  void makeUserPictures() const {
    fs::create_directories(userFolder());
    ASSERT_TRUE(solid(1)->Image().save(QString::fromStdString((userFolder() / "Bild0").string()), "PNG"));
    ASSERT_TRUE(solid(2)->Image().save(QString::fromStdString((userFolder() / "Bild1").string()), "JPEG"));
  }

  // The trace names the file for FileName(number), so a failure inside a loop says which picture
  // it was.
  void expectLoads(const FolderItem* store, int32_t number, int id, int32_t width, int32_t height) const {
    SCOPED_TRACE(PictureStore::FileName(number));
    auto loaded = PictureStore::Load(store, number);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->Width(), width);
    EXPECT_EQ(loaded->Height(), height);
    EXPECT_EQ(middleOf(*loaded), colourOf(id));
  }

  // Declared before desktop, so the desktop scope is built from an existing path and is torn down
  // before the directory is removed.
  testsupport::TemporaryDirectory root;
  testsupport::FakeDesktopScope desktop{root.Path()};
};

// --- The store on file systems whose rename takes fewer flags ---

struct RenamingFileSystem {
  const char* name;
  // The rename answer given to FlaggedRenames::Run while the work runs.
  FlaggedRenames::Answer answer;
  // Whether a decode of a file put into the store is written over it there: without an
  // exchange the file it would replace cannot be seen, so it is kept in memory instead.
  bool writesDecodesBack;
};

// Prints only the name for gtest's output.
void PrintTo(const RenamingFileSystem& c, std::ostream* out) { *out << c.name; }

class StoreOnFileSystems : public StoreFolderTest, public testing::WithParamInterface<RenamingFileSystem> {
protected:
  void onTheFileSystem(const std::function<void()>& work) {
    // Only the lambda runs under the rename answer; the checks after it run on the ordinary file
    // system.
    if (!FlaggedRenames::Run(GetParam().answer, work)) GTEST_SKIP() << "this system takes no seccomp filter";
  }
};

TEST_P(StoreOnFileSystems, ADropOfTenPicturesIsStored) {
  auto store = PictureStore::Open();
  ASSERT_NE(store, nullptr);
  // Results are collected inside the filtered run and checked afterwards, since the filter covers
  // only the lambda.
  std::map<int32_t, bool> saved;
  onTheFileSystem([&] {
    for (int32_t number = 0; number < 10; ++number)
      saved[number] = PictureStore::SaveShrunk(store.get(), solid(number, 600, 400), number);
  });
  for (int32_t number = 0; number < 10; ++number) {
    EXPECT_TRUE(saved[number]) << number;
    // 600 by 400 is expected back as 500 by 333: width 500 with the ratio kept (400 × 500 / 600 =
    // 333.3, truncated to 333).
    expectLoads(store.get(), number, number, 500, 333);
  }
  EXPECT_EQ(PictureStore::CountPictures(store.get()), 10);
  // Ten entries means each save's temporary file was renamed into place and none remains beside
  // the pictures.
  EXPECT_EQ(namesIn(tempo()).size(), 10u) << "no new file is left";
}

TEST_P(StoreOnFileSystems, ATurnIsSaved) {
  auto store = PictureStore::Open();
  ASSERT_NE(store, nullptr);
  ASSERT_TRUE(PictureStore::Save(store.get(), solid(3, 6, 4), 0));
  bool saved = false;
  onTheFileSystem([&] {
    // As the tool window's turn does: the stored picture read, turned and saved over it.
    auto read = PictureStore::Load(store.get(), 0);
    if (!read) return;
    // Width and height are swapped, so the stored 6 by 4 picture is saved back as 4 by 6, as the
    // load below expects.
    saved = PictureStore::Save(store.get(), solid(4, read->Height(), read->Width()), 0);
  });
  EXPECT_TRUE(saved);
  expectLoads(store.get(), 0, 4, 4, 6);
  // Only Bild0 remaining means the overwrite replaced the file in place with no stray temporary
  // name.
  EXPECT_EQ(namesIn(tempo()), std::set<std::string>{"Bild0"});
}

TEST_P(StoreOnFileSystems, AFileFromOutsideIsShownOnceDecoded) {
  auto store = PictureStore::Open();
  ASSERT_NE(store, nullptr);
  // Written directly with Qt, as another process would write it, not through the store.
  ASSERT_TRUE(solid(5)->Image().save(QString::fromStdString((tempo() / "Bild0").string()), "PNG"));
  // This stamp stands for the file as the helper read it and is handed to KeepDecoded along with
  // the decode.
  const auto read = FolderItem(tempo() / "Bild0").Stamp();
  ASSERT_TRUE(read.has_value());
  // Starts at the opposite of the expected answer, so the later check passes only if KeepDecoded
  // actually ran and returned it.
  bool written = !GetParam().writesDecodesBack;
  // What a helper hands back for the file.
  onTheFileSystem([&] { written = PictureStore::KeepDecoded(store.get(), tempo() / "Bild0", *read, solid(5)); });
  EXPECT_EQ(written, GetParam().writesDecodesBack);
  // Either way the decode is what loads: written back in Local, held in memory in the other two
  // cases.
  expectLoads(store.get(), 0, 5, 6, 4);
  EXPECT_EQ(namesIn(tempo()), std::set<std::string>{"Bild0"});
}

INSTANTIATE_TEST_SUITE_P(
    FileSystems, StoreOnFileSystems,
    testing::Values(RenamingFileSystem{"Local", [](const FlaggedRenames::Call&) { return 0; }, true},
                    RenamingFileSystem{"NoExchange", FlaggedRenames::WithoutExchange, false},
                    RenamingFileSystem{"NoFlags", FlaggedRenames::WithoutFlags, false}),
    [](const testing::TestParamInfo<RenamingFileSystem>& info) { return std::string(info.param.name); });

// --- Where the store may lie ---

// What stands at "Tempo" before the start; false when this system cannot make it.
struct TempoBefore {
  const char* name;
  std::function<bool(const fs::path& tempo, const fs::path& userFolder)> make;
};

void PrintTo(const TempoBefore& c, std::ostream* out) { *out << c.name; }

class StoreFolderRefused : public StoreFolderTest, public testing::WithParamInterface<TempoBefore> {};

TEST_P(StoreFolderRefused, WritesNothingAndNamesTheFolder) {
  makeUserPictures();
  if (!GetParam().make(tempo(), userFolder())) GTEST_SKIP() << "this system makes no such folder here";
  const auto before = testsupport::FilesBelow(root.Path());

  // Starts out holding an unrelated refusal, so the test sees Open overwrite it.
  std::optional<fw::FolderRefused> unusable = fw::FolderRefused("something earlier", fw::FolderRefused::Cause::ALink);
  auto store = PictureStore::Open(&unusable);
  EXPECT_EQ(store, nullptr);
  ASSERT_TRUE(unusable.has_value());
  EXPECT_EQ(unusable->Folder(), tempo());
  // A drop and a turn as the window makes them without a store.
  EXPECT_FALSE(PictureStore::SaveShrunk(store.get(), solid(7), 0));
  EXPECT_FALSE(PictureStore::Save(store.get(), solid(7), 1));
  EXPECT_EQ(PictureStore::Load(store.get(), 0), nullptr);

  // Comparing every file under root catches any write through the link into the user's Bild0 and
  // Bild1.
  EXPECT_EQ(testsupport::FilesBelow(root.Path()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Folders, StoreFolderRefused,
    testing::Values(TempoBefore{"ALinkToAUsersFolder",
                                [](const fs::path& tempo, const fs::path& user) {
                                  fs::create_directory_symlink(user, tempo);
                                  return true;
                                }},
                    TempoBefore{"ARelativeLinkToAUsersFolder",
                                [](const fs::path& tempo, const fs::path& user) {
                                  // The target is relative to the link's folder, so it resolves to
                                  // the same user folder as the absolute case.
                                  fs::create_directory_symlink(fs::relative(user, tempo.parent_path()), tempo);
                                  return true;
                                }},
                    TempoBefore{"AFile",
                                [](const fs::path& tempo, const fs::path&) {
                                  std::ofstream(tempo) << "a note";
                                  return true;
                                }},
                    TempoBefore{"AFolderOfAnotherUsers",
                                [](const fs::path& tempo, const fs::path&) {
                                  fs::create_directory(tempo);
                                  // Handing the folder to euid + 1 fails without privilege, and
                                  // the case is then skipped.
                                  return ::chown(tempo.c_str(), ::geteuid() + 1, ::getegid()) == 0;
                                }}),
    [](const testing::TestParamInfo<TempoBefore>& info) { return std::string(info.param.name); });

TEST_F(StoreFolderTest, AFolderOthersCouldEnterIsMadePrivateAndUsed) {
  fs::create_directory(tempo());
  fs::permissions(tempo(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
  std::optional<fw::FolderRefused> unusable = fw::FolderRefused("something earlier", fw::FolderRefused::Cause::ALink);
  auto store = PictureStore::Open(&unusable);
  ASSERT_NE(store, nullptr);
  EXPECT_FALSE(unusable.has_value());
  // The 0755 set above must end as 0700.
  EXPECT_EQ(fs::status(tempo()).permissions(), fs::perms::owner_all);
}

class OtherUsersTemporaryFolder : public testsupport::FakeDesktop {
public:
  using FakeDesktop::FakeDesktop;
  // Every request for the temporary folder throws, as it would for a folder that belongs to
  // someone else.
  fs::path TemporaryFolder() override { throw fw::RuntimeException("belongs to another user"); }
};

TEST_F(StoreFolderTest, WithoutItsTemporaryFolderTheStoreNamesThatFolder) {
  fw::SystemServices::Scope refused(std::make_unique<OtherUsersTemporaryFolder>(root.Path()));
  std::optional<fw::FolderRefused> unusable;
  EXPECT_EQ(PictureStore::Open(&unusable), nullptr);
  ASSERT_TRUE(unusable.has_value());
  EXPECT_EQ(unusable->Folder(), fw::SystemServices::TemporaryFolderPlace());
  // For example, "bildseite-1000" for effective uid 1000.
  EXPECT_EQ(unusable->Folder().filename(), "bildseite-" + std::to_string(::geteuid()));
}

// --- What a killed run leaves ---

// A run killed (kill -9) while it wrote picture 125 of a load into the store.
bool killedWhileWriting(const FolderItem* store) {
  // The child makes the partial write, so its kill leaves the folder as a crash would while the
  // test process survives.
  const pid_t child = ::fork();
  if (child == 0) {
    auto file = store->Child(PictureStore::FileName(125));
    // Begins the replacement for Bild125 without committing it, so only its temporary file exists.
    auto replacement = fw::FileReplacement::BeginEntry(*file);
    // Only a PPM header is written, so the leftover holds an incomplete picture.
    if (replacement) replacement->Stream().Write("P6\n500 500\n255\n");
    ::kill(::getpid(), SIGKILL);
    ::_exit(1);
  }
  int status = 0;
  // True only when fork succeeded and the child died by SIGKILL; fork's -1 or a normal exit gives
  // false.
  return child > 0 && ::waitpid(child, &status, 0) == child && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

TEST_F(StoreFolderTest, TheNextStartRemovesTheNewFileAKilledRunLeftAndNothingElse) {
  auto store = PictureStore::Open();
  ASSERT_NE(store, nullptr);
  ASSERT_TRUE(PictureStore::Save(store.get(), solid(1), 0));
  ASSERT_TRUE(killedWhileWriting(store.get()));
  std::set<std::string> left = namesIn(tempo());
  // Bild0 plus the single temporary file the killed child left.
  ASSERT_EQ(left.size(), 2u);
  // The set sorts by bytes and '.' comes before 'B', so the dot-prefixed leftover is first, ahead
  // of "Bild0".
  const std::string leftover = *left.begin();
  // Only the middle of its name is unknown, so it is matched by prefix and suffix.
  ASSERT_TRUE(leftover.starts_with(".Bild125.") && leftover.ends_with(".new")) << leftover;
  // Beside it: names like it that are not the program's own.
  for (const char* other : {".Bild126.new", ".Bild3.abc.new", ".notes.abcdefghijkl.new", "Bild1.abcdefghijkl.new"})
    std::ofstream(tempo() / other) << "someone's";
  // A link with a plausible temporary name must survive too: the cleanup may neither follow it nor
  // remove it.
  fs::create_symlink(root / "elsewhere", tempo() / ".Bild4.abcdefghijkl.new");
  left = namesIn(tempo());
  left.erase(leftover);

  // This Open stands for the next start; its handle is dropped at once, since only the folder's
  // state is checked.
  ASSERT_NE(PictureStore::Open(), nullptr);

  EXPECT_EQ(namesIn(tempo()), left);
  // The earlier handle still loads Bild0 unchanged after the cleanup.
  expectLoads(store.get(), 0, 1, 6, 4);
}

// --- Decodes held in memory ---

TEST_F(StoreFolderTest, ADecodeHeldInMemoryEndsWithItsStore) {
  makeUserPictures();
  auto store = PictureStore::Open();
  ASSERT_NE(store, nullptr);
  // Bild0 in the store is a link to the user's PNG, a file the store never wrote.
  fs::create_symlink(userFolder() / "Bild0", tempo() / "Bild0");
  const auto read = FolderItem(tempo() / "Bild0").Stamp();
  ASSERT_TRUE(read.has_value());
  // False, because nothing is written over the link, yet the load that follows still returns the
  // decode from memory.
  EXPECT_FALSE(PictureStore::KeepDecoded(store.get(), tempo() / "Bild0", *read, solid(1)));
  expectLoads(store.get(), 0, 1, 6, 4);

  // The store begun anew (a start, "New") reads its files afresh.
  auto again = PictureStore::Open();
  ASSERT_NE(again, nullptr);
  // The fresh store holds no decode and does not load the linked file, so picture 0 comes back
  // null.
  EXPECT_EQ(PictureStore::Load(again.get(), 0), nullptr);
  EXPECT_EQ(testsupport::BytesOf(userFolder() / "Bild0"), testsupport::BytesOf(tempo() / "Bild0"));
}

TEST_F(StoreFolderTest, OnlyTheStoresOwnFilesHaveDecodesHeld) {
  makeUserPictures();
  auto store = PictureStore::Open();
  ASSERT_NE(store, nullptr);
  // Beyond the pictures a page holds, and not named as a store file.
  for (const char* name : {"Bild245", "Bild007", "holiday"}) {
    // Each name links to the same user PNG, so only the name decides whether a decode is held.
    fs::create_symlink(userFolder() / "Bild0", tempo() / name);
    const auto read = FolderItem(tempo() / name).Stamp();
    ASSERT_TRUE(read.has_value());
    // All three are refused: 245 lies past the page, 007 is padded with zeros, and "holiday" has
    // no number.
    EXPECT_FALSE(PictureStore::KeepDecoded(store.get(), tempo() / name, *read, solid(1))) << name;
  }
  // Loading by number confirms that nothing was held under 245 or under 7.
  EXPECT_EQ(PictureStore::Load(store.get(), 245), nullptr);
  EXPECT_EQ(PictureStore::Load(store.get(), 7), nullptr);
}

}  // namespace
