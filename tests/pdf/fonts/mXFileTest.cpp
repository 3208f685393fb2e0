/*
 * Tests mXFile, which keeps a file's resource fork as entry 2 of a "._" sidecar file next to it.
 * Opening a fork returns a fork number, or 0 on failure, and sets pLastError; reads, writes and
 * closes go through that number. The fixture creates FolderItems in a temporary folder and reads
 * forks back through a fresh open. sidecarOf builds sidecars with entries exactly as given, so
 * tests can feed in overlapping, too many or too large entries. The cases cover error codes,
 * chunked copying from a data fork, failed writes under a file-size limit leaving the old sidecar
 * as it was, and fork numbers and last results across threads.
 */
#include "pdf/fonts/mXFile.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include "pdf/fonts/FontBytes.h"
#include "pdf/fonts/MacResourceMap.h"
#include "support/TemporaryDirectory.h"

namespace {

using namespace fonttest;

class mXFileTest : public testing::Test {
protected:
  // The item need not exist; tests for missing files use it too.
  std::shared_ptr<fw::FolderItem> item(const std::string& name) {
    return std::make_shared<fw::FolderItem>(mFolder / name);
  }
  // The resource fork as a fresh read finds it.
  std::string forkOf(const std::string& name) {
    // Opened read-only. A number of 0 means the open was refused.
    const int32_t fork = mXFile::XFile_OpenResFork(mXFile::XFile_GetFSRef(item(name)), false);
    EXPECT_NE(fork, 0);
    const auto bytes = mXFile::XFile_ReadResFork(fork);
    EXPECT_EQ(mXFile::XFile_CloseResFork(fork), 0);
    // A failed read shows up as text that matches no expected fork.
    return bytes.value_or("<unreadable>");
  }

  // Opens the fork for writing; 0 when refused.
  int32_t openForWriting(const std::string& name) {
    return mXFile::XFile_OpenResFork(mXFile::XFile_GetFSRef(item(name)), true);
  }

