/*
 * Tests SystemServices: Ticks must be non-negative and never decrease across calls and instances.
 * ResourceFolderOf is checked on a tree built for the test, where it must find Resources only as
 * an existing directory next to the executable's own folder. The running test binary's executable
 * path, taken from its process status, is then compared with what ResourceFolder and
 * ResourceFolderPlace report.
 */
#include "framework/core/SystemServices.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "support/ProcStatus.h"
#include "support/TemporaryDirectory.h"

namespace {

using fw::SystemServices;

TEST(SystemServices, TicksNeverGoBackwards) {
  SystemServices services;
  int64_t previous = services.Ticks();
  EXPECT_GE(previous, 0);
  // Ten thousand back-to-back reads give many chances to catch a step backwards, and ASSERT stops
  // at the first one instead of reporting thousands.
  for (int i = 0; i < 10000; ++i) {
    const int64_t now = services.Ticks();
    ASSERT_GE(now, previous);
    previous = now;
  }
  // Every instance counts from the same start.
  EXPECT_GE(SystemServices().Ticks(), previous);
}

// The layout of an installed program: X/bin/bildseite beside X/Resources.
TEST(SystemServices, TheResourceFolderLiesBesideTheExecutablesFolder) {
  testsupport::TemporaryDirectory root;
  std::filesystem::create_directories(root / "bundle" / "bin");
  const std::filesystem::path executable = root / "bundle" / "bin" / "bildseite";
  // While no Resources entry exists, the answer is an empty path, not the place where one would
  // go.
  EXPECT_EQ(SystemServices::ResourceFolderOf(executable), std::filesystem::path());

  std::ofstream(root / "bundle" / "Resources") << "a file, not a folder";
  EXPECT_EQ(SystemServices::ResourceFolderOf(executable), std::filesystem::path());

  std::filesystem::remove(root / "bundle" / "Resources");
  std::filesystem::create_directory(root / "bundle" / "Resources");
  EXPECT_EQ(SystemServices::ResourceFolderOf(executable), root / "bundle" / "Resources");
  // Only the parent of the executable's own folder counts, not the folder itself.
  EXPECT_EQ(SystemServices::ResourceFolderOf(root / "bundle" / "bildseite"), std::filesystem::path());
  // A relative path with a single folder has no grandparent to look in, so it too yields an empty
  // path.
  EXPECT_EQ(SystemServices::ResourceFolderOf("bin/bildseite"), std::filesystem::path());
}

TEST(SystemServices, TheRunningProgramsResourceFolderIsFoundFromItsExecutable) {
  std::error_code error;
  const auto executable = testsupport::ExecutableOf(::getpid(), error);
  ASSERT_FALSE(error);
  SystemServices services;
  std::filesystem::path folder;
  // ResourceFolder must not throw whether or not the folder exists, and an empty answer is
  // accepted when the test binary has none.
  EXPECT_NO_THROW(folder = services.ResourceFolder());
  EXPECT_EQ(folder, SystemServices::ResourceFolderOf(executable));
  EXPECT_TRUE(folder.empty() || std::filesystem::is_directory(folder));
  // Named where it is missing too.
  EXPECT_EQ(SystemServices::ResourceFolderPlace(), executable.parent_path().parent_path() / "Resources");
}

}  // namespace
