#include "pdf/fonts/mXFile.h"

#include <gtest/gtest.h>

#include "pdf/fonts/FontBytes.h"
#include "pdf/fonts/MacResourceMap.h"
#include "support/TemporaryDirectory.h"

namespace {

using namespace fonttest;

class mXFileTest : public testing::Test {
protected:
  std::shared_ptr<fw::FolderItem> item(const std::string& name) { return std::make_shared<fw::FolderItem>(mFolder / name); }
  // The resource fork as a fresh read finds it.
  std::string forkOf(const std::string& name) {
    const int32_t fork = mXFile::XFile_OpenResFork(mXFile::XFile_GetFSRef(item(name)), false);
    EXPECT_NE(fork, 0);
    const auto bytes = mXFile::XFile_ReadResFork(fork);
    EXPECT_EQ(mXFile::XFile_CloseResFork(fork), 0);
    return bytes.value_or("<unreadable>");
  }

  testsupport::TemporaryDirectory mFolder;
};

TEST_F(mXFileTest, AFileWithoutASidecarHasAnEmptyFork) {
  WriteFile(mFolder / "Plain", "data");
  EXPECT_EQ(forkOf("Plain"), "");
  EXPECT_EQ(mXFile::XFile_ResForkLength(item("Plain")), 0);
  EXPECT_EQ(mXFile::XFile_GetResForkName(), "._");
}

TEST_F(mXFileTest, TheForkIsEntry2OfTheSidecar) {
  WriteFile(mFolder / "Suitcase", "");
  WriteSidecar(mFolder / "Suitcase", "the fork");
  EXPECT_EQ(forkOf("Suitcase"), "the fork");
  EXPECT_EQ(mXFile::XFile_ResForkLength(item("Suitcase")), 8);
}

TEST_F(mXFileTest, MissingItemsAndBrokenSidecarsGiveTheirCodes) {
  EXPECT_EQ(mXFile::XFile_GetFSRef(item("Missing")), nullptr);
  EXPECT_EQ(mXFile::pLastError, 2);
  EXPECT_EQ(mXFile::XFile_OpenResFork(nullptr, false), 0);
  EXPECT_EQ(mXFile::pLastError, 2);
  WriteFile(mFolder / "Broken", "");
  WriteFile(mFolder / "._Broken", U32(0x00051607) + U32(0x00020000) + std::string(16, '\0') + U16(1) + U32(2) +
                                      U32(38) + U32(1000));
  EXPECT_EQ(mXFile::XFile_OpenResFork(mXFile::XFile_GetFSRef(item("Broken")), false), 0);
  EXPECT_EQ(mXFile::pLastError, mXFile::kIOError);
  EXPECT_EQ(mXFile::XFile_WriteToResFork(987654, "x"), mXFile::kBadForkNumber);
  WriteFile(mFolder / "._Foreign", "someone else's file");
  WriteFile(mFolder / "Foreign", "");
  EXPECT_EQ(mXFile::XFile_OpenResFork(mXFile::XFile_GetFSRef(item("Foreign")), true), 0);
  EXPECT_EQ(mXFile::pLastError, mXFile::kIOError);
  EXPECT_EQ(ReadFile(mFolder / "._Foreign"), "someone else's file");
}

TEST_F(mXFileTest, WritesFollowEachOtherAndKeepTheOtherEntries) {
  WriteFile(mFolder / "Target", "data fork");
  WriteSidecar(mFolder / "Target", "old fork bytes, longer");
  const int32_t fork = mXFile::XFile_OpenResFork(mXFile::XFile_GetFSRef(item("Target")), true);
  ASSERT_NE(fork, 0);
  EXPECT_EQ(mXFile::XFile_WriteToResFork(fork, "new "), 0);
  EXPECT_EQ(mXFile::XFile_WriteToResFork(fork, "fork"), 0);
  EXPECT_EQ(mXFile::XFile_CloseResFork(fork), 0);
  EXPECT_EQ(forkOf("Target"), "new fork bytes, longer");
  const std::string sidecar = ReadFile(mFolder / "._Target");
  EXPECT_NE(sidecar.find(std::string(32, '\x07')), std::string::npos) << "the Finder info stays";
  EXPECT_EQ(ReadFile(mFolder / "Target"), "data fork");
}

TEST_F(mXFileTest, TheCopyEmptiesTheTargetForkAndCopiesEveryChunk) {
  struct Case {
    size_t length;
    int64_t chunk;
  };
  for (const Case c : {Case{0, 10}, Case{30, 10}, Case{31, 10}, Case{5, 1}, Case{5, 100}}) {
    std::string data;
    for (size_t i = 0; i < c.length; ++i) data += static_cast<char>('a' + i % 26);
    WriteFile(mFolder / "Source.dfont", data);
    WriteFile(mFolder / "Copy", "");
    WriteSidecar(mFolder / "Copy", std::string(100, 'Z'));
    EXPECT_TRUE(mXFile::XFile_CopyDataForkToResourceFork(item("Source.dfont"), item("Copy"), c.chunk));
    EXPECT_EQ(mXFile::pLastError, 0);
    EXPECT_EQ(forkOf("Copy"), data) << c.length << " in chunks of " << c.chunk;
  }
}

TEST_F(mXFileTest, TheCopyMakesAMissingTargetAndRefusesWhatItCannotDo) {
  const std::string fork = MakeResourceFork({{"sfnt", 1, "X", "font"}});
  WriteFile(mFolder / "Source.dfont", fork);
  EXPECT_TRUE(mXFile::XFile_CopyDataForkToResourceFork(item("Source.dfont"), item("New"), 7));
  EXPECT_TRUE(std::filesystem::exists(mFolder / "New"));
  auto map = MacResourceMap::Read(forkOf("New"));
  ASSERT_TRUE(map);
  EXPECT_EQ(map->GetResource("sfnt", 1), "font");

  EXPECT_FALSE(mXFile::XFile_CopyDataForkToResourceFork(item("Source.dfont"), item("New"), 0));
  EXPECT_EQ(mXFile::pLastError, mXFile::kParameterError);
  EXPECT_FALSE(mXFile::XFile_CopyDataForkToResourceFork(item("Missing"), item("New"), 10));
  EXPECT_EQ(mXFile::pLastError, 2);
  EXPECT_FALSE(mXFile::XFile_CopyDataForkToResourceFork(item("Source.dfont"), nullptr, 10));
  EXPECT_EQ(mXFile::pLastError, 2);
  std::filesystem::create_directory(mFolder / "Folder");
  EXPECT_FALSE(mXFile::XFile_CopyDataForkToResourceFork(item("Folder"), item("New"), 10));
  EXPECT_EQ(mXFile::pLastError, 3);
}

}  // namespace
