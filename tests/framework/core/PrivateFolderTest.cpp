#include "framework/core/PrivateFolder.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <set>
#include <string>

#include "framework/core/FileReplacement.h"
#include "support/FileContents.h"
#include "support/TemporaryDirectory.h"

// A private folder held open as it was checked: what stands at its place later is told
// apart from the folder itself, and what the program writes goes into the folder it holds,
// whatever its path names by then.

namespace {

namespace fs = std::filesystem;
using fw::FolderRefused;
using fw::PrivateFolder;
using testsupport::BytesOf;

class PrivateFolderTest : public testing::Test {
protected:
  fs::path place() const { return mRoot / "Tempo"; }
  // A folder of the user's with a file named as a store file is.
  fs::path usersFolder() const {
    const fs::path user = mRoot / "Notes";
    fs::create_directories(user);
    std::ofstream(user / "Bild3") << "the user's own notes";
    return user;
  }

  testsupport::TemporaryDirectory mRoot;
};

// What is put in the folder's place after it was opened; false where this system cannot.
struct InItsPlace {
  const char* name;
  std::function<bool(const fs::path& place, const fs::path& user)> put;
  // The refusal the start would give it; none for nothing there, or the folder itself.
  std::optional<FolderRefused::Cause> refused;
  bool inPlace;
};

void PrintTo(const InItsPlace& c, std::ostream* out) { *out << c.name; }

class PrivateFolderPlace : public PrivateFolderTest, public testing::WithParamInterface<InItsPlace> {};

TEST_P(PrivateFolderPlace, TellsWhatTookItsPlace) {
  const auto held = PrivateFolder::Open(place());
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(fs::status(place()).permissions(), fs::perms::owner_all);
  if (!GetParam().put(place(), usersFolder())) GTEST_SKIP() << "this system makes no such entry here";

  EXPECT_EQ(held->InPlace(), GetParam().inPlace);
  const std::optional<FolderRefused> taken = held->TakenBy();
  ASSERT_EQ(taken.has_value(), GetParam().refused.has_value());
  if (!taken) return;
  EXPECT_EQ(taken->Why(), *GetParam().refused);
  EXPECT_EQ(taken->Folder(), place());
}

INSTANTIATE_TEST_SUITE_P(
    Places, PrivateFolderPlace,
    testing::Values(
        InItsPlace{"ItselfStill", [](const fs::path&, const fs::path&) { return true; }, std::nullopt, true},
        InItsPlace{"Nothing",
                   [](const fs::path& place, const fs::path&) { return fs::remove(place); },
                   std::nullopt, false},
        InItsPlace{"ALinkToItselfMovedAway",
                   [](const fs::path& place, const fs::path&) {
                     fs::rename(place, place.parent_path() / "moved");
                     fs::create_directory_symlink(place.parent_path() / "moved", place);
                     return true;
                   },
                   FolderRefused::Cause::ALink, false},
        InItsPlace{"AFile",
                   [](const fs::path& place, const fs::path&) {
                     fs::remove(place);
                     std::ofstream(place) << "a note";
                     return true;
                   },
                   FolderRefused::Cause::NotAFolder, false},
        InItsPlace{"AnotherFolderOfTheUsersOwn",
                   [](const fs::path& place, const fs::path& user) {
                     fs::remove(place);
                     fs::rename(user, place);
                     return true;
                   },
                   FolderRefused::Cause::Replaced, false},
        InItsPlace{"AFolderOfAnotherUsers",
                   [](const fs::path& place, const fs::path& user) {
                     fs::remove(place);
                     fs::rename(user, place);
                     return ::chown(place.c_str(), ::geteuid() + 1, ::getegid()) == 0;
                   },
                   FolderRefused::Cause::OtherUsers, false}),
    [](const testing::TestParamInfo<InItsPlace>& info) { return std::string(info.param.name); });

// A write begun before a link took the folder's place, and one begun after, both end in the
// folder that was opened: the file behind the link keeps its bytes.
TEST_F(PrivateFolderTest, AReplacementWritesIntoTheHeldFolderWhateverItsPathNames) {
  const auto held = PrivateFolder::Open(place());
  ASSERT_NE(held, nullptr);
  const fs::path user = usersFolder();
  auto begunBefore = fw::FileReplacement::BeginEntry(*held, "Bild2");
  ASSERT_NE(begunBefore, nullptr);
  const fs::path moved = mRoot / "moved";
  fs::rename(place(), moved);
  fs::create_directory_symlink(user, place());

  begunBefore->Stream().Write("picture 2");
  EXPECT_TRUE(begunBefore->Commit());
  auto begunAfter = fw::FileReplacement::BeginEntry(*held, "Bild3");
  ASSERT_NE(begunAfter, nullptr);
  begunAfter->Stream().Write("picture 3");
  EXPECT_TRUE(begunAfter->Commit());

  EXPECT_EQ(testsupport::NamesIn(user), (std::set<std::string>{"Bild3"}));
  EXPECT_EQ(BytesOf(user / "Bild3"), "the user's own notes");
  EXPECT_EQ(BytesOf(moved / "Bild2"), "picture 2");
  EXPECT_EQ(BytesOf(moved / "Bild3"), "picture 3");
}

TEST_F(PrivateFolderTest, ANameThatLeadsOutOfTheFolderIsRefused) {
  const auto held = PrivateFolder::Open(place());
  ASSERT_NE(held, nullptr);
  std::ofstream(mRoot / "outside") << "the user's";
  EXPECT_EQ(fw::FileReplacement::BeginEntry(*held, "../outside"), nullptr);
  EXPECT_FALSE(held->RemoveEntry("../outside"));
  EXPECT_FALSE(held->RenameEntry("../outside", "inside"));
  EXPECT_EQ(BytesOf(mRoot / "outside"), "the user's");
}

// Renamed aside only while its place holds the folder itself; what took its place meanwhile
// stays where it is.
TEST_F(PrivateFolderTest, OnlyTheHeldFolderIsRenamedAside) {
  const auto held = PrivateFolder::Open(place());
  ASSERT_NE(held, nullptr);
  const fs::path user = usersFolder();
  fs::rename(place(), mRoot / "moved");
  fs::create_directory_symlink(user, place());
  EXPECT_EQ(held->RenamedAside("Tempo1"), nullptr);
  EXPECT_TRUE(fs::is_symlink(place()));
  EXPECT_FALSE(fs::exists(fs::symlink_status(mRoot / "Tempo1")));

  fs::remove(place());
  fs::rename(mRoot / "moved", place());
  const auto renamed = held->RenamedAside("Tempo1");
  ASSERT_NE(renamed, nullptr);
  EXPECT_EQ(renamed->Path(), mRoot / "Tempo1");
  EXPECT_TRUE(fs::is_directory(fs::symlink_status(mRoot / "Tempo1")));
}

// A folder renamed aside is removed or handed on only inside the folder it lies in as that
// is held: with that folder exchanged for a folder of the user's holding an entry of the
// same name, the user's entry stays.
TEST_F(PrivateFolderTest, WhatWasRenamedAsideIsRemovedOnlyInTheEnclosingFolderHeld) {
  const fs::path enclosing = mRoot / "Place";
  const fs::path user = mRoot / "User";
  fs::create_directories(enclosing);
  fs::create_directories(user / "Tempo1");
  const auto held = PrivateFolder::Open(enclosing / "Tempo");
  ASSERT_NE(held, nullptr);
  ASSERT_NE(held->RenamedAside("Tempo1"), nullptr);
  EXPECT_TRUE(held->AsideInPlace("Tempo1"));
  if (::renameat2(AT_FDCWD, enclosing.c_str(), AT_FDCWD, user.c_str(), RENAME_EXCHANGE) != 0)
    GTEST_SKIP() << "this file system exchanges no entries";

  EXPECT_FALSE(held->AsideInPlace("Tempo1"));
  EXPECT_TRUE(held->RemoveAside("Tempo1"));
  // The user's folder now stands at the enclosing folder's path; the one held lies at the user's.
  EXPECT_TRUE(fs::is_directory(fs::symlink_status(enclosing / "Tempo1")));
  EXPECT_FALSE(fs::exists(fs::symlink_status(user / "Tempo1")));
  EXPECT_FALSE(held->RemoveAside("Tempo1"));
}

// A store being made anew when its run ended leaves an empty folder under a name of its own
// beside the store: the next start removes those, and nothing else beside them.
TEST_F(PrivateFolderTest, TheStartRemovesOnlyTheEmptyFoldersOfAnUnfinishedMake) {
  fs::create_directories(mRoot / ".Tempo.new-123-0000abcd");
  fs::create_directories(mRoot / ".Tempo.new-123-0000abce" / "inside");
  std::ofstream(mRoot / ".Tempo.new-file") << "a file";
  fs::create_directories(mRoot / ".Other.new-123-0000abcd");
  const auto held = PrivateFolder::Open(place());
  ASSERT_NE(held, nullptr);
  held->RemoveUnfinished();

  std::set<std::string> left;
  for (const auto& entry : fs::directory_iterator(mRoot.Path())) left.insert(entry.path().filename().string());
  EXPECT_EQ(left, (std::set<std::string>{"Tempo", ".Tempo.new-123-0000abce", ".Tempo.new-file",
                                         ".Other.new-123-0000abcd"}));
}

}  // namespace

