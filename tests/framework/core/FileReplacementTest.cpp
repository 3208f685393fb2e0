/*
 * Tests FileReplacement, which writes new bytes through Stream into a new file beside a target and
 * swaps that file into the target's place only at Commit. Begin follows a link to the file it
 * names. BeginEntry works on a store entry as it stands: it replaces a link or a hard link itself,
 * it refuses anything that is neither a file nor a link, and its CommitOver replaces only the very
 * file an earlier Stamp described. A failure answers nullptr or false and leaves no stray file,
 * and the error number carries only a cause from the system, never a refusal. FlaggedRenames and
 * FailedFileLooks run work under a seccomp filter that answers chosen errors, imitating other file
 * systems and failing disks. RemoveLeftovers clears the new files of killed processes.
 */
#include "framework/core/FileReplacement.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "support/FailedFileLooks.h"
#include "support/FileContents.h"
#include "support/FlaggedRenames.h"
#include "support/TemporaryDirectory.h"

namespace {

using fw::FileReplacement;
using fw::FolderItem;
using testsupport::BytesOf;
using testsupport::NamesIn;


// Each test gets a fresh temporary folder holding target.pdf with the bytes old. mTarget is
// declared after mFolder because its initializer reads mFolder.
class FileReplacementTest : public testing::Test {
protected:
  // The temporary ofstream closes at the end of the statement, so the file is complete before the
  // test body runs.
  void SetUp() override { std::ofstream(mFolder / "target.pdf", std::ios::binary) << "old"; }

