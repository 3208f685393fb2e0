/*
 * Checks that PictureStore writes only entries it owns, while files reached through links keep
 * their bytes. A temporary root holds a Pictures folder for user files and the store folder Tempo.
 * Tests fill store entries with plain files, symbolic or relative links, hard links or a pipe.
 * They then call KeepDecoded, Save, SaveShrunk or Load and compare the user files' bytes and the
 * entries' kind and format. KeepDecoded takes a stamp of the file as read and returns whether the
 * decode was written back into the store.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QImage>
#include <QString>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <thread>

#include "MainWindowFixture.h"
#include "framework/core/FolderItem.h"
#include "framework/core/PrivateFolder.h"
#include "framework/media/Color.h"
#include "framework/media/Picture.h"
#include "framework/media/PictureHelpers.h"
#include "page/PictureStore.h"
#include "support/FileContents.h"
#include "support/NumberedColours.h"
#include "support/TemporaryDirectory.h"

// The store writes only its own entries: files put into it from outside as links keep
// their bytes whatever the program does with the store's pictures.

namespace {

namespace fs = std::filesystem;
using fw::Color;
using fw::FolderItem;
using pagetest::solidPicture;
using testsupport::ColourOf;
using testsupport::MiddleOf;

// symlink_status keeps a link to a P6 file from counting. A hard-linked entry is a regular file,
// so only its bytes decide.
bool isStoreFormat(const fs::path& file) {
  return fs::is_regular_file(fs::symlink_status(file)) && testsupport::BytesOf(file).starts_with("P6\n");
}

// PNG is not the store's own format, so Load returns nullptr for such an entry until a helper's
// decode is kept.
void savePNG(int id, const fs::path& file) {
  ASSERT_TRUE(solidPicture(6, 4, ColourOf(id))->Image().save(QString::fromStdString(file.string()), "PNG"));
}

// SaveAsPicture writes the store's own format, which Load reads directly, as Bild3 shows below.
void savePPM(int id, const fs::path& file) {
  ASSERT_TRUE(solidPicture(6, 4, ColourOf(id))->SaveAsPicture(FolderItem(file)));
}

class StoreEntriesTest : public testing::Test {
protected:
  // The Pictures folder sits beside Tempo, so a relative link from the store reaches it through
  // "..".
  StoreEntriesTest() {
    fs::create_directory(mRoot / "Pictures");
  }

  fs::path entry(int32_t number) const { return mStore->Path() / PictureStore::FileName(number); }
  fs::path userFile(const std::string& name) const { return mRoot / "Pictures" / name; }

  void expectLoads(int32_t number, int id) const {
    SCOPED_TRACE(PictureStore::FileName(number));
    auto loaded = PictureStore::Load(mStore.get(), number);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(MiddleOf(*loaded), ColourOf(id));
  }

  testsupport::TemporaryDirectory mRoot;
  // Declared after mRoot because this initializer reads mRoot's path.
  std::shared_ptr<fw::PrivateFolder> mStore = fw::PrivateFolder::Open(mRoot / "Tempo");
};

// --- The write-back of a decoded store file ---

// Done to store file Bild0 after a helper read it.
struct ChangeAfterTheRead {
  const char* name;
  std::function<void(const fs::path& entry)> change;
  // The result KeepDecoded is expected to return after the change.
  bool writtenBack;
};

void PrintTo(const ChangeAfterTheRead& c, std::ostream* out) { *out << c.name; }

class StoreEntriesWriteBack : public StoreEntriesTest, public testing::WithParamInterface<ChangeAfterTheRead> {};

// Nothing here rests on permissions, which root passes by.
TEST_P(StoreEntriesWriteBack, ReplacesOnlyTheFileThatWasRead) {
  savePNG(1, entry(0));
  // The stamp is taken before the change, so it stands for the file as the helper read it.
  const auto read = FolderItem(entry(0)).Stamp();
  ASSERT_TRUE(read.has_value());
  GetParam().change(entry(0));
  const bool link = fs::is_symlink(entry(0));
  // Kept so a refused write-back can be checked to leave the changed bytes exactly as they are.
  const std::string changed = testsupport::BytesOf(entry(0));

  // The decode is coloured 2 and the file 1, so a written-back picture is told apart from the
  // original.
  EXPECT_EQ(PictureStore::KeepDecoded(mStore.get(), {mStore, "Bild0", entry(0), *read, solidPicture(6, 4, ColourOf(2))}),
            GetParam().writtenBack);

  // Whether or not it writes, KeepDecoded never turns a link into a file or a file into a link.
  EXPECT_EQ(fs::is_symlink(entry(0)), link);
  if (GetParam().writtenBack) {
    ASSERT_TRUE(isStoreFormat(entry(0)));
    auto stored = fw::Picture::Open(FolderItem(entry(0)));
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(MiddleOf(*stored), ColourOf(2));
  } else {
    EXPECT_EQ(testsupport::BytesOf(entry(0)), changed);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Changes, StoreEntriesWriteBack,
    testing::Values(
        ChangeAfterTheRead{"Unchanged", [](const fs::path&) {}, true},
        ChangeAfterTheRead{"GrownInPlace", [](const fs::path& entry) { std::ofstream(entry, std::ios::app) << "more"; },
                           false},
        ChangeAfterTheRead{"ReplacedByAnotherPicture", [](const fs::path& entry) { savePNG(3, entry); }, false},
        // The file read left the store, and a link to it came in its place.
        ChangeAfterTheRead{"ReplacedByALinkToTheFileRead",
                           [](const fs::path& entry) {
                             // The entry's parent is Tempo and its parent the root, so the file
                             // goes to root/Pictures. The link then points at the very file that
                             // was read, yet the entry no longer matches the read.
                             const fs::path moved = entry.parent_path().parent_path() / "Pictures" / "moved.png";
                             fs::rename(entry, moved);
                             fs::create_symlink(moved, entry);
                           },
                           false}),
    [](const testing::TestParamInfo<ChangeAfterTheRead>& info) { return std::string(info.param.name); });

TEST_F(StoreEntriesTest, ADecodedLinkedEntryIsShownFromMemoryWhileItsFileStaysAsItWas) {
  savePNG(1, userFile("holiday.jpg"));
  const std::string userBytes = testsupport::BytesOf(userFile("holiday.jpg"));
  fs::create_symlink(userFile("holiday.jpg"), entry(0));
  const auto read = FolderItem(entry(0)).Stamp();
  ASSERT_TRUE(read.has_value());

  // A link is never written back, so this returns false, but the decode is still served from
  // memory, as the next check shows.
  EXPECT_FALSE(PictureStore::KeepDecoded(mStore.get(), {mStore, "Bild0", entry(0), *read, solidPicture(6, 4, ColourOf(1))}));
  EXPECT_TRUE(fs::is_symlink(entry(0)));
  EXPECT_EQ(testsupport::BytesOf(userFile("holiday.jpg")), userBytes);
  expectLoads(0, 1);

  // An editor changes what it loaded in place; the next load is the picture as decoded.
  auto edited = PictureStore::Load(mStore.get(), 0);
  ASSERT_NE(edited, nullptr);
  // The edit blackens only the returned picture. The following load is still colour 1, so callers
  // never change the held decode.
  edited->Image().fill(qRgb(0, 0, 0));
  expectLoads(0, 1);

  // Once the file it leads to changes, the file itself answers.
  savePPM(2, userFile("holiday.jpg"));
  // Once the user's file is rewritten in the store's format, its own contents load, not the older
  // decode.
  expectLoads(0, 2);
}

// --- Edits and drops ---

struct EntryKind {
  const char* name;
  std::function<void(const fs::path& userFile, const fs::path& entry)> make;
};

void PrintTo(const EntryKind& c, std::ostream* out) { *out << c.name; }

const EntryKind kLinkedEntries[] = {
    {"LinkToAUserFile", [](const fs::path& user, const fs::path& entry) { fs::create_symlink(user, entry); }},
    {"RelativeLinkToAUserFile",
     [](const fs::path& user, const fs::path& entry) {
       // The target resolves from Tempo to ../Pictures/scan.ppm.
       fs::create_symlink(fs::path("..") / user.parent_path().filename() / user.filename(), entry);
     }},
    {"HardLinkOfAUserFile", [](const fs::path& user, const fs::path& entry) { fs::create_hard_link(user, entry); }},
};

class StoreEntriesSave : public StoreEntriesTest, public testing::WithParamInterface<EntryKind> {};

// A turn, a crop and a colour edit save with Save, a drop with SaveShrunk.
TEST_P(StoreEntriesSave, ReplacesTheLinkedEntryAndLeavesTheUserFile) {
  savePPM(1, userFile("scan.ppm"));
  const std::string userBytes = testsupport::BytesOf(userFile("scan.ppm"));
  GetParam().make(userFile("scan.ppm"), entry(0));
  // Both entries lead to the same user file, so a write through either would show in its bytes.
  GetParam().make(userFile("scan.ppm"), entry(1));
  expectLoads(0, 1);

  EXPECT_TRUE(PictureStore::Save(mStore.get(), solidPicture(6, 4, ColourOf(2)), 0));
  // The 900 x 600 input goes through SaveShrunk. Only its colour is checked, not its size.
  EXPECT_TRUE(PictureStore::SaveShrunk(mStore.get(), solidPicture(900, 600, ColourOf(3)), 1));

  // The entries are now regular P6 files. A hard-linked entry must therefore have been replaced,
  // not written in place.
  EXPECT_EQ(testsupport::BytesOf(userFile("scan.ppm")), userBytes);
  EXPECT_TRUE(isStoreFormat(entry(0)));
  EXPECT_TRUE(isStoreFormat(entry(1)));
  expectLoads(0, 2);
  expectLoads(1, 3);
}

INSTANTIATE_TEST_SUITE_P(Entries, StoreEntriesSave, testing::ValuesIn(kLinkedEntries),
                         [](const testing::TestParamInfo<EntryKind>& info) { return std::string(info.param.name); });

TEST_F(StoreEntriesTest, ASaveLeavesAPipeInTheStoreAlone) {
  ASSERT_EQ(::mkfifo(entry(0).c_str(), 0600), 0);
  // Save refuses an entry that is not a regular file and returns false.
  EXPECT_FALSE(PictureStore::Save(mStore.get(), solidPicture(6, 4, ColourOf(1)), 0));
  EXPECT_TRUE(fs::is_fifo(entry(0)));
}

// --- Files put into the store from outside, decoded by the helpers ---

TEST_F(StoreEntriesTest, DecodedFilesJoinTheStoreOnlyWhereTheEntryIsTheStoresOwn) {
  // Bild0 leads to a user's picture, Bild1 is another name of one, Bild2 was put into the
  // store itself, and Bild3 leads to a user's file that is in the store's format already.
  savePNG(0, userFile("holiday.jpg"));
  savePNG(1, userFile("family.png"));
  savePPM(3, userFile("scan.ppm"));
  std::map<fs::path, std::string> userBytes;
  for (const char* name : {"holiday.jpg", "family.png", "scan.ppm"})
    userBytes[userFile(name)] = testsupport::BytesOf(userFile(name));
  fs::create_symlink(userFile("holiday.jpg"), entry(0));
  fs::create_hard_link(userFile("family.png"), entry(1));
  savePNG(2, entry(2));
  fs::create_symlink(userFile("scan.ppm"), entry(3));

  // Bild0 to Bild2 are PNG and cannot load until decoded. Bild3 loads at once because its link
  // leads to a file in the store's format.
  for (int32_t number : {0, 1, 2}) EXPECT_EQ(PictureStore::Load(mStore.get(), number), nullptr) << number;
  expectLoads(3, 3);

  ASSERT_TRUE(fw::PictureHelpers::AwaitStoredDecoded(std::chrono::seconds(60)));
  std::map<fs::path, fw::PictureHelpers::StoredPicture> decoded;
  // TakeStoredDecoded can hold decodes from other stores, so only those from this store are kept.
  for (auto& stored : fw::PictureHelpers::TakeStoredDecoded())
    if (stored.Path.parent_path() == mStore->Path()) decoded[stored.Path] = std::move(stored);
  // Three decodes, because Bild3 needed no helper.
  ASSERT_EQ(decoded.size(), 3u);

  // Only the symbolic link Bild0 is refused. The hard link Bild1 is replaced, as its P6 format
  // after this shows.
  const std::map<int32_t, bool> writtenBack = {{0, false}, {1, true}, {2, true}};
  for (const auto& [number, written] : writtenBack) {
    const auto& stored = decoded.at(entry(number));
    EXPECT_EQ(PictureStore::KeepDecoded(mStore.get(), stored), written) << number;
  }
  EXPECT_TRUE(fs::is_symlink(entry(0)));
  EXPECT_TRUE(isStoreFormat(entry(1)));
  EXPECT_TRUE(isStoreFormat(entry(2)));
  // All four load, with Bild0 from the decode held in memory.
  for (int32_t number : {0, 1, 2, 3}) expectLoads(number, number);

  // Edits of the linked entries replace the links.
  EXPECT_TRUE(PictureStore::Save(mStore.get(), solidPicture(6, 4, ColourOf(4)), 0));
  EXPECT_TRUE(PictureStore::Save(mStore.get(), solidPicture(6, 4, ColourOf(4)), 3));
  EXPECT_TRUE(isStoreFormat(entry(0)));
  EXPECT_TRUE(isStoreFormat(entry(3)));
  // Across decodes, write-backs and saves, none of the user files changed.
  for (const auto& [file, bytes] : userBytes) EXPECT_EQ(testsupport::BytesOf(file), bytes) << file;
}

}  // namespace
