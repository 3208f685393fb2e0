/*
 * Tests TemporaryFile and the private folder that SystemServices hands out. Files get the
 * requested suffix and mode 0600 inside a folder named bildseite-<effective uid>, with mode 0700,
 * under $XDG_RUNTIME_DIR, and they disappear when their owning pointer does, even through an
 * exception. The fixture points that variable at a fresh directory, installs new services through
 * a Scope, and restores the variable afterwards. Later tests check that a link, a plain file or
 * another user's folder at that place is refused, and that after the first answer the services
 * keep to the folder they hold.
 */
#include "framework/core/TemporaryFile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>

#include "framework/core/BinaryStream.h"
#include "framework/core/FolderRefused.h"
#include "framework/core/RuntimeException.h"
#include "framework/core/SystemServices.h"
#include "support/TemporaryDirectory.h"

namespace {

using fw::SystemServices;
using fw::TemporaryFile;

// lstat describes a symbolic link itself rather than its target. The mask keeps setuid, setgid and
// sticky, so 0600 compares equal only when none of them is set. If lstat fails, the failure is
// recorded and the zeroed struct gives 0.
mode_t permissionsOf(const std::filesystem::path& path) {
  struct stat status {};
  EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
  return status.st_mode & 07777;
}

// Points real services of the test's own at a folder of the test's own through
// $XDG_RUNTIME_DIR: the services hold the folder they opened first, so no test may get one
// an earlier test left them holding.
class TemporaryFileTest : public testing::Test {
protected:
  TemporaryFileTest() {
    // Held in an optional so that a variable that was unset before is unset again afterwards,
    // rather than set to an empty string.
    if (const char* value = std::getenv("XDG_RUNTIME_DIR")) mSavedRuntimeDir = value;
    ::setenv("XDG_RUNTIME_DIR", mBase.Path().c_str(), 1);
    // Emplaced in the body because member initialisers run before the setenv above. Members are
    // destroyed in reverse order, so the services go away before mBase is removed.
    mServices.emplace(std::make_unique<SystemServices>());
  }
  ~TemporaryFileTest() override {
    if (mSavedRuntimeDir)
      ::setenv("XDG_RUNTIME_DIR", mSavedRuntimeDir->c_str(), 1);
    else
      ::unsetenv("XDG_RUNTIME_DIR");
  }

  // Built from geteuid independently of the code under test, so a wrong name or uid in
  // SystemServices fails the comparisons.
  std::filesystem::path privateFolder() const {
    return mBase / ("bildseite-" + std::to_string(::geteuid()));
  }

  testsupport::TemporaryDirectory mBase;
  std::optional<std::string> mSavedRuntimeDir;
  std::optional<SystemServices::Scope> mServices;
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
    // The stream is closed inside the block, so the deletion at scope exit is checked on a file
    // with content and no writer left open.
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
    // The throw leaves the block while the unique_ptr still owns the file, so only its destructor
    // can remove it.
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
    // All fifty stay alive in the vector, so their names are compared while every file still
    // exists.
    files.push_back(TemporaryFile::Create(".tmp"));
    ASSERT_NE(files.back(), nullptr);
    paths.insert(files.back()->Item().Path());
  }
  EXPECT_EQ(paths.size(), files.size());
}

TEST_F(TemporaryFileTest, ASuffixWithASlashIsRefused) {
  // A suffix that would leave the folder and an overlong one both give nullptr rather than an
  // exception.
  EXPECT_EQ(TemporaryFile::Create("/../escape"), nullptr);
  EXPECT_EQ(TemporaryFile::Create(std::string(300, 'x')), nullptr);
}

TEST_F(TemporaryFileTest, AnExistingPrivateFolderIsMadePrivateAgain) {
  ASSERT_EQ(::mkdir(privateFolder().c_str(), 0700), 0);
  ASSERT_EQ(::chmod(privateFolder().c_str(), 0755), 0);
  // A fresh SystemServices is used because the installed one may already hold its folder. It
  // accepts the user's existing folder and brings its mode back to 0700.
  EXPECT_EQ(SystemServices().TemporaryFolder(), privateFolder());
  EXPECT_EQ(permissionsOf(privateFolder()), 0700u);
}

TEST_F(TemporaryFileTest, ASymbolicLinkInPlaceOfThePrivateFolderIsRefused) {
  testsupport::TemporaryDirectory elsewhere;
  std::filesystem::create_directory_symlink(elsewhere.Path(), privateFolder());
  EXPECT_THROW(SystemServices().TemporaryFolder(), fw::RuntimeException);
  EXPECT_EQ(TemporaryFile::Create(".tmp"), nullptr);
  // The link's target stays empty, so nothing was written through the link.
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
  // Only the owner changes while the mode stays 0700, so only an ownership check can refuse this
  // folder.
  ASSERT_EQ(::chown(privateFolder().c_str(), 65534, 65534), 0);
  EXPECT_THROW(SystemServices().TemporaryFolder(), fw::RuntimeException);
}

// What stands at the place of the held folder after the first answer, made by the test.
struct LaterAtThePlace {
  const char* what;
  // Changes the place; answers where the user's folder lies now (empty: none involved).
  std::filesystem::path (*change)(const std::filesystem::path& place, const std::filesystem::path& users);
  // When set, later TemporaryFolder calls must throw FolderRefused with this cause; when empty,
  // they must answer the place again.
  std::optional<fw::FolderRefused::Cause> refused;
  // Whether the answer is still the folder first held (a new folder may get the old one's
  // inode number, so a removed one is not told apart by it).
  bool stillHeld;
};