  testsupport::TemporaryDirectory mFolder;
  FolderItem mTarget{mFolder / "target.pdf"};
};

TEST_F(FileReplacementTest, CommitReplacesTheTarget) {
  auto replacement = FileReplacement::Begin(mTarget);
  ASSERT_NE(replacement, nullptr);
  // The bytes go into a separate new file, and the target keeps old until Commit.
  replacement->Stream().Write("new content");
  EXPECT_EQ(BytesOf(mTarget.Path()), "old");
  EXPECT_TRUE(replacement->Commit());
  // A second Commit answers false, and the check below shows that the target keeps the first
  // commit's bytes.
  EXPECT_FALSE(replacement->Commit());
  EXPECT_EQ(BytesOf(mTarget.Path()), "new content");
  // Only the target remains, because the new file was renamed into its place.
  EXPECT_EQ(NamesIn(mFolder.Path()), std::set<std::string>{"target.pdf"});
}

TEST_F(FileReplacementTest, WithoutCommitTheTargetStaysAndNothingIsLeft) {
  {
    auto replacement = FileReplacement::Begin(mTarget);
    ASSERT_NE(replacement, nullptr);
    replacement->Stream().Write("abandoned");
    // While uncommitted, the folder holds two names: the target and the new file.
    EXPECT_EQ(NamesIn(mFolder.Path()).size(), 2u);
  }
  // Destroying the replacement without a Commit removed its new file and left the target
  // untouched.
  EXPECT_EQ(BytesOf(mTarget.Path()), "old");
  EXPECT_EQ(NamesIn(mFolder.Path()), std::set<std::string>{"target.pdf"});
}

TEST_F(FileReplacementTest, CreatesAMissingTarget) {
  FolderItem fresh(mFolder / "fresh.pdf");
  auto replacement = FileReplacement::Begin(fresh);
  ASSERT_NE(replacement, nullptr);
  replacement->Stream().Write("first");
  EXPECT_TRUE(replacement->Commit());
  EXPECT_EQ(BytesOf(fresh.Path()), "first");
}

TEST_F(FileReplacementTest, KeepsThePermissionsOfThePrivateTarget) {
  // The target is narrowed to 0600, and Commit must give the new file that same mode.
  std::filesystem::permissions(mTarget.Path(), std::filesystem::perms::owner_read |
                                                   std::filesystem::perms::owner_write);
  auto replacement = FileReplacement::Begin(mTarget);
  ASSERT_NE(replacement, nullptr);
  EXPECT_TRUE(replacement->Commit());
  struct stat status {};
  ASSERT_EQ(::stat(mTarget.Path().c_str(), &status), 0);
  // The mask 0777 drops the file-type bits, leaving only the permission bits to compare.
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
  // The failed rename left the folder in place, and the new file beside it was removed.
  EXPECT_EQ(NamesIn(mFolder.Path()), (std::set<std::string>{"folder", "target.pdf"}));
}

// Under a regular file no path can be created, not even by root.
TEST_F(FileReplacementTest, BeginAnswersNilWhereNoFileCanBeCreated) {
  EXPECT_EQ(FileReplacement::Begin(FolderItem(mTarget.Path() / "inside.pdf")), nullptr);
  // Begin does not create a missing parent folder.
  EXPECT_EQ(FileReplacement::Begin(FolderItem(mFolder / "missing" / "x.pdf")), nullptr);
  // /proc takes no new files.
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
  // 296 bytes plus .pdf make the 300-byte name. The second name, 250 bytes, is allowed on its own,
  // and only its join with the deep folder makes the whole path too long.
  const Case cases[] = {{mFolder / (std::string(296, 'n') + ".pdf"), "a name of 300 bytes"},
                        {deep / (std::string(246, 'n') + ".pdf"), "a path past 4096 bytes"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The folder's names are compared before and after, so a refused Begin must leave no new file
    // behind.
    const std::set<std::string> before = NamesIn(c.target.parent_path());
    EXPECT_EQ(FileReplacement::Begin(FolderItem(c.target)), nullptr);
    EXPECT_EQ(NamesIn(c.target.parent_path()), before);
  }
}

// A name the user picked is followed: the PDF saved through a link lands where it points.
TEST_F(FileReplacementTest, BeginReplacesTheFileALinkNamesAndKeepsTheLink) {
  // The link holds the target's absolute path.
  std::filesystem::create_symlink(mTarget.Path(), mFolder / "link.pdf");
  auto replacement = FileReplacement::Begin(FolderItem(mFolder / "link.pdf"));
  ASSERT_NE(replacement, nullptr);
  replacement->Stream().Write("through");
  EXPECT_TRUE(replacement->Commit());
  // The link itself is still a link, while the file it names received the new bytes.
  EXPECT_TRUE(std::filesystem::is_symlink(mFolder / "link.pdf"));
  EXPECT_EQ(BytesOf(mTarget.Path()), "through");
}

// --- Replacing an entry of the program's own folder as it stands ---

// The store folder, with a user's file beside it that store entries may link to.
class EntryReplacementTest : public testing::Test {
protected:
  // The store folder Tempo starts empty, and the user's file sits one level up, outside it.
  EntryReplacementTest() {
    std::filesystem::create_directory(mStore);
    std::ofstream(mUserFile, std::ios::binary) << "the user's photo";
  }

  std::filesystem::path entry() const { return mStore / "Bild0"; }

  // Writes `bytes` over the entry as BeginEntry and Commit do; nullopt when Begin refused.
  std::optional<bool> replaceEntry(const std::string& bytes) const {
    auto replacement = FileReplacement::BeginEntry(FolderItem(entry()));
    if (!replacement) return std::nullopt;
    replacement->Stream().Write(bytes);
    return replacement->Commit();
  }

  testsupport::TemporaryDirectory mFolder;
  // mStore and mUserFile are built from mFolder, so they must be declared after it.
  std::filesystem::path mStore = mFolder / "Tempo";
  std::filesystem::path mUserFile = mFolder / "holiday.jpg";
};

// A named way to put something at the entry path before the replacement starts; make receives the
// entry's path and the user file's path.
struct ReplaceableEntry {
  const char* name;
  std::function<void(const std::filesystem::path& entry, const std::filesystem::path& userFile)> make;
};

void PrintTo(const ReplaceableEntry& c, std::ostream* out) { *out << c.name; }

class EntryReplacementReplaces : public EntryReplacementTest,
                                 public testing::WithParamInterface<ReplaceableEntry> {};

// Whatever stood at the entry, a plain file must stand there afterwards holding the new bytes. The
// user's file, reachable through a link or sharing a hard link, must keep its own bytes.
TEST_P(EntryReplacementReplaces, TheEntryItselfAndNothingItLeadsTo) {
  GetParam().make(entry(), mUserFile);
  ASSERT_EQ(replaceEntry("P6 new"), std::optional<bool>(true));
  // symlink_status does not follow a link, so this check fails if the entry is still a link.
  EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(entry())));
  EXPECT_EQ(BytesOf(entry()), "P6 new");
  // In the hard-link row, writing into the entry in place would also change the user's file.
  EXPECT_EQ(BytesOf(mUserFile), "the user's photo");
  EXPECT_EQ(NamesIn(mStore), std::set<std::string>{"Bild0"});
}

