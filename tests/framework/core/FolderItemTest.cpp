/*
 * These tests check fw::FolderItem, which wraps a path, against the real file system inside a
 * temporary directory. Child and Name must refuse names that lead out of the folder or onto
 * another entry. Count and Item list entries with a one-based index in byte order. The binary-file
 * calls refuse folders, FIFOs, devices and missing parents. Stamp must change when the content, or
 * the file behind the name, changes. writeFile and listedNames are shared helpers that report
 * through gtest assertions.
 */
#include "framework/core/FolderItem.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "framework/core/BinaryStream.h"
#include "support/TemporaryDirectory.h"

namespace {

using fw::FolderItem;

// CreateBinaryFile with an empty argument creates the file or empties it before the write. An
// ASSERT in a void helper only returns from the helper, so the calling test goes on after a failed
// write.
void writeFile(const FolderItem& item, const std::string& bytes) {
  auto stream = item.CreateBinaryFile("");
  ASSERT_NE(stream, nullptr);
  stream->Write(bytes);
  ASSERT_TRUE(stream->Close());
}

class FolderItemChildRefused : public testing::TestWithParam<std::string> {};

// The folder is never created, so each refusal rests on the name alone.
TEST_P(FolderItemChildRefused, NamesThatLeadElsewhere) {
  FolderItem folder("/some/folder");
  EXPECT_EQ(folder.Child(GetParam()), nullptr);
}

// The last value is built with an explicit length of 3 so the embedded NUL is kept; a plain
// literal would stop at "a".
INSTANTIATE_TEST_SUITE_P(Names, FolderItemChildRefused,
                         testing::Values("..", ".", "", "a/b", "/", "../x", "/etc", "x/",
                                         std::string("a\0b", 3)));

TEST(FolderItem, ChildKeepsAnOrdinaryNameInsideTheFolder) {
  FolderItem folder("/some/folder");
  // Names that only begin with dots or hold a space are accepted. Child joins them to the folder
  // path unchanged, and "..." is not read as a parent.
  for (const std::string name : {"picture.jpg", "..hidden", "a b", "..."}) {
    auto child = folder.Child(name);
    ASSERT_NE(child, nullptr) << name;
    EXPECT_EQ(child->Path(), std::filesystem::path("/some/folder") / name);
    EXPECT_EQ(child->Name(), name);
  }
}

TEST(FolderItem, ParentOfAnItemAndOfTheRoot) {
  EXPECT_EQ(FolderItem("/some/folder/file").Parent()->Path(), "/some/folder");
  // A closing slash leaves an empty last element that Parent and Name look past: "/some/folder/"
  // gives parent "/some" and name "folder".
  EXPECT_EQ(FolderItem("/some/folder/").Parent()->Path(), "/some");
  EXPECT_EQ(FolderItem("/").Parent(), nullptr);
  EXPECT_EQ(FolderItem("/some/folder/").Name(), "folder");
}

TEST(FolderItem, FilesAndFoldersAreCreatedMeasuredAndDeleted) {
  testsupport::TemporaryDirectory temporary;
  FolderItem folder(temporary / "sub");
  EXPECT_FALSE(folder.Exists());
  ASSERT_TRUE(folder.CreateAsFolder());
  // A second CreateAsFolder on an existing folder answers false.
  EXPECT_FALSE(folder.CreateAsFolder());
  EXPECT_TRUE(folder.Directory());

  auto file = folder.Child("data.bin");
  writeFile(*file, "12345");
  EXPECT_TRUE(file->Exists());
  EXPECT_FALSE(file->Directory());
  EXPECT_EQ(file->Length(), 5);
  // Length is 0 for a folder, and also for a deleted file.
  EXPECT_EQ(folder.Length(), 0);

  EXPECT_FALSE(folder.Delete());  // not empty
  EXPECT_TRUE(file->Delete());
  EXPECT_FALSE(file->Exists());
  EXPECT_EQ(file->Length(), 0);
  EXPECT_TRUE(folder.Delete());
  EXPECT_FALSE(folder.Exists());
  // Deleting what is already gone answers false.
  EXPECT_FALSE(folder.Delete());
}

TEST(FolderItem, CreateBinaryFileEmptiesAnExistingFile) {
  testsupport::TemporaryDirectory temporary;
  FolderItem file(temporary / "data.bin");
  writeFile(file, "a long first content");
  // The shorter second write leaves only "short", so a read of up to 100 bytes yields five.
  writeFile(file, "short");
  auto stream = file.OpenAsBinaryFile(false);
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(stream->Read(100), "short");
}

TEST(FolderItem, OpeningAMissingFileOrAFolderAnswersNil) {
  testsupport::TemporaryDirectory temporary;
  FolderItem missing(temporary / "missing");
  EXPECT_EQ(missing.OpenAsBinaryFile(false), nullptr);
  EXPECT_FALSE(missing.Exists());
  FolderItem folder(temporary.Path());
  EXPECT_EQ(folder.OpenAsBinaryFile(false), nullptr);
  EXPECT_EQ(folder.OpenAsBinaryFile(true), nullptr);
  EXPECT_EQ(folder.CreateBinaryFile(""), nullptr);
  // A missing parent folder makes creation fail instead of creating folders along the way.
  EXPECT_EQ(FolderItem(temporary / "missing" / "deeper").CreateBinaryFile(""), nullptr);
}

// Opening a FIFO without O_NONBLOCK waits for a writer forever; the test would hang.
TEST(FolderItem, AFifoIsNotOpenedAndDoesNotBlock) {
  testsupport::TemporaryDirectory temporary;
  FolderItem fifo(temporary / "pipe");
  // mkfifo with mode 0600 makes a named pipe that the binary-file calls must refuse.
  ASSERT_EQ(::mkfifo(fifo.Path().c_str(), 0600), 0);
  EXPECT_EQ(fifo.OpenAsBinaryFile(false), nullptr);
  EXPECT_EQ(fifo.OpenAsBinaryFile(true), nullptr);
  EXPECT_EQ(fifo.CreateBinaryFile(""), nullptr);
  // Exists still sees the FIFO, and Length answers 0 for it.
  EXPECT_TRUE(fifo.Exists());
  EXPECT_EQ(fifo.Length(), 0);
}

TEST(FolderItem, ADeviceIsNotOpened) {
  // Character devices are refused both for reading and for creating.
  EXPECT_EQ(FolderItem("/dev/null").OpenAsBinaryFile(false), nullptr);
  EXPECT_EQ(FolderItem("/dev/zero").CreateBinaryFile(""), nullptr);
}

// The walk runs from 1 to Count inclusive, because Item is one-based. A missing item is recorded
// as a failure and skipped, and each item must lie directly in the folder.
std::vector<std::string> listedNames(const FolderItem& folder) {
  std::vector<std::string> names;
  for (int32_t i = 1; i <= folder.Count(); ++i) {
    auto item = folder.Item(i);
    if (item == nullptr) {
      ADD_FAILURE() << "no item " << i;
      continue;
    }
    EXPECT_EQ(item->Path().parent_path(), folder.Path());
    names.push_back(item->Name());
  }
  return names;
}

TEST(FolderItem, EntriesAreCountedAndListedInByteOrder) {
  testsupport::TemporaryDirectory temporary;
  FolderItem folder(temporary.Path());
  EXPECT_EQ(folder.Count(), 0);
  EXPECT_FALSE(folder.HasEntries());
  writeFile(*folder.Child(".hidden"), "x");
  EXPECT_TRUE(folder.HasEntries());
  // Six files plus "sub" make the Count of 7; the file inside "sub" is not counted.
  for (const char* name : {"b", "a", "B", "Bild10", "Bild9"}) writeFile(*folder.Child(name), "x");
  ASSERT_TRUE(folder.Child("sub")->CreateAsFolder());
  writeFile(*folder.Child("sub")->Child("inside"), "not counted");

  EXPECT_EQ(folder.Count(), 7);
  // Byte order puts '.' before uppercase and uppercase before lowercase. "Bild10" comes before
  // "Bild9" because '1' sorts before '9', so there is no numeric ordering.
  EXPECT_EQ(listedNames(folder), (std::vector<std::string>{".hidden", "B", "Bild10", "Bild9", "a", "b", "sub"}));
  // 0, negatives, INT32_MIN and 8 (one past the Count of 7) all answer nullptr.
  for (int32_t outside : {0, -1, 8, std::numeric_limits<int32_t>::min()})
    EXPECT_EQ(folder.Item(outside), nullptr) << outside;
}

TEST(FolderItem, WhatIsNoReadableFolderHasNoEntries) {
  testsupport::TemporaryDirectory temporary;
  writeFile(FolderItem(temporary / "file"), "x");
  ASSERT_EQ(::mkfifo((temporary / "pipe").c_str(), 0600), 0);
  // A link to itself and a link to a missing target count as no folder, just like a regular file,
  // a FIFO and a missing path.
  std::filesystem::create_symlink(temporary / "loop", temporary / "loop");
  std::filesystem::create_symlink(temporary / "missing", temporary / "dangling");
  for (const char* name : {"file", "pipe", "loop", "dangling", "missing"}) {
    FolderItem item(temporary / name);
    EXPECT_EQ(item.Count(), 0) << name;
    EXPECT_FALSE(item.HasEntries()) << name;
    EXPECT_EQ(item.Item(1), nullptr) << name;
  }
}

TEST(FolderItem, ALinkToAFolderListsThatFolder) {
  testsupport::TemporaryDirectory temporary;
  ASSERT_TRUE(FolderItem(temporary / "real").CreateAsFolder());
  writeFile(FolderItem(temporary / "real" / "Bild0"), "x");
  std::filesystem::create_directory_symlink(temporary / "real", temporary / "link");
  FolderItem link(temporary / "link");
  EXPECT_EQ(link.Count(), 1);
  ASSERT_NE(link.Item(1), nullptr);
  // Items listed through a link keep the link's path, not the path of the real folder.
  EXPECT_EQ(link.Item(1)->Path(), temporary / "link" / "Bild0");
}

TEST(FolderItem, NameRenamesTheEntryWhereItLies) {
  testsupport::TemporaryDirectory temporary;
  FolderItem folder(temporary / "Tempo");
  ASSERT_TRUE(folder.CreateAsFolder());
  writeFile(*folder.Child("Bild0"), "picture");

  // Name with an argument renames the entry on disk and moves the item's path. Child then resolves
  // under the new name, so the 7-byte Bild0 is still found.
  ASSERT_TRUE(folder.Name("Tempo7-3-9-5-3"));
  EXPECT_EQ(folder.Path(), temporary / "Tempo7-3-9-5-3");
  EXPECT_FALSE(std::filesystem::exists(temporary / "Tempo"));
  EXPECT_EQ(folder.Child("Bild0")->Length(), 7);

  FolderItem file(temporary / "Tempo7-3-9-5-3" / "Bild0");
  ASSERT_TRUE(file.Name("Bild1"));
  EXPECT_EQ(file.Path(), temporary / "Tempo7-3-9-5-3" / "Bild1");
  EXPECT_EQ(listedNames(folder), std::vector<std::string>{"Bild1"});

  // A path written with a closing slash still names the folder.
  FolderItem slashed(temporary.Path() / "Tempo7-3-9-5-3" / "");
  // The rename is made within the parent of the named folder, so "Tempo" comes back beside it.
  ASSERT_TRUE(slashed.Name("Tempo"));
  EXPECT_TRUE(std::filesystem::is_directory(temporary / "Tempo"));
}

class FolderItemRenameRefused : public testing::TestWithParam<std::string> {};

TEST_P(FolderItemRenameRefused, LeavesEverythingAsItWas) {
  testsupport::TemporaryDirectory temporary;
  FolderItem file(temporary / "Bild0");
  writeFile(file, "first");
  writeFile(FolderItem(temporary / "Bild1"), "second");
  // Each refused name must leave the path, the listing and the 5-byte content unchanged. "Bild1"
  // shows that an existing entry is not overwritten.
  EXPECT_FALSE(file.Name(GetParam()));
  EXPECT_EQ(file.Path(), temporary / "Bild0");
  EXPECT_EQ(listedNames(FolderItem(temporary.Path())), (std::vector<std::string>{"Bild0", "Bild1"}));
  EXPECT_EQ(file.Length(), 5);
}

// Names that lead elsewhere, and the name of another entry, which is not replaced.
INSTANTIATE_TEST_SUITE_P(Names, FolderItemRenameRefused,
                         testing::Values("", ".", "..", "a/b", "../Bild0", "/tmp/x", "Bild1",
                                         std::string("a\0b", 3)));

TEST(FolderItem, NameOfAMissingEntryOrOfTheRootAnswersFalse) {
  testsupport::TemporaryDirectory temporary;
  FolderItem missing(temporary / "missing");
  // A missing entry is not renamed and keeps its path, and the root, having no parent, cannot be
  // renamed.
  EXPECT_FALSE(missing.Name("other"));
  EXPECT_EQ(missing.Path(), temporary / "missing");
  EXPECT_FALSE(std::filesystem::exists(temporary / "other"));
  FolderItem root("/");
  EXPECT_FALSE(root.Name("elsewhere"));
  EXPECT_EQ(root.Path(), "/");
}

}  // namespace

