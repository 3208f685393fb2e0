/*
 * Exercises the store of numbered pictures: fitting a picture into a box with its shape kept, the
 * file and discard names, opening the Tempo folder inside the desktop's temporary folder, saving
 * and loading, a load that tries a second time after a wait of ticks, and discarding the folder to
 * the Trash. Each fixture test runs over a fake desktop rooted in a fresh temporary directory. The
 * tests change that desktop's fields to steer the temporary and trash folders, the clock, the tick
 * counter and whether trashing works. The store functions take the folder reference that Open
 * returned, and the tests check how they behave with a null or vanished one.
 */
#include "page/PictureStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BackgroundHook.h"
#include "framework/core/BinaryStream.h"
#include "framework/core/RuntimeException.h"
#include "gui_support/FakeDesktop.h"
#include "support/TemporaryDirectory.h"

namespace {

namespace fs = std::filesystem;
using fw::Color;
using fw::FolderItem;
using pagetest::BackgroundHook;

const Color kRed = Color::RGB(255, 0, 0);
const Color kBlue = Color::RGB(0, 0, 255);

// A picture whose left half is red and right half blue, so a drawing that lost the picture
// or mirrored it shows in its edge columns.
std::shared_ptr<fw::Picture> halves(int32_t width, int32_t height) {
  auto picture = fw::NewPicture(width, height);
  auto surface = picture->Surface();
  for (int32_t y = 0; y < height; ++y) {
    // For width 1, width / 2 is 0, so the single column is blue; any width of 2 or more has a red
    // first column and a blue last one, which the fit test relies on.
    for (int32_t x = 0; x < width; ++x) surface.Pixel(x, y, x < width / 2 ? kRed : kBlue);
  }
  return picture;
}

// A failed ASSERT here returns from this helper only, so the calling test carries on after the
// failure is recorded.
void writeBytes(const FolderItem& file, const std::string& bytes) {
  auto stream = file.CreateBinaryFile("");
  ASSERT_NE(stream, nullptr);
  stream->Write(bytes);
  ASSERT_TRUE(stream->Close());
}

// Sorted so expectations don't depend on directory order; a missing path or a plain file gives an
// empty list instead of reaching directory_iterator.
std::vector<std::string> entries(const fs::path& folder) {
  std::vector<std::string> names;
  if (!fs::is_directory(folder)) return names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class PictureStoreTest : public testing::Test {
protected:
  fs::path tempoPath() const { return desktop->temporaryFolder / "Tempo"; }
  // A trashed item is looked for by its name under the fake trash's files subfolder.
  fs::path trashed(const std::string& name) const { return desktop->trashFolder / "files" / name; }

  // Declared before desktop, so the directory exists when the fake desktop is set up over it and
  // is removed only after that desktop's scope has ended.
  testsupport::TemporaryDirectory root;
  testsupport::FakeDesktopScope desktop{root.Path()};
};

// --- Fitting into a box ---

struct FitCase {
  const char* name;
  bool shrinkingOnly;
  int32_t width, height;
  int32_t boxWidth, boxHeight;
  int32_t expectedWidth, expectedHeight;
  // Whether the answer is the very shared_ptr passed in; in these cases only FitShrinking of a
  // picture that already fits keeps it, while Fit makes a new picture even at the box's own size.
  bool sameObject;
};

class PictureStoreFit : public testing::TestWithParam<FitCase> {};

// The tighter side's ratio sets the scale: 1000 x 400 into 500 x 500 takes 500/1000, giving 500 x
// 200; 300 x 200 into 30 x 500 takes 30/300, giving 30 x 20; a 1000 x 1 line would shrink to half
// a pixel high and keeps 1.
TEST_P(PictureStoreFit, KeepsTheShapeAndFillsTheBindingSide) {
  const FitCase& c = GetParam();
  auto picture = halves(c.width, c.height);
  auto fitted = c.shrinkingOnly ? PictureStore::FitShrinking(picture, c.boxWidth, c.boxHeight)
                                : PictureStore::Fit(picture, c.boxWidth, c.boxHeight);
  ASSERT_NE(fitted, nullptr);
  EXPECT_EQ(fitted->Width(), c.expectedWidth);
  EXPECT_EQ(fitted->Height(), c.expectedHeight);
  // Compares pointers, not pixels.
  EXPECT_EQ(fitted == picture, c.sameObject);
  // A one-pixel-wide result comes from an all-blue source (see halves), so its corners are not
  // checked.
  if (fitted->Width() >= 2) {
    EXPECT_EQ(fitted->Surface().Pixel(0, 0), kRed);
    EXPECT_EQ(fitted->Surface().Pixel(fitted->Width() - 1, fitted->Height() - 1), kBlue);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, PictureStoreFit,
    testing::Values(
        FitCase{"ShrinkingLeavesAFittingPicture", true, 500, 300, 500, 500, 500, 300, true},
        FitCase{"ShrinkingLeavesAPictureThatTouchesTheBox", true, 500, 500, 500, 500, 500, 500,
                true},
        FitCase{"ShrinkingAWidePicture", true, 1000, 400, 500, 500, 500, 200, false},
        FitCase{"ShrinkingATallPicture", true, 400, 1000, 500, 500, 200, 500, false},
        FitCase{"ShrinkingALineKeepsOnePixel", true, 1000, 1, 500, 500, 500, 1, false},
        FitCase{"FitEnlarges", false, 100, 100, 350, 350, 350, 350, false},
        FitCase{"FitShrinksToAThumbnail", false, 400, 100, 48, 48, 48, 12, false},
        FitCase{"FitOfTheBoxSizeIsANewPicture", false, 350, 350, 350, 350, 350, 350, false},
        FitCase{"FitOfAFittingPictureEnlargesIt", false, 500, 300, 500, 500, 500, 300, false},
        FitCase{"FitOfALineKeepsOnePixel", false, 1000, 1, 500, 500, 500, 1, false},
        FitCase{"FitOfAColumnKeepsOnePixel", false, 1, 1000, 500, 500, 1, 500, false},
        FitCase{"FitIntoANarrowBox", false, 300, 200, 30, 500, 30, 20, false}),
    [](const testing::TestParamInfo<FitCase>& info) { return std::string(info.param.name); });

struct NoFitCase {
  const char* name;
  int32_t width, height;  // 0: an empty picture; -1: no picture at all
  int32_t boxWidth, boxHeight;
};

class PictureStoreNoFit : public testing::TestWithParam<NoFitCase> {};

TEST_P(PictureStoreNoFit, AnswersNoPicture) {
  const NoFitCase& c = GetParam();
  std::shared_ptr<fw::Picture> picture;
  // A 0 x 0 picture object, unlike the null pointer left for width -1.
  if (c.width == 0) picture = std::make_shared<fw::Picture>(0, 0);
  if (c.width > 0) picture = halves(c.width, c.height);
  // A null picture, an empty one, and a box with a side of zero or less all answer nullptr from
  // both functions.
  EXPECT_EQ(PictureStore::Fit(picture, c.boxWidth, c.boxHeight), nullptr);
  EXPECT_EQ(PictureStore::FitShrinking(picture, c.boxWidth, c.boxHeight), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PictureStoreNoFit,
    testing::Values(NoFitCase{"NoPicture", -1, -1, 500, 500},
                    NoFitCase{"EmptyPicture", 0, 0, 500, 500},
                    NoFitCase{"BoxWithoutWidth", 1000, 400, 0, 500},
                    NoFitCase{"BoxWithoutHeight", 1000, 400, 500, 0},
                    NoFitCase{"NegativeBox", 1000, 400, -500, 500}),
    [](const testing::TestParamInfo<NoFitCase>& info) { return std::string(info.param.name); });

// --- Names ---

TEST(PictureStoreNames, FileNameIsBildAndTheNumber) {
  EXPECT_EQ(PictureStore::FileName(0), "Bild0");
  EXPECT_EQ(PictureStore::FileName(12), "Bild12");
}

struct DiscardNameCase {
  fw::LocalDateTime moment;
  const char* expected;
};

class PictureStoreDiscardName : public testing::TestWithParam<DiscardNameCase> {};

TEST_P(PictureStoreDiscardName, DayMonthAndTimeWithoutLeadingZeros) {
  // Built from day, month, hour, minute and second in that order, without the year: 7 March 2026
  // 09:05:03 gives Tempo7-3-9-5-3.
  EXPECT_EQ(PictureStore::DiscardName(fw::Date(GetParam().moment)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Moments, PictureStoreDiscardName,
    testing::Values(DiscardNameCase{{2026, 3, 7, 9, 5, 3}, "Tempo7-3-9-5-3"},
                    DiscardNameCase{{2025, 12, 31, 23, 59, 59}, "Tempo31-12-23-59-59"},
                    DiscardNameCase{{2027, 1, 1, 0, 0, 0}, "Tempo1-1-0-0-0"},
                    DiscardNameCase{{2026, 10, 15, 12, 30, 10}, "Tempo15-10-12-30-10"}));

// --- Opening the store ---

TEST_F(PictureStoreTest, OpenMakesTheFolderTempoInTheTemporaryFolder) {
  auto store = PictureStore::Open();
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->Path(), tempoPath());
  // symlink_status makes the check fail if Tempo is a link to a folder rather than a folder
  // itself.
  EXPECT_TRUE(fs::is_directory(fs::symlink_status(tempoPath())));
  EXPECT_EQ(entries(tempoPath()), std::vector<std::string>{});
}

TEST_F(PictureStoreTest, OpenKeepsTheFilesOfAnExistingStore) {
  auto first = PictureStore::Open();
  PictureStore::Save(first.get(), halves(30, 20), 3);
  auto again = PictureStore::Open();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->Path(), tempoPath());
  auto kept = PictureStore::Load(again.get(), 3);
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->Width(), 30);
  EXPECT_EQ(entries(tempoPath()), std::vector<std::string>{"Bild3"});
}

TEST_F(PictureStoreTest, OpenWithoutAPlaceForTheStoreAnswersNone) {
  // A plain file named Tempo blocks the folder; its 12 bytes are the text written here, so the
  // length shows Open neither replaced nor truncated it.
  writeBytes(FolderItem(tempoPath()), "not a folder");
  EXPECT_EQ(PictureStore::Open(), nullptr);
  EXPECT_EQ(FolderItem(tempoPath()).Length(), 12) << "the file named Tempo is left alone";

  // A temporary folder that does not exist, then an empty path, both make Open answer none.
  desktop->temporaryFolder = root / "missing";
  EXPECT_EQ(PictureStore::Open(), nullptr);
  desktop->temporaryFolder.clear();
  EXPECT_EQ(PictureStore::Open(), nullptr);
}

// Installed through a SystemServices scope below, so Open meets an exception where it asks for the
// temporary folder and must turn it into a null answer.
class TemporaryFolderRefused : public testsupport::FakeDesktop {
public:
  using FakeDesktop::FakeDesktop;
  fs::path TemporaryFolder() override { throw fw::RuntimeException("taken by a link"); }
};

TEST_F(PictureStoreTest, OpenWhenTheTemporaryFolderRaisesAnswersNone) {
  fw::SystemServices::Scope refused(std::make_unique<TemporaryFolderRefused>(root.Path()));
  EXPECT_EQ(PictureStore::Open(), nullptr);
}

// --- Saving and loading ---

TEST_F(PictureStoreTest, SaveShrunkWritesTheNumberedFileAtMost500Square) {
  auto store = PictureStore::Open();
  PictureStore::Save(store.get(), halves(10, 10), 7);
  // Overwrites the 10 x 10 Bild7 with 1000 x 400 shrunk to 500 x 200; the 300 x 200 picture
  // already fits and is stored at its own size.
  PictureStore::SaveShrunk(store.get(), halves(1000, 400), 7);
  PictureStore::SaveShrunk(store.get(), halves(300, 200), 2);
  EXPECT_EQ(entries(tempoPath()), (std::vector<std::string>{"Bild2", "Bild7"}));

  auto shrunk = PictureStore::Load(store.get(), 7);
  ASSERT_NE(shrunk, nullptr);
  EXPECT_EQ(shrunk->Width(), 500);
  EXPECT_EQ(shrunk->Height(), 200);
  auto small = PictureStore::Load(store.get(), 2);
  ASSERT_NE(small, nullptr);
  EXPECT_EQ(small->Width(), 300);
  EXPECT_EQ(small->Height(), 200);
}

TEST_F(PictureStoreTest, SaveKeepsSizeAndPixels) {
  auto store = PictureStore::Open();
  PictureStore::Save(store.get(), halves(800, 600), 0);
  auto loaded = PictureStore::Load(store.get(), 0);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->Width(), 800);
  EXPECT_EQ(loaded->Height(), 600);
  // 800 / 2 = 400, so column 399 is the last red one and 400 the first blue.
  EXPECT_EQ(loaded->Surface().Pixel(399, 0), kRed);
  EXPECT_EQ(loaded->Surface().Pixel(400, 599), kBlue);
}

TEST_F(PictureStoreTest, SavingNoPictureLeavesTheFileAsItWas) {
  auto store = PictureStore::Open();
  PictureStore::Save(store.get(), halves(40, 30), 1);
  PictureStore::Save(store.get(), nullptr, 1);
  PictureStore::SaveShrunk(store.get(), nullptr, 1);
  // A null picture under a new number creates no Bild4 either.
  PictureStore::SaveShrunk(store.get(), nullptr, 4);
  auto kept = PictureStore::Load(store.get(), 1);
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->Width(), 40);
  EXPECT_EQ(entries(tempoPath()), std::vector<std::string>{"Bild1"});
}

TEST_F(PictureStoreTest, LoadOfAFileThatIsNoPictureAnswersNone) {
  auto store = PictureStore::Open();
  // Bild0 does not exist; Bild1 is empty, Bild2 a header promising 400 x 300 pixels followed by
  // only two bytes, Bild3 bytes of no known format, and Bild4 a folder.
  writeBytes(FolderItem(tempoPath() / "Bild1"), "");
  writeBytes(FolderItem(tempoPath() / "Bild2"), "P6\n400 300\n255\n\x01\x02");
  writeBytes(FolderItem(tempoPath() / "Bild3"), std::string(64, '\x7f'));
  ASSERT_TRUE(FolderItem(tempoPath() / "Bild4").CreateAsFolder());
  for (int32_t number : {0, 1, 2, 3, 4}) {
    EXPECT_EQ(PictureStore::Load(store.get(), number), nullptr) << number;
  }
}

// --- Loading with a second attempt ---

TEST_F(PictureStoreTest, LoadWithRetryOfAReadableFileDoesNotWait) {
  auto store = PictureStore::Open();
  PictureStore::Save(store.get(), halves(20, 10), 2);
  auto loaded = PictureStore::LoadWithRetry(store.get(), 2);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->Width(), 20);
  // A first attempt that succeeds never reads the tick counter.
  EXPECT_EQ(desktop->ticksRead, 0);
}