INSTANTIATE_TEST_SUITE_P(
    Entries, EntryReplacementReplaces,
    testing::Values(
        ReplaceableEntry{"Missing", [](const auto&, const auto&) {}},
        ReplaceableEntry{"RegularFile", [](const auto& entry, const auto&) { std::ofstream(entry) << "old"; }},
        ReplaceableEntry{"LinkToAUserFile",
                         [](const auto& entry, const auto& user) { std::filesystem::create_symlink(user, entry); }},
        ReplaceableEntry{"RelativeLinkToAUserFile",
                         [](const auto& entry, const auto& user) {
                           // The relative link is resolved from the store folder, so
                           // ../holiday.jpg leads to the user's file one level up.
                           std::filesystem::create_symlink("../" + user.filename().string(), entry);
                         }},
        ReplaceableEntry{"LinkLeadingNowhere",
                         [](const auto& entry, const auto& user) {
                           // The link leads to a name that does not exist.
                           std::filesystem::create_symlink(user.parent_path() / "gone.jpg", entry);
                         }},
        ReplaceableEntry{"HardLinkOfAUserFile",
                         [](const auto& entry, const auto& user) { std::filesystem::create_hard_link(user, entry); }}),
    [](const testing::TestParamInfo<ReplaceableEntry>& info) { return std::string(info.param.name); });

TEST_F(EntryReplacementTest, AReplacedLinkTakesNotTheModeOfItsTarget) {
  // The user's file is readable only by its owner, yet the entry that replaces a link to it must
  // not inherit that mode.
  std::filesystem::permissions(mUserFile, std::filesystem::perms::owner_read);
  std::filesystem::create_symlink(mUserFile, entry());
  ASSERT_EQ(replaceEntry("new"), std::optional<bool>(true));
  struct stat status {};
  ASSERT_EQ(::stat(entry().c_str(), &status), 0);
  // 0200 is the owner's write bit.
  EXPECT_NE(status.st_mode & 0200, 0u);
}

// What is neither a regular file nor a link, made by `make` at the path; false when the
// system will not make it here.
struct ForeignEntry {
  const char* name;
  std::function<bool(const std::filesystem::path&)> make;
};

void PrintTo(const ForeignEntry& c, std::ostream* out) { *out << c.name; }

// The mode 0600 lets only the owner open the fifo, and mkfifo fails if the path already exists.
bool makeFifo(const std::filesystem::path& path) { return ::mkfifo(path.c_str(), 0600) == 0; }

bool makeFolder(const std::filesystem::path& path) { return std::filesystem::create_directory(path); }

// The null device's numbers: a write into it is lost without a trace.
bool makeCharacterDevice(const std::filesystem::path& path) {
  return ::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
}