namespace {

TEST(FolderItem, TheStampStaysWhileAFileIsUntouchedAndChangesWithItsContentOrItsReplacement) {
  testsupport::TemporaryDirectory folder;
  const FolderItem file(folder.Path() / "picture");
  // Stamp has no value for a missing file, and its size field counts bytes: 5 for "first".
  EXPECT_FALSE(file.Stamp().has_value());
  writeFile(file, "first");
  const auto first = file.Stamp();
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(file.Stamp(), first);
  EXPECT_EQ(first->size, 5);

  // Rewritten in place with bytes of the same length, a tick of the file system's clock
  // (a few milliseconds) later.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  writeFile(file, "again");
  EXPECT_NE(file.Stamp(), first);
  // Replaced by another file under the same name, its times set back to the first's.
  const auto rewritten = file.Stamp();
  const FolderItem other(folder.Path() / "other");
  writeFile(other, "again");
  // The write time is copied so that size and modification time match the rewritten file's. Even
  // so, the test expects Stamp to differ once the replacement takes the name.
  std::filesystem::last_write_time(other.Path(), std::filesystem::last_write_time(file.Path()));
  std::filesystem::rename(other.Path(), file.Path());
  EXPECT_NE(file.Stamp(), rewritten);

  ASSERT_TRUE(file.Delete());
  // After deletion, Stamp again has no value.
  EXPECT_FALSE(file.Stamp().has_value());
}

}  // namespace