// Four rows: the held folder is swapped with the user's, replaced by a link to it, removed, or
// left untouched.
const LaterAtThePlace kLaterAtThePlace[] = {
    {"a folder of the user's exchanged in",
     [](const std::filesystem::path& place, const std::filesystem::path& users) {
       // RENAME_EXCHANGE swaps the two names atomically. The held folder now lies at users and the
       // user's folder with its note at place, which is returned as where the user's folder lies
       // now.
       EXPECT_EQ(::renameat2(AT_FDCWD, users.c_str(), AT_FDCWD, place.c_str(), RENAME_EXCHANGE), 0);
       return place;
     },
     fw::FolderRefused::Cause::Replaced, false},
    {"a link to a folder of the user's",
     [](const std::filesystem::path& place, const std::filesystem::path& users) {
       // The held folder is moved aside rather than removed, so it still exists while a link to
       // the user's folder takes its name.
       std::filesystem::rename(place, place.parent_path() / "aside");
       std::filesystem::create_directory_symlink(users, place);
       return users;
     },
     fw::FolderRefused::Cause::ALink, false},
    {"nothing, the folder removed",
     [](const std::filesystem::path& place, const std::filesystem::path&) {
       std::filesystem::remove_all(place);
       return std::filesystem::path();
     },
     std::nullopt, false},
    {"the folder itself",
     [](const std::filesystem::path&, const std::filesystem::path&) { return std::filesystem::path(); },
     std::nullopt, true},
};

// Only the first answer takes a folder that stands at the place; afterwards what stands
// there instead is neither made private nor written into, and a removed folder is made anew.
TEST_F(TemporaryFileTest, LaterAnswersKeepToTheFolderHeldOrOneMadeWhereNothingStands) {
  // Each row gets its own base directory and services, so a folder held in one row never carries
  // into the next. The variable is pointed back at the fixture's base after the loop.
  for (const LaterAtThePlace& later : kLaterAtThePlace) {
    SCOPED_TRACE(later.what);
    testsupport::TemporaryDirectory base;
    ::setenv("XDG_RUNTIME_DIR", base.Path().c_str(), 1);
    // Declared after base, so it is destroyed first at the end of each iteration, before base is
    // removed.
    SystemServices::Scope services(std::make_unique<SystemServices>());
    const std::filesystem::path place = base / ("bildseite-" + std::to_string(::geteuid()));
    // This first answer creates the folder and makes it the held one.
    ASSERT_EQ(SystemServices::Current().TemporaryFolder(), place);
    struct stat held {};
    // Device and inode of the held folder, compared later only in the untouched row.
    ASSERT_EQ(::lstat(place.c_str(), &held), 0);

    const std::filesystem::path users = base / "Eigenes";
    std::filesystem::create_directory(users);
    // The user's folder gets 0755 and a single note, so a chmod to 0700 or any file made inside it
    // would show in the checks below.
    ASSERT_EQ(::chmod(users.c_str(), 0755), 0);
    { std::ofstream(users / "Notiz.txt") << "vom Benutzer"; }
    const std::filesystem::path usersNow = later.change(place, users);

    if (later.refused) {
      try {
        // An exception other than FolderRefused is not caught here and fails the test.
        SystemServices::Current().TemporaryFolder();
        ADD_FAILURE() << "answered a folder that is not the one held";
      } catch (const fw::FolderRefused& refused) {
        EXPECT_EQ(refused.Why(), *later.refused);
      }
      // Held while the folder is looked at, so that a file made there would be seen.
      const std::unique_ptr<TemporaryFile> refusedFile = TemporaryFile::Create(".jpg");
      EXPECT_EQ(refusedFile, nullptr);
      // usersNow is the place itself after the exchange and users after the link; its mode and
      // contents must be unchanged.
      EXPECT_EQ(permissionsOf(usersNow), 0755u);
      std::set<std::string> entries;
      for (const auto& entry : std::filesystem::directory_iterator(usersNow)) entries.insert(entry.path().filename().string());
      EXPECT_EQ(entries, std::set<std::string>{"Notiz.txt"});
      std::ifstream note(usersNow / "Notiz.txt");
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(note), {}), "vom Benutzer");
      continue;
    }
    // Without a refusal the answer is place again: the same folder when untouched, a newly made
    // one after removal, and mode 0700 either way.
    EXPECT_EQ(SystemServices::Current().TemporaryFolder(), place);
    EXPECT_EQ(permissionsOf(place), 0700u);
    struct stat now {};
    ASSERT_EQ(::lstat(place.c_str(), &now), 0);
    if (later.stillHeld) {
      EXPECT_TRUE(now.st_dev == held.st_dev && now.st_ino == held.st_ino);
    }
    auto file = TemporaryFile::Create(".jpg");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->Item().Path().parent_path(), place);
    EXPECT_TRUE(file->Item().Exists());
  }
  ::setenv("XDG_RUNTIME_DIR", mBase.Path().c_str(), 1);
}

TEST_F(TemporaryFileTest, UsesTheFolderOfTheInstalledServices) {
  testsupport::TemporaryDirectory chosen;
  struct ChosenFolder : SystemServices {
    explicit ChosenFolder(std::filesystem::path folder) : mFolder(std::move(folder)) {}
    // Returning a folder of the test's choice shows whether Create asks the services installed by
    // the Scope below.
    std::filesystem::path TemporaryFolder() override { return mFolder; }
    std::filesystem::path mFolder;
  };
  SystemServices::Scope scope(std::make_unique<ChosenFolder>(chosen.Path()));
  auto file = TemporaryFile::Create(".tmp");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->Item().Path().parent_path(), chosen.Path());
  // The private folder was never made, so Create took its folder from the installed services
  // alone.
  EXPECT_FALSE(std::filesystem::exists(privateFolder()));
}

}  // namespace