struct RetryWaitCase {
  int64_t tickStep;
  int32_t expectedReadings;  // the start, then one per pass up to the first beyond 120
};

class PictureStoreRetryWait : public PictureStoreTest,
                              public testing::WithParamInterface<RetryWaitCase> {};

// Each reading advances the fake counter by tickStep, and the wait ends at the first reading more
// than 120 past the start. With step 60 the readings are the start, +60, +120 and +180, four in
// all, with a yield after each of the two passes that found the wait unfinished.
TEST_P(PictureStoreRetryWait, WaitsUntilTheCounterMovedOnByMoreThan120Ticks) {
  auto store = PictureStore::Open();
  desktop->tickStep = GetParam().tickStep;
  int32_t yields = 0;
  BackgroundHook hook([&yields] { ++yields; });

  EXPECT_EQ(PictureStore::LoadWithRetry(store.get(), 2), nullptr);
  EXPECT_EQ(desktop->ticksRead, GetParam().expectedReadings);
  // The hook runs once per pass that does not end the wait, so the start reading and the final one
  // carry no yield.
  EXPECT_EQ(yields, GetParam().expectedReadings - 2);
}

INSTANTIATE_TEST_SUITE_P(Steps, PictureStoreRetryWait,
                         testing::Values(RetryWaitCase{1, 122}, RetryWaitCase{60, 4},
                                         RetryWaitCase{120, 3}, RetryWaitCase{121, 2}),
                         [](const testing::TestParamInfo<RetryWaitCase>& info) {
                           return "TicksOf" + std::to_string(info.param.tickStep);
                         });