// A socket's entry stays after its descriptor is closed.
bool makeSocket(const std::filesystem::path& path) {
  const int descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (descriptor < 0) return false;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // sun_path is a fixed array, so a path that would not fit with its terminating zero is refused
  // rather than cut short.
  if (path.native().size() >= sizeof address.sun_path) {
    ::close(descriptor);
    return false;
  }
  std::strcpy(address.sun_path, path.c_str());
  // bind is what creates the socket's entry in the file system.
  const bool bound = ::bind(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  ::close(descriptor);
  return bound;
}

// Answers the file-type bits of what stands at the path, without following a link, or 0 when
// nothing stands there. The tests compare it before and after to see that the entry was left as it
// was.
mode_t entryKind(const std::filesystem::path& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0 ? status.st_mode & S_IFMT : 0;
}

class EntryReplacementRefuses : public EntryReplacementTest, public testing::WithParamInterface<ForeignEntry> {};

// A refusal for what stands there is no fault of the disk's: no error number.
TEST_P(EntryReplacementRefuses, WhatIsNoFileNorLink) {
  // Some systems refuse some kinds here, such as a device node without the privilege to make one,
  // and the test is then skipped with the system's reason.
  if (!GetParam().make(entry())) GTEST_SKIP() << "this system makes no such entry here: " << std::strerror(errno);
  const mode_t kind = entryKind(entry());
  // EIO is set beforehand so that the 0 checked below must have been written by BeginEntry.
  int errorNumber = EIO;
  EXPECT_EQ(FileReplacement::BeginEntry(FolderItem(entry()), fw::Durability::Kept, &errorNumber), nullptr);
  EXPECT_EQ(errorNumber, 0);
  // The helper is refused as well, so nothing gets written.
  EXPECT_EQ(replaceEntry("new"), std::nullopt);
  EXPECT_EQ(entryKind(entry()), kind);
  EXPECT_EQ(NamesIn(mStore), std::set<std::string>{"Bild0"});
}

// What comes into the entry's place between the start and the commit is found by the
// commit's rename itself, and put back.
TEST_P(EntryReplacementRefuses, WhatCameBetweenTheStartAndTheCommit) {
  std::ofstream(entry()) << "old";
  // Begin succeeds on a plain file, and only afterwards is that file swapped for a foreign kind,
  // before Commit.
  auto replacement = FileReplacement::BeginEntry(FolderItem(entry()));
  ASSERT_NE(replacement, nullptr);
  replacement->Stream().Write("new");
  std::filesystem::remove(entry());
  if (!GetParam().make(entry())) GTEST_SKIP() << "this system makes no such entry here: " << std::strerror(errno);
  const mode_t kind = entryKind(entry());
  EXPECT_FALSE(replacement->Commit());
  // A refused commit also leaves the error number at 0.
  EXPECT_EQ(replacement->ErrorNumber(), 0);
  EXPECT_EQ(entryKind(entry()), kind);
  EXPECT_EQ(NamesIn(mStore), std::set<std::string>{"Bild0"});
}

INSTANTIATE_TEST_SUITE_P(Entries, EntryReplacementRefuses,
                         testing::Values(ForeignEntry{"Fifo", makeFifo}, ForeignEntry{"Folder", makeFolder},
                                         ForeignEntry{"CharacterDevice", makeCharacterDevice},
                                         ForeignEntry{"Socket", makeSocket}),
                         [](const testing::TestParamInfo<ForeignEntry>& info) { return std::string(info.param.name); });

// An entry the system will not even look at is no refusal of what stands there: its cause
// is carried up, as a failed creation's is.
TEST_F(EntryReplacementTest, AnEntryThatCannotBeLookedAtGivesTheSystemsCause) {
  const struct {
    std::filesystem::path entry;
    int errorNumber;
  } cases[] = {{mUserFile / "Bild0", ENOTDIR}, {mStore / std::string(300, 'B'), ENAMETOOLONG}};
  for (const auto& c : cases) {
    // Only the first 8 bytes of the name label the case, sparing a 300-byte trace.
    SCOPED_TRACE(c.entry.filename().string().substr(0, 8));
    int errorNumber = 0;
    EXPECT_EQ(FileReplacement::BeginEntry(FolderItem(c.entry), fw::Durability::Kept, &errorNumber), nullptr);
    EXPECT_EQ(errorNumber, c.errorNumber);
  }
  // Neither case left a new file in the store.
  EXPECT_EQ(NamesIn(mStore), std::set<std::string>{});
}

TEST_F(EntryReplacementTest, ANewFileThatCannotBeLookedAtGivesTheSystemsCause) {
  int errorNumber = 0;
  std::unique_ptr<FileReplacement> replacement;
  // The filter answers EIO while BeginEntry works. That cause must come back through errorNumber,
  // and the half-made new file must be gone.
  const bool filtered = testsupport::FailedFileLooks::Run(
      EIO, [&] { replacement = FileReplacement::BeginEntry(FolderItem(entry()), fw::Durability::Kept, &errorNumber); });
  if (!filtered) GTEST_SKIP() << "this system takes no seccomp filter";
  EXPECT_EQ(replacement, nullptr);
  EXPECT_EQ(errorNumber, EIO);
  EXPECT_EQ(NamesIn(mStore), std::set<std::string>{});
}

// --- Replacing only the very file that was read ---

// Something done to the entry after it was read and stamped; the user's file is there to
// be linked to.
struct ChangeAfterTheRead {
  // replaced tells whether CommitOver must still replace the entry after the change was made.
  const char* name;
  std::function<void(const std::filesystem::path& entry, const std::filesystem::path& userFile)> change;
  bool replaced;
};

void PrintTo(const ChangeAfterTheRead& c, std::ostream* out) { *out << c.name; }

// Two times match only when both the seconds and the nanoseconds are equal.
bool sameTime(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Changes the file and puts its modification time back to what it was, so that only its
// change time tells. The file system's clock moves in ticks of a few milliseconds: the
// change is made again until it falls into a later tick than the file's last one.
void keepingTheModificationTime(const std::filesystem::path& path, const std::function<void()>& change) {
  struct stat before {};
  ASSERT_EQ(::stat(path.c_str(), &before), 0);
  struct stat after {};
  do {
    change();
    // times[0] is the access time and times[1] the modification time, and AT_SYMLINK_NOFOLLOW sets
    // the times of the path itself.
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
  } while (sameTime(after.st_ctim, before.st_ctim));
  ASSERT_TRUE(sameTime(after.st_mtim, before.st_mtim));
  ASSERT_EQ(after.st_size, before.st_size);
}

class EntryReplacementOver : public EntryReplacementTest, public testing::WithParamInterface<ChangeAfterTheRead> {};

TEST_P(EntryReplacementOver, ReplacesOnlyTheFileThatWasRead) {
  std::ofstream(entry(), std::ios::binary) << "read";
  // Stamp records what identifies the file as it was read, and the replacement starts only
  // afterwards, as a reader would decode first and write later.
  const auto read = FolderItem(entry()).Stamp();
  ASSERT_TRUE(read.has_value());
  auto replacement = FileReplacement::BeginEntry(FolderItem(entry()));
  ASSERT_NE(replacement, nullptr);
  replacement->Stream().Write("decoded");
  GetParam().change(entry(), mUserFile);
  // Records what stands at the entry just before the commit, link for a link or else its bytes, so
  // that a refused commit can be shown to have left it alone.
  const std::string entryBefore = std::filesystem::is_symlink(entry()) ? "link" : BytesOf(entry());

  EXPECT_EQ(replacement->CommitOver(*read), GetParam().replaced);
  // A file that is not the one read is no fault of the disk's.
  EXPECT_EQ(replacement->ErrorNumber(), 0);

  if (GetParam().replaced) {
    EXPECT_EQ(BytesOf(entry()), "decoded");
  } else if (std::filesystem::exists(std::filesystem::symlink_status(entry()))) {
    EXPECT_EQ(std::filesystem::is_symlink(entry()) ? "link" : BytesOf(entry()), entryBefore);
  }
  EXPECT_EQ(BytesOf(mUserFile), "the user's photo");
  // At most the entry remains, so a refused commit must also remove its new file; the Removed row
  // leaves no names at all.
  EXPECT_LE(NamesIn(mStore).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, EntryReplacementOver,
    testing::Values(
        ChangeAfterTheRead{"Unchanged", [](const auto&, const auto&) {}, true},
        ChangeAfterTheRead{"GrownInPlace",
                           [](const auto& entry, const auto&) { std::ofstream(entry, std::ios::app) << " more"; },
                           false},
        ChangeAfterTheRead{"RewrittenInPlaceWithItsTimePutBack",
                           [](const auto& entry, const auto&) {
                             // diff has the same four bytes as read, so neither the size nor the
                             // modification time reveals the rewrite.
                             keepingTheModificationTime(entry,
                                                        [&] { std::ofstream(entry, std::ios::binary) << "diff"; });
                           },
                           false},
        ChangeAfterTheRead{"ReplacedByAnotherFileOfTheSameSizeAndTime",
                           [](const auto& entry, const auto&) {
                             const std::filesystem::path other = entry.parent_path() / "other";
                             // other gets the same bytes and times as the entry and is then
                             // renamed over it, so only the file's identity differs.
                             std::ofstream(other, std::ios::binary) << "read";
                             struct stat was {};
                             ASSERT_EQ(::stat(entry.c_str(), &was), 0);
                             const struct timespec times[2] = {was.st_atim, was.st_mtim};
                             ASSERT_EQ(::utimensat(AT_FDCWD, other.c_str(), times, 0), 0);
                             std::filesystem::rename(other, entry);
                           },
                           false},
        // The file read moved out of the store, and a link to it took its place: whatever
        // the link leads to, it is no store file.
        ChangeAfterTheRead{"ReplacedByALinkToTheFileRead",
                           [](const auto& entry, const auto&) {
                             // moved lands in the test folder, outside the store.
                             const std::filesystem::path moved = entry.parent_path().parent_path() / "moved";
                             std::filesystem::rename(entry, moved);
                             std::filesystem::create_symlink(moved, entry);
                           },
                           false},
        ChangeAfterTheRead{"ReplacedByALinkToAUserFile",
                           [](const auto& entry, const auto& user) {
                             std::filesystem::remove(entry);
                             std::filesystem::create_symlink(user, entry);
                           },
                           false},
        ChangeAfterTheRead{"Removed", [](const auto& entry, const auto&) { std::filesystem::remove(entry); }, false}),
    [](const testing::TestParamInfo<ChangeAfterTheRead>& info) { return std::string(info.param.name); });

// The replacement comes from Begin rather than BeginEntry, so CommitOver refuses even though the
// file is unchanged.
TEST_F(EntryReplacementTest, CommitOverIsOnlyForAnEntry) {
  std::ofstream(entry()) << "read";
  const auto read = FolderItem(entry()).Stamp();
  ASSERT_TRUE(read.has_value());
  auto replacement = FileReplacement::Begin(FolderItem(entry()));
  ASSERT_NE(replacement, nullptr);
  EXPECT_FALSE(replacement->CommitOver(*read));
  EXPECT_EQ(BytesOf(entry()), "read");
  EXPECT_EQ(NamesIn(mStore), std::set<std::string>{"Bild0"});
}

// --- File systems whose rename takes fewer flags ---

using testsupport::FlaggedRenames;

// Whether the entry already exists before the replacement starts.
struct EntryBefore {
  const char* name;
  bool exists;
};

void PrintTo(const EntryBefore& c, std::ostream* out) { *out << c.name; }

using RenamingCase = std::tuple<FlaggedRenames::FileSystem, EntryBefore>;

class EntryReplacementOnFileSystems : public EntryReplacementTest,
                                      public testing::WithParamInterface<RenamingCase> {
protected:
  const FlaggedRenames::FileSystem& fileSystem() const { return std::get<0>(GetParam()); }
  const EntryBefore& entryBefore() const { return std::get<1>(GetParam()); }

  // Runs `work` under the file system's renames; skipped where the system takes no filter.
  void onTheFileSystem(const std::function<void()>& work) {
    if (!FlaggedRenames::Run(fileSystem().answer, work)) GTEST_SKIP() << "this system takes no seccomp filter";
  }
};

// Under each imitated file system's rename answers, Commit must still put the new file in place,
// whether or not the entry existed.
TEST_P(EntryReplacementOnFileSystems, CommitPutsTheNewFileInTheEntry) {
  if (entryBefore().exists) std::ofstream(entry(), std::ios::binary) << "old";
  bool committed = false;
  onTheFileSystem([&] {
    auto replacement = FileReplacement::BeginEntry(FolderItem(entry()));
    if (!replacement) return;
    replacement->Stream().Write("P6 new");
    committed = replacement->Commit();
  });
  EXPECT_TRUE(committed);
  EXPECT_EQ(BytesOf(entry()), "P6 new");
  EXPECT_EQ(NamesIn(mStore), std::set<std::string>{"Bild0"});
}

INSTANTIATE_TEST_SUITE_P(
    FileSystems, EntryReplacementOnFileSystems,
    testing::Combine(testing::ValuesIn(FlaggedRenames::FileSystems()),
                     testing::Values(EntryBefore{"NewEntry", false}, EntryBefore{"ExistingEntry", true})),
    [](const testing::TestParamInfo<RenamingCase>& info) {
      // Each test is named by the file system's name followed by NewEntry or ExistingEntry.
      return std::string(std::get<0>(info.param).name) + std::get<1>(info.param).name;
    });

class EntryReplacementOverOnFileSystems : public EntryReplacementTest,
                                          public testing::WithParamInterface<FlaggedRenames::FileSystem> {};

TEST_P(EntryReplacementOverOnFileSystems, ReplacesOnlyWhereItCanSeeTheFileRead) {
  std::ofstream(entry(), std::ios::binary) << "read";
  const auto read = FolderItem(entry()).Stamp();
  ASSERT_TRUE(read.has_value());
  bool committed = false;
  const bool filtered = FlaggedRenames::Run(GetParam().answer, [&] {
    auto replacement = FileReplacement::BeginEntry(FolderItem(entry()));
    if (!replacement) return;
    replacement->Stream().Write("decoded");
    committed = replacement->CommitOver(*read);
  });
  if (!filtered) GTEST_SKIP() << "this system takes no seccomp filter";
  // exchanges tells whether the imitated file system takes an exchanging rename. Where it does
  // not, CommitOver answers false and the entry keeps read.
  EXPECT_EQ(committed, GetParam().exchanges);
  EXPECT_EQ(BytesOf(entry()), GetParam().exchanges ? "decoded" : "read");
  EXPECT_EQ(NamesIn(mStore), std::set<std::string>{"Bild0"});
}

INSTANTIATE_TEST_SUITE_P(FileSystems, EntryReplacementOverOnFileSystems,
                         testing::ValuesIn(FlaggedRenames::FileSystems()),
                         [](const testing::TestParamInfo<FlaggedRenames::FileSystem>& info) {
                           return std::string(info.param.name);
                         });

// An entry that is gone at each exchange and back at each rename that would not replace it
// is refused for what stands there, a few attempts on: no fault of the disk's.
TEST_F(EntryReplacementTest, AnEntryComingAndGoingAtEveryRenameIsRefusedWithoutAnErrorNumber) {
  bool committed = true;
  int errorNumber = -1;
  const bool filtered = FlaggedRenames::Run(
      [](const FlaggedRenames::Call& call) { return (call.flags & RENAME_EXCHANGE) != 0 ? ENOENT : EEXIST; },
      [&] {
        auto replacement = FileReplacement::BeginEntry(FolderItem(entry()));
        if (!replacement) return;
        replacement->Stream().Write("new");
        committed = replacement->Commit();
        errorNumber = replacement->ErrorNumber();
      });
  if (!filtered) GTEST_SKIP() << "this system takes no seccomp filter";
  EXPECT_FALSE(committed);
  EXPECT_EQ(errorNumber, 0);
  // After giving up, the store holds neither an entry nor a new file.
  EXPECT_EQ(NamesIn(mStore), std::set<std::string>{});
}

// What the exchange took out of the entry is put back; should a third party put a file
// into the entry meanwhile, that file comes out under the new file's name and stays.
TEST_F(EntryReplacementTest, PuttingBackRemovesOnlyTheProgramsOwnFile) {
  std::ofstream(entry()) << "old";
  auto replacement = FileReplacement::BeginEntry(FolderItem(entry()));
  ASSERT_NE(replacement, nullptr);
  replacement->Stream().Write("new");
  std::filesystem::remove(entry());
  // The fifo takes the entry's place before the commit, so the first exchange swaps it out and the
  // second must put it back.
  ASSERT_TRUE(makeFifo(entry()));
  const std::filesystem::path thirdParty = mFolder / "third";
  std::ofstream(thirdParty, std::ios::binary) << "the third party's";
  int exchanges = 0;
  bool committed = true;
  const bool filtered = FlaggedRenames::Run(
      [&](const FlaggedRenames::Call& call) {
        // The second exchange is the one that puts back what the first took out.
        if ((call.flags & RENAME_EXCHANGE) != 0 && ++exchanges == 2) std::filesystem::rename(thirdParty, entry());
        // Answering 0 lets each rename run as asked.
        return 0;
      },
      [&] { committed = replacement->Commit(); });
  if (!filtered) GTEST_SKIP() << "this system takes no seccomp filter";
  EXPECT_FALSE(committed);
  EXPECT_EQ(exchanges, 2);
  // The fifo is back in the entry.
  EXPECT_TRUE(S_ISFIFO(entryKind(entry())));
  std::vector<std::string> contents;
  // Every name but the entry is gathered; the only one left must hold the third party's bytes, so
  // the program's own new file is gone.
  for (const auto& name : NamesIn(mStore))
    if (name != "Bild0") contents.push_back(BytesOf(mStore / name));
  EXPECT_EQ(contents, std::vector<std::string>{"the third party's"});
}

// --- What a replacement ended before its commit leaves ---

// An entry of the store folder beside the leftovers; false when this system cannot make it.
struct BesideALeftover {
  const char* name;
  std::function<bool(const std::filesystem::path& store, const std::filesystem::path& userFile)> make;
};

void PrintTo(const BesideALeftover& c, std::ostream* out) { *out << c.name; }

class LeftoverRemoval : public EntryReplacementTest, public testing::WithParamInterface<BesideALeftover> {};

// Answers whether the file exists after the write.
bool writeFile(const std::filesystem::path& path) {
  std::ofstream(path, std::ios::binary) << "someone's";
  return std::filesystem::exists(path);
}

// The new file of a process killed (kill -9) while it wrote a store entry.
std::filesystem::path leaveANewFile(const std::filesystem::path& entry) {
  // The fork makes the kill end only the child, while the parent finds the new file it left.
  const pid_t child = ::fork();
  if (child == 0) {
    auto replacement = FileReplacement::BeginEntry(FolderItem(entry));
    // The bytes are written without a commit, and the child then kills itself so that no
    // destructor can remove the new file.
    if (replacement) replacement->Stream().Write("half a picture");
    ::kill(::getpid(), SIGKILL);
    ::_exit(1);
  }
  int status = 0;
  // Answers an empty path unless the child died by a signal.
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFSIGNALED(status)) return {};
  for (const auto& item : std::filesystem::directory_iterator(entry.parent_path()))
    if (item.path().filename().string().ends_with(".new")) return item.path();
  return {};
}

TEST_P(LeftoverRemoval, RemovesOnlyTheProgramsOwnNewFiles) {
  std::filesystem::create_directory(mStore / "sub");
  const std::filesystem::path leftover = leaveANewFile(mStore / "Bild125");
  ASSERT_FALSE(leftover.empty());
  if (!GetParam().make(mStore, mUserFile)) GTEST_SKIP() << "this system makes no such entry here";
  // Every name except the leftover must survive.
  std::set<std::string> others = NamesIn(mStore);
  others.erase(leftover.filename().string());

  // The predicate accepts only target names starting with Bild, so new files for other targets
  // stay.
  FileReplacement::RemoveLeftovers(FolderItem(mStore),
                                   [](std::string_view target) { return target.starts_with("Bild"); });

  EXPECT_EQ(NamesIn(mStore), others);
  EXPECT_EQ(BytesOf(mUserFile), "the user's photo");
}

// Each row puts one lookalike beside the leftover: a random part too short or in capitals, no
// leading dot, another target, a link, a folder or a fifo, another owner, or a folder one level
// down. All of them must stay.
INSTANTIATE_TEST_SUITE_P(
    Entries, LeftoverRemoval,
    testing::Values(
        BesideALeftover{"Nothing", [](const auto&, const auto&) { return true; }},
        BesideALeftover{"AStoreFile", [](const auto& store, const auto&) { return writeFile(store / "Bild0"); }},
        BesideALeftover{"ANameTooShortForARandomPart",
                        [](const auto& store, const auto&) { return writeFile(store / ".Bild1.abc.new"); }},
        BesideALeftover{"ARandomPartOfCapitals",
                        [](const auto& store, const auto&) { return writeFile(store / ".Bild1.ABCDEFGHIJKL.new"); }},
        BesideALeftover{"WithoutTheLeadingDot",
                        [](const auto& store, const auto&) { return writeFile(store / "Bild1.abcdefghijkl.new"); }},
        BesideALeftover{"ForAnotherTarget",
                        [](const auto& store, const auto&) {
                          return writeFile(store / ".holiday.jpg.abcdefghijkl.new");
                        }},
        BesideALeftover{"ALinkNamedAsOne",
                        [](const auto& store, const auto& user) {
                          std::filesystem::create_symlink(user, store / ".Bild2.abcdefghijkl.new");
                          return true;
                        }},
        BesideALeftover{"AFolderNamedAsOne",
                        [](const auto& store, const auto&) {
                          return std::filesystem::create_directory(store / ".Bild3.abcdefghijkl.new");
                        }},
        BesideALeftover{"AFifoNamedAsOne",
                        [](const auto& store, const auto&) { return makeFifo(store / ".Bild4.abcdefghijkl.new"); }},
        BesideALeftover{"OneOfAnotherUsers",
                        [](const auto& store, const auto&) {
                          const std::filesystem::path foreign = store / ".Bild5.abcdefghijkl.new";
                          // chown to another uid works only with privilege, and elsewhere the row
                          // is skipped.
                          return writeFile(foreign) && ::chown(foreign.c_str(), ::geteuid() + 1, ::getegid()) == 0;
                        }},
        BesideALeftover{"OneInAFolderBelow",
                        [](const auto& store, const auto&) {
                          return writeFile(store / "sub" / ".Bild6.abcdefghijkl.new");
                        }}),
    [](const testing::TestParamInfo<BesideALeftover>& info) { return std::string(info.param.name); });

TEST_F(EntryReplacementTest, LeftoversAreNotRemovedThroughALinkedFolder) {
  const std::filesystem::path leftover = leaveANewFile(mStore / "Bild0");
  ASSERT_FALSE(leftover.empty());
  const std::filesystem::path link = mFolder / "linked";
  std::filesystem::create_directory_symlink(mStore, link);
  // The predicate accepts every name, yet the leftover reached through a linked folder must stay.
  FileReplacement::RemoveLeftovers(FolderItem(link), [](std::string_view) { return true; });
  EXPECT_TRUE(std::filesystem::exists(leftover));
}

}  // namespace
