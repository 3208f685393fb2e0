/*
 * Checks where the picture store may lie before it opens. Each parametrised case puts something
 * unusable at "Tempo" (an absolute link, a relative link, a plain file, or a folder owned by
 * another uid). It then opens the store and expects: no store; a refusal naming "Tempo"; false or
 * null from every store call made with the null handle; and no file changed anywhere under the
 * test's root. Two fixed cases cover a folder that others may enter, which is narrowed to
 * owner-only and used, and a temporary folder whose lookup throws, whose expected place the
 * refusal then names.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "StoreFolderFixture.h"
#include "framework/core/FolderRefused.h"
#include "framework/core/SystemServices.h"
#include "gui_support/FakeDesktop.h"
#include "page/PictureStore.h"
#include "support/FileContents.h"
#include "support/NumberedColours.h"

// Where the store may lie: only a folder of the user's own, private and no link; anything
// else leaves the program without a store, which then writes nothing and names the folder.

namespace {

namespace fs = std::filesystem;
using fw::FolderItem;
using pagetest::StoreFolderTest;
using pagetest::solidPicture;
using testsupport::ColourOf;
using testsupport::NamesIn;

// What stands at "Tempo" before the start; false when this system cannot make it.
struct TempoBefore {
  const char* name;
  // Returns false to skip the case, as when this user may not hand a folder to another uid.
  std::function<bool(const fs::path& tempo, const fs::path& userFolder)> make;
};

// Prints only the name, so gtest's output names the case instead of dumping the std::function.
void PrintTo(const TempoBefore& c, std::ostream* out) { *out << c.name; }

class StoreFolderRefused : public StoreFolderTest, public testing::WithParamInterface<TempoBefore> {};

TEST_P(StoreFolderRefused, WritesNothingAndNamesTheFolder) {
  makeUserPictures();
  if (!GetParam().make(tempo(), userFolder())) GTEST_SKIP() << "this system makes no such folder here";
  // The snapshot is taken after setup, so the final comparison catches any write, including one
  // through the link into the user's pictures.
  const auto before = testsupport::FilesBelow(root.Path());

  // Seeded with an unrelated stale refusal, so the test proves Open replaces it with one naming
  // "Tempo" instead of leaving the old value.
  std::optional<fw::FolderRefused> unusable = fw::FolderRefused("something earlier", fw::FolderRefused::Cause::ALink);
  auto store = PictureStore::Open(&unusable);
  EXPECT_EQ(store, nullptr);
  ASSERT_TRUE(unusable.has_value());
  EXPECT_EQ(unusable->Folder(), tempo());
  // A drop and a turn as the window makes them without a store.
  EXPECT_FALSE(PictureStore::SaveShrunk(store.get(), solidPicture(6, 4, ColourOf(7)), 0));
  EXPECT_FALSE(PictureStore::Save(store.get(), solidPicture(6, 4, ColourOf(7)), 1));
  EXPECT_EQ(PictureStore::Load(store.get(), 0), nullptr);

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
                                  // The target is relative to the link's own folder, so resolving
                                  // it reaches the same user folder as the absolute case.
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
                                  // Giving the folder to euid + 1 needs privilege; for an ordinary
                                  // user chown fails and the case is skipped.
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
  // The group and others bits set above must be cleared, leaving exactly 0700.
  EXPECT_EQ(fs::status(tempo()).permissions(), fs::perms::owner_all);
}

class OtherUsersTemporaryFolder : public testsupport::FakeDesktop {
public:
  using FakeDesktop::FakeDesktop;
  fs::path TemporaryFolder() override { throw fw::RuntimeException("belongs to another user"); }
};

TEST_F(StoreFolderTest, WithoutItsTemporaryFolderTheStoreNamesThatFolder) {
  // The scope puts the throwing desktop in place of the fixture's for this test only.
  fw::SystemServices::Scope refused(std::make_unique<OtherUsersTemporaryFolder>(root.Path()));
  std::optional<fw::FolderRefused> unusable;
  EXPECT_EQ(PictureStore::Open(&unusable), nullptr);
  ASSERT_TRUE(unusable.has_value());
  EXPECT_EQ(unusable->Folder(), fw::SystemServices::TemporaryFolderPlace());
  // The refused place is expected to end in "bildseite-" and the effective uid, for example
  // "bildseite-1000" for uid 1000.
  EXPECT_EQ(unusable->Folder().filename(), "bildseite-" + std::to_string(::geteuid()));
}

}  // namespace