TEST_F(PictureStoreTest, LoadWithRetryFindsAFileWrittenDuringTheWait) {
  auto store = PictureStore::Open();
  desktop->tickStep = 1;
  int32_t yields = 0;
  BackgroundHook hook([&] {
    // The file appears on the 60th yield, halfway through the wait, so only the second attempt can
    // find it.
    if (++yields == 60) PictureStore::Save(store.get(), halves(24, 12), 2);
  });

  auto loaded = PictureStore::LoadWithRetry(store.get(), 2);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->Width(), 24);
  EXPECT_EQ(desktop->ticksRead, 122) << "the second attempt still comes after the whole wait";
}

// A tick counter that follows the real clock ten times faster than 60 a second, so the
// wait of 121 ticks passes in a fifth of a second.
class ClockTicks : public testsupport::FakeDesktop {
public:
  using FakeDesktop::FakeDesktop;
  int64_t Ticks() override {
    ++ticksRead;
    const auto elapsed = std::chrono::steady_clock::now() - mStart;
    // 600 ticks a second: microseconds * 600 / 1000000, so the 121 ticks that end the wait take
    // about 0.2 s of real time.
    return std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count() * 600 / 1000000;
  }

private:
  std::chrono::steady_clock::time_point mStart = std::chrono::steady_clock::now();
};