namespace {

// What the folder's reads and counts find: only what the folder held holds, and nothing
// once something else stands at its place.
TEST_F(PrivateFolderTest, ReadsAndCountsGoOnlyToTheHeldFolderWhileItIsInPlace) {
  const auto held = PrivateFolder::Open(place());
  ASSERT_NE(held, nullptr);
  std::ofstream(place() / "Bild0") << "picture 0";
  fs::create_directory(place() / "Inner");
  const fs::path user = usersFolder();
  for (const char* name : {"Bild0", "Bild1", "Bild2"}) std::ofstream(user / name) << "the user's " << name;

  const auto readsOf = [&held](const char* name) {
    fw::UniqueDescriptor open = held->OpenEntry(name);
    if (!open.Valid()) return std::string("none");
    char bytes[64] = {};
    const auto read = ::read(open.Get(), bytes, sizeof bytes);
    return std::string(bytes, read > 0 ? static_cast<size_t>(read) : 0);
  };
  EXPECT_EQ(held->Count(), 2);
  EXPECT_TRUE(held->HasEntries());
  EXPECT_TRUE(held->HasFile("Bild0"));
  EXPECT_FALSE(held->HasFile("Inner"));
  EXPECT_FALSE(held->HasFile("Bild1"));
  EXPECT_TRUE(held->EntryStamp("Bild0").has_value());
  EXPECT_EQ(readsOf("Bild0"), "picture 0");
  EXPECT_EQ(readsOf("Inner"), "none");
  EXPECT_EQ(readsOf("../Notes/Bild3"), "none");

  fs::rename(place(), mRoot / "moved");
  fs::create_directory_symlink(user, place());
  EXPECT_EQ(held->Count(), 0);
  EXPECT_FALSE(held->HasEntries());
  EXPECT_FALSE(held->HasFile("Bild0"));
  EXPECT_FALSE(held->HasFile("Bild1"));
  EXPECT_FALSE(held->EntryStamp("Bild1").has_value());
  EXPECT_EQ(readsOf("Bild0"), "none");
  EXPECT_EQ(readsOf("Bild1"), "none");
}

// What stands where the folder is to be made anew, once the held one left its place.
struct MadeAnewCase {
  const char* name;
  // Puts it there; false where this system cannot.
  std::function<bool(const fs::path& place, const fs::path& user)> put;
  // None where the folder is made.
  std::optional<FolderRefused::Cause> refused;
  // The refusal names the enclosing folder rather than the folder's own place.
  bool enclosingNamed;
};

void PrintTo(const MadeAnewCase& c, std::ostream* out) { *out << c.name; }

class PrivateFolderMadeAnew : public PrivateFolderTest, public testing::WithParamInterface<MadeAnewCase> {
protected:
  fs::path place() const { return mRoot / "temp" / "Tempo"; }
};

TEST_P(PrivateFolderMadeAnew, OnlyWhereNothingStands) {
  fs::create_directory(place().parent_path());
  const auto held = PrivateFolder::Open(place());
  ASSERT_NE(held, nullptr);
  fs::rename(place(), mRoot / "discarded");
  const fs::path user = usersFolder();
  fs::permissions(user, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
  if (!GetParam().put(place(), user)) GTEST_SKIP() << "this system makes no such entry here";
  const auto before = testsupport::FilesBelow(mRoot.Path());
  const auto userMode = fs::status(user).permissions();

  std::shared_ptr<PrivateFolder> made;
  std::optional<FolderRefused> refused;
  try {
    made = held->MadeAnew();
  } catch (const FolderRefused& refusal) {
    refused = refusal;
  }

  if (!GetParam().refused) {
    ASSERT_FALSE(refused.has_value()) << refused->what();
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->InPlace());
    EXPECT_EQ(made->Path(), place());
    EXPECT_EQ(fs::status(place()).permissions(), fs::perms::owner_all);
    EXPECT_TRUE(fs::is_empty(place()));
    EXPECT_EQ(testsupport::NamesIn(place().parent_path()), (std::set<std::string>{"Tempo"}));
    return;
  }
  ASSERT_TRUE(refused.has_value());
  EXPECT_EQ(refused->Why(), *GetParam().refused);
  EXPECT_EQ(refused->Folder(), GetParam().enclosingNamed ? place().parent_path() : place());
  EXPECT_EQ(testsupport::FilesBelow(mRoot.Path()), before) << "a file was written, added or taken";
  if (fs::exists(user)) {
    EXPECT_EQ(fs::status(user).permissions(), userMode);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Places, PrivateFolderMadeAnew,
    testing::Values(
        MadeAnewCase{"Nothing", [](const fs::path&, const fs::path&) { return true; }, std::nullopt, false},
        MadeAnewCase{"NothingNotEvenTheEnclosingFolder",
                     [](const fs::path& place, const fs::path&) { return fs::remove(place.parent_path()); },
                     std::nullopt, false},
        MadeAnewCase{"AFolderOfTheUsers",
                     [](const fs::path& place, const fs::path& user) {
                       fs::rename(user, place);
                       return true;
                     },
                     FolderRefused::Cause::Replaced, false},
        MadeAnewCase{"ALinkToAFolderOfTheUsers",
                     [](const fs::path& place, const fs::path& user) {
                       fs::create_directory_symlink(user, place);
                       return true;
                     },
                     FolderRefused::Cause::ALink, false},
        MadeAnewCase{"AFile",
                     [](const fs::path& place, const fs::path&) {
                       std::ofstream(place) << "a note";
                       return true;
                     },
                     FolderRefused::Cause::NotAFolder, false},
        MadeAnewCase{"AFolderOfTheUsersForTheEnclosingOne",
                     [](const fs::path& place, const fs::path& user) {
                       fs::rename(place.parent_path(), place.parent_path().parent_path() / "held");
                       fs::rename(user, place.parent_path());
                       return true;
                     },
                     FolderRefused::Cause::Replaced, true}),
    [](const testing::TestParamInfo<MadeAnewCase>& info) { return std::string(info.param.name); });

}  // namespace