  // Each test gets its own empty folder, so sidecars from one test never reach another.
  testsupport::TemporaryDirectory mFolder;
};

struct SidecarEntry {
  uint32_t ID;
  uint32_t Offset;
  uint32_t Length;
};
// A sidecar's header and entries as given, followed by the body.
std::string sidecarOf(const std::vector<SidecarEntry>& entries, const std::string& body) {
  // The header is 26 bytes, ending in a 16-bit entry count, and each entry adds 12. With three
  // entries the body starts at 26 + 36 = 62, which is why the offsets below start there.
  std::string bytes =
      U32(0x00051607) + U32(0x00020000) + std::string(16, '\0') + U16(static_cast<uint32_t>(entries.size()));
  // Entries are written unchecked, so a test can build a sidecar that mXFile must refuse.
  for (const SidecarEntry& e : entries) bytes += U32(e.ID) + U32(e.Offset) + U32(e.Length);
  return bytes + body;
}

TEST_F(mXFileTest, AFileWithoutASidecarHasAnEmptyFork) {
  WriteFile(mFolder / "Plain", "data");
  // Without a sidecar the fork is read as empty rather than as a failure.
  EXPECT_EQ(forkOf("Plain"), "");
  EXPECT_EQ(mXFile::XFile_ResForkLength(item("Plain")), 0);
  EXPECT_EQ(mXFile::XFile_GetResForkName(), "._");
}

TEST_F(mXFileTest, TheForkIsEntry2OfTheSidecar) {
  WriteFile(mFolder / "Suitcase", "");
  WriteSidecar(mFolder / "Suitcase", "the fork");
  EXPECT_EQ(forkOf("Suitcase"), "the fork");
  // 8 is the length of "the fork".
  EXPECT_EQ(mXFile::XFile_ResForkLength(item("Suitcase")), 8);
}

TEST_F(mXFileTest, MissingItemsAndBrokenSidecarsGiveTheirCodes) {
  // A missing item gives a null reference and leaves 2 as the last result.
  EXPECT_EQ(mXFile::XFile_GetFSRef(item("Missing")), nullptr);
  EXPECT_EQ(mXFile::pLastError, 2);
  // Opening with a null reference also gives 0 and result 2.
  EXPECT_EQ(mXFile::XFile_OpenResFork(nullptr, false), 0);
  EXPECT_EQ(mXFile::pLastError, 2);
  WriteFile(mFolder / "Broken", "");
  // The sidecar is 26 + 12 = 38 bytes, so entry 2 starts at the very end and claims 1000 bytes
  // that are not there, and the open fails with kIOError.
  WriteFile(mFolder / "._Broken", U32(0x00051607) + U32(0x00020000) + std::string(16, '\0') + U16(1) + U32(2) +
                                      U32(38) + U32(1000));
  EXPECT_EQ(mXFile::XFile_OpenResFork(mXFile::XFile_GetFSRef(item("Broken")), false), 0);
  EXPECT_EQ(mXFile::pLastError, mXFile::kIOError);
  // A number that was never handed out is rejected with kBadForkNumber.
  EXPECT_EQ(mXFile::XFile_WriteToResFork(987654, "x"), mXFile::kBadForkNumber);
  // This "._" file lacks the sidecar header, so opening for writing refuses and leaves its bytes
  // untouched.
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
  // The second write continues where the first ended. The 8 new bytes replace the start of the old
  // fork and the rest of the old bytes remain, so a write does not truncate.
  EXPECT_EQ(mXFile::XFile_WriteToResFork(fork, "fork"), 0);
  EXPECT_EQ(mXFile::XFile_CloseResFork(fork), 0);
  EXPECT_EQ(forkOf("Target"), "new fork bytes, longer");
  const std::string sidecar = ReadFile(mFolder / "._Target");
  // WriteSidecar stores a run of 32 '\x07' bytes in another entry; finding it afterwards shows
  // that rewriting the sidecar kept that entry.
  EXPECT_NE(sidecar.find(std::string(32, '\x07')), std::string::npos) << "the Finder info stays";
  // Only the sidecar changes; the data fork stays as it was.
  EXPECT_EQ(ReadFile(mFolder / "Target"), "data fork");
}

TEST_F(mXFileTest, TheCopyEmptiesTheTargetForkAndCopiesEveryChunk) {
  struct Case {
    size_t length;
    int64_t chunk;
  };
  // Lengths and chunk sizes: 0 bytes; 30 bytes in exactly 3 chunks; 31 bytes with a last chunk of
  // 1; 5 chunks of 1; one chunk larger than the data. The target's old fork of 100 'Z' is longer
  // than any source, so an exact match shows the copy empties the fork first.
  for (const Case c : {Case{0, 10}, Case{30, 10}, Case{31, 10}, Case{5, 1}, Case{5, 100}}) {
    std::string data;
    // A repeating a–z pattern makes a chunk copied to the wrong place show in the result.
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
  // The target does not exist yet; the copy creates it, and its fork then parses as the source's
  // resource map.
  EXPECT_TRUE(mXFile::XFile_CopyDataForkToResourceFork(item("Source.dfont"), item("New"), 7));
  EXPECT_TRUE(std::filesystem::exists(mFolder / "New"));
  auto map = MacResourceMap::Read(forkOf("New"));
  ASSERT_TRUE(map);
  EXPECT_EQ(map->GetResource("sfnt", 1), "font");

  // A chunk size of 0 is refused with kParameterError.
  EXPECT_FALSE(mXFile::XFile_CopyDataForkToResourceFork(item("Source.dfont"), item("New"), 0));
  EXPECT_EQ(mXFile::pLastError, mXFile::kParameterError);
  // A missing source and a null target both give result 2, and a folder as source gives 3.
  EXPECT_FALSE(mXFile::XFile_CopyDataForkToResourceFork(item("Missing"), item("New"), 10));
  EXPECT_EQ(mXFile::pLastError, 2);
  EXPECT_FALSE(mXFile::XFile_CopyDataForkToResourceFork(item("Source.dfont"), nullptr, 10));
  EXPECT_EQ(mXFile::pLastError, 2);
  std::filesystem::create_directory(mFolder / "Folder");
  EXPECT_FALSE(mXFile::XFile_CopyDataForkToResourceFork(item("Folder"), item("New"), 10));
  EXPECT_EQ(mXFile::pLastError, 3);
}

TEST_F(mXFileTest, AWriteThatFailsLeavesTheSidecarAsItWas) {
  // The disk fills up while the new sidecar is written: in the header, and in the fork.
  for (const rlim_t room : {rlim_t{60}, rlim_t{600}}) {
    SCOPED_TRACE(room);
    WriteFile(mFolder / "Source.dfont", std::string(5000, 'd'));
    WriteFile(mFolder / "Copy", "");
    WriteSidecar(mFolder / "Copy", "the old fork");
    const std::string before = ReadFile(mFolder / "._Copy");
    // The limit is set in a child process so it does not affect the test runner. Ignoring SIGXFSZ
    // makes writes past the limit fail instead of killing the child.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      std::signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{room, room};
      ::setrlimit(RLIMIT_FSIZE, &limit);
      // The exit code reports the outcome: 0 if copied, 1 for kIOError, 2 for any other result.
      const bool copied = mXFile::XFile_CopyDataForkToResourceFork(item("Source.dfont"), item("Copy"), 1000);
      ::_exit(copied ? 0 : mXFile::pLastError == mXFile::kIOError ? 1 : 2);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1) << "the copy fails with kIOError";
    // After the failed write the sidecar is byte for byte as before, and the old fork still reads
    // back.
    EXPECT_EQ(ReadFile(mFolder / "._Copy"), before);
    EXPECT_EQ(forkOf("Copy"), "the old fork");
  }
  std::vector<std::string> left;
  // After both rounds only the three original files remain, so no partly written sidecar is left
  // in the folder.
  for (const auto& entry : std::filesystem::directory_iterator(mFolder.Path())) left.push_back(entry.path().filename());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"._Copy", "Copy", "Source.dfont"})) << "no new sidecar is left behind";
}