// The wait sleeps between its looks at the counter instead of spinning a core: a few
// dozen looks in a fifth of a second, where a busy loop makes millions.
TEST(PictureStoreWait, LooksAtTheTickCounterOnlyBetweenShortSleeps) {
  testsupport::TemporaryDirectory root;
  // Kept as a raw pointer after the scope takes ownership, so the counts can be read; it stays
  // valid while the scope lives.
  auto* ticks = new ClockTicks(root.Path());
  fw::SystemServices::Scope scope{std::unique_ptr<fw::SystemServices>(ticks)};
  auto store = PictureStore::Open();

  EXPECT_EQ(PictureStore::LoadWithRetry(store.get(), 2), nullptr);
  // At least the start reading, one during the wait and the one past 120; fewer than 100 rules out
  // a loop that reads without sleeping.
  EXPECT_GE(ticks->ticksRead, 3);
  EXPECT_LT(ticks->ticksRead, 100);
}

// --- Discarding the store ---

TEST_F(PictureStoreTest, DiscardMovesTheStoreWithItsFilesToTheTrashUnderTheDatedName) {
  auto store = PictureStore::Open();
  PictureStore::Save(store.get(), halves(8, 8), 0);
  PictureStore::Save(store.get(), halves(8, 8), 1);
  // Sets the clock DiscardName reads, which names the folder in the Trash.
  desktop->now = {2026, 12, 31, 23, 59, 59};

  PictureStore::Discard(store.get());
  EXPECT_FALSE(fs::exists(tempoPath()));
  EXPECT_EQ(entries(desktop->temporaryFolder), std::vector<std::string>{});
  EXPECT_EQ(entries(trashed("Tempo31-12-23-59-59")),
            (std::vector<std::string>{"Bild0", "Bild1"}));

  // After Discard the reference from Open no longer reaches the moved files: loading answers none
  // and saving does not bring Tempo back.
  EXPECT_EQ(PictureStore::Load(store.get(), 0), nullptr) << "the old reference reads nothing";
  PictureStore::Save(store.get(), halves(8, 8), 0);
  EXPECT_FALSE(fs::exists(tempoPath())) << "nor does it write";

  auto fresh = PictureStore::Open();
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(entries(tempoPath()), std::vector<std::string>{});
}

