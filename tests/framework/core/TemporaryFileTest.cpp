#include "framework/core/TemporaryFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>

#include "framework/core/BinaryStream.h"
#include "framework/core/RuntimeException.h"
#include "framework/core/SystemServices.h"
#include "support/TemporaryDirectory.h"

namespace {

using fw::SystemServices;
using fw::TemporaryFile;

mode_t permissionsOf(const std::filesystem::path& path) {
  struct stat status {};
  EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
  return status.st_mode & 07777;
}

// Points the real services at a folder of the test's own through $XDG_RUNTIME_DIR.
class TemporaryFileTest : public testing::Test {
protected:
  TemporaryFileTest() {
    if (const char* value = std::getenv("XDG_RUNTIME_DIR")) mSavedRuntimeDir = value;
    ::setenv("XDG_RUNTIME_DIR", mBase.Path().c_str(), 1);
  }
  ~TemporaryFileTest() override {
    if (mSavedRuntimeDir)
      ::setenv("XDG_RUNTIME_DIR", mSavedRuntimeDir->c_str(), 1);
    else
      ::unsetenv("XDG_RUNTIME_DIR");
  }

  std::filesystem::path privateFolder() const {
    return mBase / ("bildseite-" + std::to_string(::geteuid()));
  }

  testsupport::TemporaryDirectory mBase;
  std::optional<std::string> mSavedRuntimeDir;
};

TEST_F(TemporaryFileTest, LivesInAPrivateFolderWithItsSuffixAndMode0600) {
  auto file = TemporaryFile::Create(".jpg");
  ASSERT_NE(file, nullptr);
  const std::filesystem::path& path = file->Item().Path();
  EXPECT_EQ(path.parent_path(), privateFolder());
  EXPECT_EQ(path.extension(), ".jpg");
  EXPECT_TRUE(file->Item().Exists());
  EXPECT_EQ(file->Item().Length(), 0);
  EXPECT_EQ(permissionsOf(path), 0600u);
  EXPECT_EQ(permissionsOf(privateFolder()), 0700u);
}

TEST_F(TemporaryFileTest, IsDeletedWhenItGoes) {
  std::filesystem::path path;
  {
    auto file = TemporaryFile::Create(".pdf");
    ASSERT_NE(file, nullptr);
    path = file->Item().Path();
    auto stream = file->Item().OpenAsBinaryFile(true);
    ASSERT_NE(stream, nullptr);
    stream->Write("content");
    EXPECT_TRUE(stream->Close());
  }
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(TemporaryFileTest, IsDeletedWhenAnExceptionLeavesItsScope) {
  std::filesystem::path path;
  try {
    auto file = TemporaryFile::Create(".tmp");
    ASSERT_NE(file, nullptr);
    path = file->Item().Path();
    throw std::runtime_error("failure while the file is in use");
  } catch (const std::runtime_error&) {
  }
  ASSERT_FALSE(path.empty());
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(TemporaryFileTest, NamesAreUnique) {
  std::vector<std::unique_ptr<TemporaryFile>> files;
  std::set<std::filesystem::path> paths;
  for (int i = 0; i < 50; ++i) {
    files.push_back(TemporaryFile::Create(".tmp"));
    ASSERT_NE(files.back(), nullptr);
    paths.insert(files.back()->Item().Path());
  }
  EXPECT_EQ(paths.size(), files.size());
}

TEST_F(TemporaryFileTest, ASuffixWithASlashIsRefused) {
  EXPECT_EQ(TemporaryFile::Create("/../escape"), nullptr);
  EXPECT_EQ(TemporaryFile::Create(std::string(300, 'x')), nullptr);
}

TEST_F(TemporaryFileTest, AnExistingPrivateFolderIsMadePrivateAgain) {
  ASSERT_EQ(::mkdir(privateFolder().c_str(), 0700), 0);
  ASSERT_EQ(::chmod(privateFolder().c_str(), 0755), 0);
  EXPECT_EQ(SystemServices().TemporaryFolder(), privateFolder());
  EXPECT_EQ(permissionsOf(privateFolder()), 0700u);
}

TEST_F(TemporaryFileTest, ASymbolicLinkInPlaceOfThePrivateFolderIsRefused) {
  testsupport::TemporaryDirectory elsewhere;
  std::filesystem::create_directory_symlink(elsewhere.Path(), privateFolder());
  EXPECT_THROW(SystemServices().TemporaryFolder(), fw::RuntimeException);
  EXPECT_EQ(TemporaryFile::Create(".tmp"), nullptr);
  EXPECT_TRUE(std::filesystem::is_empty(elsewhere.Path()));
}

TEST_F(TemporaryFileTest, AFileInPlaceOfThePrivateFolderIsRefused) {
  { std::ofstream(privateFolder()) << "x"; }
  EXPECT_THROW(SystemServices().TemporaryFolder(), fw::RuntimeException);
  EXPECT_EQ(TemporaryFile::Create(".tmp"), nullptr);
}

// Only root can give a folder away; elsewhere there is nothing to check.
TEST_F(TemporaryFileTest, AFolderOfAnotherUserIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to hand the folder to another user";
  ASSERT_EQ(::mkdir(privateFolder().c_str(), 0700), 0);
  ASSERT_EQ(::chown(privateFolder().c_str(), 65534, 65534), 0);
  EXPECT_THROW(SystemServices().TemporaryFolder(), fw::RuntimeException);
}

TEST_F(TemporaryFileTest, UsesTheFolderOfTheInstalledServices) {
  testsupport::TemporaryDirectory chosen;
  struct ChosenFolder : SystemServices {
    explicit ChosenFolder(std::filesystem::path folder) : mFolder(std::move(folder)) {}
    std::filesystem::path TemporaryFolder() override { return mFolder; }
    std::filesystem::path mFolder;
  };
  SystemServices::Scope scope(std::make_unique<ChosenFolder>(chosen.Path()));
  auto file = TemporaryFile::Create(".tmp");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->Item().Path().parent_path(), chosen.Path());
  EXPECT_FALSE(std::filesystem::exists(privateFolder()));
}

}  // namespace