TEST_F(mXFileTest, EntriesThatShareBytesAreRefusedForWriting) {
  struct Case {
    const char* what;
    std::vector<SidecarEntry> entries;
    bool refused;
  };
  const std::string body(40, 'b');
  // The body runs from 62 to 102. Allowed: 62–72, 72–82 and 82–102 only touch; empty entries may
  // share an offset because they hold no bytes. Refused: 70–74 lies inside 62–92; the fork at
  // 81–83 overlaps entry 9 at 62–82 by one byte; two entries with the same range overlap fully.
  const Case cases[] = {
      {"side by side", {{9, 62, 10}, {3, 72, 10}, {2, 82, 20}}, false},
      {"empty entries at one place", {{9, 62, 0}, {3, 62, 0}, {2, 62, 10}}, false},
      {"one inside another", {{9, 62, 30}, {3, 70, 4}, {2, 92, 10}}, true},
      {"the fork over the Finder info", {{9, 62, 20}, {3, 90, 4}, {2, 81, 2}}, true},
      {"the same bytes twice", {{9, 62, 8}, {9, 62, 8}, {2, 70, 8}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(mFolder / "Target", "");
    const std::string sidecar = sidecarOf(c.entries, body);
    WriteFile(mFolder / "._Target", sidecar);
    const int32_t fork = openForWriting("Target");
    if (c.refused) {
      EXPECT_EQ(fork, 0);
      EXPECT_EQ(mXFile::pLastError, mXFile::kIOError);
    } else {
      ASSERT_NE(fork, 0);
      EXPECT_EQ(mXFile::XFile_WriteToResFork(fork, "new"), 0);
      EXPECT_EQ(mXFile::XFile_CloseResFork(fork), 0);
      // Only the first three bytes are checked, because the rest of the old fork stays after a
      // write.
      EXPECT_EQ(forkOf("Target").substr(0, 3), "new");
      continue;
    }
    // A refused open leaves the sidecar unchanged.
    EXPECT_EQ(ReadFile(mFolder / "._Target"), sidecar);
  }
}

TEST_F(mXFileTest, ASidecarThatCannotCountItsEntriesIsRefused) {
  // The fork added to 65535 other entries would make a count of 0.
  for (const uint32_t others : {65534u, 65535u}) {
    SCOPED_TRACE(others);
    WriteFile(mFolder / "Target", "");
    // None of these entries is entry 2, so opening for writing must add one, and the count field
    // is 16 bits. 65534 + 1 = 65535 still fits; 65535 + 1 = 65536 would wrap to 0.
    const std::vector<SidecarEntry> entries(others, SidecarEntry{9, 0, 0});
    const std::string sidecar = sidecarOf(entries, "");
    WriteFile(mFolder / "._Target", sidecar);
    const int32_t fork = openForWriting("Target");
    if (others == 65535) {
      EXPECT_EQ(fork, 0);
      EXPECT_EQ(mXFile::pLastError, mXFile::kIOError);
      EXPECT_EQ(ReadFile(mFolder / "._Target"), sidecar);
      continue;
    }
    ASSERT_NE(fork, 0);
    EXPECT_EQ(mXFile::XFile_WriteToResFork(fork, "fork"), 0);
    EXPECT_EQ(mXFile::XFile_CloseResFork(fork), 0);
    EXPECT_EQ(forkOf("Target"), "fork");
  }
}

TEST_F(mXFileTest, ASidecarWhoseEntriesReachBeyond4GBIsRefused) {
  // Sixteen entries of 256 MB side by side in a sparse file: the fork after them would
  // start past what a 32-bit offset holds.
  constexpr uint32_t kEntry = 256u * 1024 * 1024;
  // 26 + 12 × 16 = 218, where the body starts. 16 × 256 MB = 2^32, so the last entry ends at 2^32
  // + 218, past what a 32-bit offset can hold.
  constexpr uint32_t kFirst = 26 + 12 * 16;
  std::vector<SidecarEntry> entries;
  for (uint32_t i = 0; i < 16; ++i) entries.push_back({9, kFirst + i * kEntry, kEntry});
  WriteFile(mFolder / "Target", "");
  WriteFile(mFolder / "._Target", sidecarOf(entries, ""));
  // Extending the file makes every entry lie inside it, so the refusal comes from the 32-bit limit
  // and not from a short file.
  std::filesystem::resize_file(mFolder / "._Target", kFirst + 16ull * kEntry);
  EXPECT_EQ(openForWriting("Target"), 0);
  EXPECT_EQ(mXFile::pLastError, mXFile::kIOError);
  // The unchanged size shows the sidecar was not rewritten.
  EXPECT_EQ(std::filesystem::file_size(mFolder / "._Target"), kFirst + 16ull * kEntry);
}

// Forks opened, read, written and closed on several threads at once, each thread with files
// of its own: every fork number leads to its own fork, and every result is the thread's own.
class mXFileThreadsTest : public mXFileTest {};

TEST_F(mXFileThreadsTest, ForksUsedOnSeveralThreadsAtOnceAnswerEachThreadItsOwnBytes) {
  // Each thread uses its own Suitcase and Target files, so any wrong result comes from shared fork
  // state, not from shared files.
  constexpr int kThreads = 8;
  constexpr int kRounds = 100;
  for (int t = 0; t < kThreads; ++t) {
    const std::string name = "Suitcase" + std::to_string(t);
    WriteFile(mFolder / name, "");
    WriteSidecar(mFolder / name, "fork of thread " + std::to_string(t));
  }
  // Each thread increments only its own element, which the main thread reads after every join.
  std::vector<int> wrong(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      const std::string name = "Suitcase" + std::to_string(t);
      const std::string own = "fork of thread " + std::to_string(t);
      const std::string written = "Target" + std::to_string(t);
      WriteFile(mFolder / written, "");
      for (int round = 0; round < kRounds; ++round) {
        const int32_t fork = mXFile::XFile_OpenResFork(mXFile::XFile_GetFSRef(item(name)), false);
        const auto bytes = mXFile::XFile_ReadResFork(fork);
        // Read straight after the read call, before later calls change this thread's last result.
        const int32_t readResult = mXFile::pLastError;
        const bool closed = mXFile::XFile_CloseResFork(fork) == 0;
        const int64_t length = mXFile::XFile_ResForkLength(item(name));
        // A failure of this thread's own stays its own while the others succeed.
        const bool missing = mXFile::XFile_GetFSRef(item("Missing")) == nullptr && mXFile::pLastError == 2;
        const int32_t writing = openForWriting(written);
        // Writing and closing happen only when the open succeeded, since && stops at the first
        // false.
        const bool wrote = writing != 0 && mXFile::XFile_WriteToResFork(writing, own) == 0 &&
                           mXFile::XFile_CloseResFork(writing) == 0;
        const bool ok = fork != 0 && bytes == own && readResult == 0 && closed &&
                        length == static_cast<int64_t>(own.size()) && missing && wrote;
        if (!ok) ++wrong[static_cast<size_t>(t)];
      }
    });
  for (auto& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) {
    EXPECT_EQ(wrong[static_cast<size_t>(t)], 0) << "thread " << t;
    // Every round writes the same text from the start of the fork, so the final fork is exactly
    // that thread's text.
    EXPECT_EQ(forkOf("Target" + std::to_string(t)), "fork of thread " + std::to_string(t));
  }
}

TEST_F(mXFileThreadsTest, AResultOnAnotherThreadLeavesThisThreadsLastResult) {
  // This thread's last result is 2 before the other thread runs.
  EXPECT_EQ(mXFile::XFile_GetFSRef(item("Missing")), nullptr);
  ASSERT_EQ(mXFile::pLastError, 2);
  WriteFile(mFolder / "Suitcase", "");
  WriteSidecar(mFolder / "Suitcase", "the fork");
  int32_t fork = 0;
  int32_t otherResult = -1;
  std::thread other([&] {
    fork = mXFile::XFile_OpenResFork(mXFile::XFile_GetFSRef(item("Suitcase")), false);
    otherResult = mXFile::pLastError;
  });
  other.join();
  EXPECT_NE(fork, 0);
  EXPECT_EQ(otherResult, 0);
  EXPECT_EQ(mXFile::pLastError, 2) << "the other thread's success is not this thread's";
  // The fork opened there is read and closed here.
  EXPECT_EQ(mXFile::XFile_ReadResFork(fork), "the fork");
  EXPECT_EQ(mXFile::XFile_CloseResFork(fork), 0);
  // The first close frees the number, so closing it again gives kBadForkNumber.
  EXPECT_EQ(mXFile::XFile_CloseResFork(fork), mXFile::kBadForkNumber);
}

}  // namespace