TEST_F(PictureStoreTest, DiscardOfAMissingStoreChangesNothing) {
  auto missing = PictureStore::Open();
  ASSERT_NE(missing, nullptr);
  // Removes the empty Tempo, leaving a reference to a folder that no longer exists.
  fs::remove(tempoPath());
  PictureStore::Discard(missing.get());
  PictureStore::Discard(nullptr);
  EXPECT_EQ(entries(desktop->temporaryFolder), std::vector<std::string>{});
  EXPECT_FALSE(fs::exists(desktop->trashFolder));
}

TEST_F(PictureStoreTest, DiscardWhenTheTrashRefusesLeavesTheRenamedFolderBehind) {
  // The folder is renamed to its dated name before the move to the Trash, so a refused move leaves
  // it under that name in the temporary folder; the fake desktop's default moment gives
  // Tempo7-3-9-5-3.
  desktop->trashWorks = false;
  auto store = PictureStore::Open();
  PictureStore::Save(store.get(), halves(8, 8), 5);
  PictureStore::Discard(store.get());
  EXPECT_EQ(entries(desktop->temporaryFolder), std::vector<std::string>{"Tempo7-3-9-5-3"});
  EXPECT_EQ(entries(desktop->temporaryFolder / "Tempo7-3-9-5-3"),
            std::vector<std::string>{"Bild5"});
}

