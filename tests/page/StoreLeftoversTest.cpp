#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "StoreFolderFixture.h"
#include "framework/core/FileReplacement.h"
#include "framework/core/FolderItem.h"
#include "page/PictureStore.h"
#include "support/FileContents.h"
#include "support/NumberedColours.h"

// What a run killed while it wrote leaves in the store: the next start removes it, and
// only it.

namespace {

namespace fs = std::filesystem;
using fw::FolderItem;
using pagetest::StoreFolderTest;
using pagetest::solidPicture;
using testsupport::ColourOf;
using testsupport::NamesIn;

// A run killed (kill -9) while it wrote picture 125 of a load into the store.
bool killedWhileWriting(const fw::PrivateFolder* store) {
  const pid_t child = ::fork();
  if (child == 0) {
    auto replacement = fw::FileReplacement::BeginEntry(*store, PictureStore::FileName(125));
    if (replacement) replacement->Stream().Write("P6\n500 500\n255\n");
    ::kill(::getpid(), SIGKILL);
    ::_exit(1);
  }
  int status = 0;
  return child > 0 && ::waitpid(child, &status, 0) == child && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

TEST_F(StoreFolderTest, TheNextStartRemovesTheNewFileAKilledRunLeftAndNothingElse) {
  auto store = PictureStore::Open();
  ASSERT_NE(store, nullptr);
  ASSERT_TRUE(PictureStore::Save(store.get(), solidPicture(6, 4, ColourOf(1)), 0));
  ASSERT_TRUE(killedWhileWriting(store.get()));
  std::set<std::string> left = NamesIn(tempo());
  ASSERT_EQ(left.size(), 2u);
  const std::string leftover = *left.begin();
  ASSERT_TRUE(leftover.starts_with(".Bild125.") && leftover.ends_with(".new")) << leftover;
  // Beside it: names like it that are not the program's own.
  for (const char* other : {".Bild126.new", ".Bild3.abc.new", ".notes.abcdefghijkl.new", "Bild1.abcdefghijkl.new"})
    std::ofstream(tempo() / other) << "someone's";
  fs::create_symlink(root / "elsewhere", tempo() / ".Bild4.abcdefghijkl.new");
  left = NamesIn(tempo());
  left.erase(leftover);

  ASSERT_NE(PictureStore::Open(), nullptr);

  EXPECT_EQ(NamesIn(tempo()), left);
  expectLoads(store.get(), 0, 1, 6, 4);
}

// A run killed while it made a store anew leaves the empty folder it made under a name of its
// own beside the store: the next start removes it, and only it.
TEST_F(StoreFolderTest, TheNextStartRemovesTheFolderAKilledMakeLeftAndNothingElse) {
  ASSERT_NE(PictureStore::Open(), nullptr);
  const fs::path beside = tempo().parent_path();
  fs::create_directory(beside / ".Tempo.new-4242-0badcafe");
  fs::create_directories(beside / ".Tempo.new-4242-0badcaff" / "someone's");
  std::ofstream(beside / ".Tempo.new-notes") << "someone's";
  std::set<std::string> left = NamesIn(beside);
  left.erase(".Tempo.new-4242-0badcafe");

  ASSERT_NE(PictureStore::Open(), nullptr);

  EXPECT_EQ(NamesIn(beside), left);
}

}  // namespace
