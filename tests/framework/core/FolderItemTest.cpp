#include "framework/core/FolderItem.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "framework/core/BinaryStream.h"
#include "support/TemporaryDirectory.h"

namespace {

using fw::FolderItem;

void writeFile(const FolderItem& item, const std::string& bytes) {
  auto stream = item.CreateBinaryFile("");
  ASSERT_NE(stream, nullptr);
  stream->Write(bytes);
  ASSERT_TRUE(stream->Close());
}

class FolderItemChildRefused : public testing::TestWithParam<std::string> {};

TEST_P(FolderItemChildRefused, NamesThatLeadElsewhere) {
  FolderItem folder("/some/folder");
  EXPECT_EQ(folder.Child(GetParam()), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Names, FolderItemChildRefused,
                         testing::Values("..", ".", "", "a/b", "/", "../x", "/etc", "x/",
                                         std::string("a\0b", 3)));

TEST(FolderItem, ChildKeepsAnOrdinaryNameInsideTheFolder) {
  FolderItem folder("/some/folder");
  for (const std::string name : {"picture.jpg", "..hidden", "a b", "..."}) {
    auto child = folder.Child(name);
    ASSERT_NE(child, nullptr) << name;
    EXPECT_EQ(child->Path(), std::filesystem::path("/some/folder") / name);
    EXPECT_EQ(child->Name(), name);
  }
}

TEST(FolderItem, ParentOfAnItemAndOfTheRoot) {
  EXPECT_EQ(FolderItem("/some/folder/file").Parent()->Path(), "/some/folder");
  EXPECT_EQ(FolderItem("/some/folder/").Parent()->Path(), "/some");
  EXPECT_EQ(FolderItem("/").Parent(), nullptr);
  EXPECT_EQ(FolderItem("/some/folder/").Name(), "folder");
}

TEST(FolderItem, FilesAndFoldersAreCreatedMeasuredAndDeleted) {
  testsupport::TemporaryDirectory temporary;
  FolderItem folder(temporary / "sub");
  EXPECT_FALSE(folder.Exists());
  ASSERT_TRUE(folder.CreateAsFolder());
  EXPECT_FALSE(folder.CreateAsFolder());
  EXPECT_TRUE(folder.Directory());

  auto file = folder.Child("data.bin");
  writeFile(*file, "12345");
  EXPECT_TRUE(file->Exists());
  EXPECT_FALSE(file->Directory());
  EXPECT_EQ(file->Length(), 5);
  EXPECT_EQ(folder.Length(), 0);

  EXPECT_FALSE(folder.Delete());  // not empty
  EXPECT_TRUE(file->Delete());
  EXPECT_FALSE(file->Exists());
  EXPECT_EQ(file->Length(), 0);
  EXPECT_TRUE(folder.Delete());
  EXPECT_FALSE(folder.Exists());
  EXPECT_FALSE(folder.Delete());
}

TEST(FolderItem, CreateBinaryFileEmptiesAnExistingFile) {
  testsupport::TemporaryDirectory temporary;
  FolderItem file(temporary / "data.bin");
  writeFile(file, "a long first content");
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
  EXPECT_EQ(FolderItem(temporary / "missing" / "deeper").CreateBinaryFile(""), nullptr);
}

// Opening a FIFO without O_NONBLOCK waits for a writer forever; the test would hang.
TEST(FolderItem, AFifoIsNotOpenedAndDoesNotBlock) {
  testsupport::TemporaryDirectory temporary;
  FolderItem fifo(temporary / "pipe");
  ASSERT_EQ(::mkfifo(fifo.Path().c_str(), 0600), 0);
  EXPECT_EQ(fifo.OpenAsBinaryFile(false), nullptr);
  EXPECT_EQ(fifo.OpenAsBinaryFile(true), nullptr);
  EXPECT_EQ(fifo.CreateBinaryFile(""), nullptr);
  EXPECT_TRUE(fifo.Exists());
  EXPECT_EQ(fifo.Length(), 0);
}

TEST(FolderItem, ADeviceIsNotOpened) {
  EXPECT_EQ(FolderItem("/dev/null").OpenAsBinaryFile(false), nullptr);
  EXPECT_EQ(FolderItem("/dev/zero").CreateBinaryFile(""), nullptr);
}

}  // namespace