TEST_F(PictureStoreTest, DiscardWithinTheSameSecondTakesTheNextFreeName) {
  desktop->trashWorks = false;
  // Three discards in one second: the first takes Tempo7-3-9-5-3, the second finds it taken and
  // takes -2, and the third takes -3 and, with trashing now working, reaches the Trash.
  for (int32_t number : {0, 1, 2}) {
    if (number == 2) desktop->trashWorks = true;
    auto store = PictureStore::Open();
    ASSERT_NE(store, nullptr);
    PictureStore::Save(store.get(), halves(8, 8), number);
    PictureStore::Discard(store.get());
  }
  const fs::path& temporary = desktop->temporaryFolder;
  EXPECT_EQ(entries(temporary), (std::vector<std::string>{"Tempo7-3-9-5-3", "Tempo7-3-9-5-3-2"}));
  EXPECT_EQ(entries(temporary / "Tempo7-3-9-5-3"), std::vector<std::string>{"Bild0"});
  EXPECT_EQ(entries(temporary / "Tempo7-3-9-5-3-2"), std::vector<std::string>{"Bild1"});
  EXPECT_EQ(entries(trashed("Tempo7-3-9-5-3-3")), std::vector<std::string>{"Bild2"});
}

// --- Without a store folder ---

class PictureStoreWithoutFolder : public PictureStoreTest,
                                  public testing::WithParamInterface<bool> {};

TEST_P(PictureStoreWithoutFolder, ReadsAnswerNoneAndSavesWriteNothing) {
  auto missing = PictureStore::Open();
  ASSERT_NE(missing, nullptr);
  fs::remove(tempoPath());
  // true passes a reference to the removed folder, false no reference at all.
  const fw::PrivateFolder* folder = GetParam() ? missing.get() : nullptr;
  desktop->tickStep = 1;

  PictureStore::Save(folder, halves(8, 8), 0);
  PictureStore::SaveShrunk(folder, halves(800, 8), 1);
  EXPECT_EQ(PictureStore::Load(folder, 0), nullptr);
  EXPECT_EQ(PictureStore::LoadWithRetry(folder, 1), nullptr);
  // Even with no folder, LoadWithRetry waits the whole 121 ticks (122 readings at step 1) before
  // giving up.
  EXPECT_EQ(desktop->ticksRead, 122);
  PictureStore::Discard(folder);
  EXPECT_EQ(entries(desktop->temporaryFolder), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Folders, PictureStoreWithoutFolder, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                           // Names the cases NoFolder and MissingFolder.
                           return std::string(info.param ? "MissingFolder" : "NoFolder");
                         });

}  // namespace
