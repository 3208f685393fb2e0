#include "framework/core/FileReplacement.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "support/TemporaryDirectory.h"

namespace {

using fw::FileReplacement;
using fw::FolderItem;

std::string contentOf(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

std::set<std::string> namesIn(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  return names;
}

class FileReplacementTest : public testing::Test {
protected:
  void SetUp() override { std::ofstream(mFolder / "target.pdf", std::ios::binary) << "old"; }

  testsupport::TemporaryDirectory mFolder;
  FolderItem mTarget{mFolder / "target.pdf"};
};

TEST_F(FileReplacementTest, CommitReplacesTheTarget) {
  auto replacement = FileReplacement::Begin(mTarget);
  ASSERT_NE(replacement, nullptr);
  replacement->Stream().Write("new content");
  EXPECT_EQ(contentOf(mTarget.Path()), "old");
  EXPECT_TRUE(replacement->Commit());
  EXPECT_FALSE(replacement->Commit());
  EXPECT_EQ(contentOf(mTarget.Path()), "new content");
  EXPECT_EQ(namesIn(mFolder.Path()), std::set<std::string>{"target.pdf"});
}

TEST_F(FileReplacementTest, WithoutCommitTheTargetStaysAndNothingIsLeft) {
  {
    auto replacement = FileReplacement::Begin(mTarget);
    ASSERT_NE(replacement, nullptr);
    replacement->Stream().Write("abandoned");
    EXPECT_EQ(namesIn(mFolder.Path()).size(), 2u);
  }
  EXPECT_EQ(contentOf(mTarget.Path()), "old");
  EXPECT_EQ(namesIn(mFolder.Path()), std::set<std::string>{"target.pdf"});
}

TEST_F(FileReplacementTest, CreatesAMissingTarget) {
  FolderItem fresh(mFolder / "fresh.pdf");
  auto replacement = FileReplacement::Begin(fresh);
  ASSERT_NE(replacement, nullptr);
  replacement->Stream().Write("first");
  EXPECT_TRUE(replacement->Commit());
  EXPECT_EQ(contentOf(fresh.Path()), "first");
}

TEST_F(FileReplacementTest, KeepsThePermissionsOfThePrivateTarget) {
  std::filesystem::permissions(mTarget.Path(), std::filesystem::perms::owner_read |
                                                   std::filesystem::perms::owner_write);
  auto replacement = FileReplacement::Begin(mTarget);
  ASSERT_NE(replacement, nullptr);
  EXPECT_TRUE(replacement->Commit());
  struct stat status {};
  ASSERT_EQ(::stat(mTarget.Path().c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);
}

// A folder cannot be replaced by a file, so the rename fails as the last step.
TEST_F(FileReplacementTest, AFailedRenameAnswersFalseAndLeavesNoStrayFile) {
  FolderItem folderTarget(mFolder / "folder");
  ASSERT_TRUE(folderTarget.CreateAsFolder());
  std::ofstream(mFolder / "folder" / "inside") << "x";
  auto replacement = FileReplacement::Begin(folderTarget);
  ASSERT_NE(replacement, nullptr);
  replacement->Stream().Write("new");
  EXPECT_FALSE(replacement->Commit());
  EXPECT_TRUE(folderTarget.Directory());
  EXPECT_EQ(namesIn(mFolder.Path()), (std::set<std::string>{"folder", "target.pdf"}));
}

// Under a regular file no path can be created, not even by root.
TEST_F(FileReplacementTest, BeginAnswersNilWhereNoFileCanBeCreated) {
  EXPECT_EQ(FileReplacement::Begin(FolderItem(mTarget.Path() / "inside.pdf")), nullptr);
  EXPECT_EQ(FileReplacement::Begin(FolderItem(mFolder / "missing" / "x.pdf")), nullptr);
  EXPECT_EQ(FileReplacement::Begin(FolderItem("/proc/bildseite.pdf")), nullptr);
}

// The new file's short name would be created, and only the rename after the last byte would
// fail: a name too long for the folder, or a folder so deep that the whole path grows past
// what the system takes although the new file's path does not.
TEST_F(FileReplacementTest, BeginAnswersNilForANameTheFileSystemCannotGive) {
  std::filesystem::path deep = mFolder.Path();
  while (deep.native().size() < 3800) deep /= std::string(200, 'd');
  std::filesystem::create_directories(deep);
  struct Case {
    std::filesystem::path target;
    const char* what;
  };
  const Case cases[] = {{mFolder / (std::string(296, 'n') + ".pdf"), "a name of 300 bytes"},
                        {deep / (std::string(246, 'n') + ".pdf"), "a path past 4096 bytes"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::set<std::string> before = namesIn(c.target.parent_path());
    EXPECT_EQ(FileReplacement::Begin(FolderItem(c.target)), nullptr);
    EXPECT_EQ(namesIn(c.target.parent_path()), before);
  }
}

}  // namespace
