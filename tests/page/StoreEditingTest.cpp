#include "page/StoreEditing.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "BackgroundHook.h"
#include "MainWindowFixture.h"
#include "framework/core/FolderItem.h"
#include "framework/media/Picture.h"
#include "page/Window1.h"
#include "support/FileContents.h"

namespace {

namespace fs = std::filesystem;
using fw::Color;
using pagetest::BackgroundHook;

// What a store entry holds: the number a fixture picture was made with, or one of these.
constexpr int kFolder = -1;
constexpr int kNoPicture = -2;
constexpr int kLinkToNothing = -3;
// No entry of that name: a gap among the store's names.
constexpr int kNone = -4;

// Fixture picture `id` is filled with a colour that no other one has and that is not white.
Color tagColour(int id) { return Color::RGB(static_cast<uint8_t>(id), 40, 200); }

const Color kTopLeft = Color::RGB(255, 0, 0);
const Color kTopRight = Color::RGB(0, 255, 0);
const Color kBottomLeft = Color::RGB(0, 0, 255);
const Color kBottomRight = Color::RGB(255, 255, 0);

std::shared_ptr<fw::Picture> withCorners(int32_t width, int32_t height) {
  auto picture = fw::NewPicture(width, height);
  auto surface = picture->Surface();
  surface.Pixel(0, 0, kTopLeft);
  surface.Pixel(width - 1, 0, kTopRight);
  surface.Pixel(0, height - 1, kBottomLeft);
  surface.Pixel(width - 1, height - 1, kBottomRight);
  return picture;
}

// Every pixel different from its neighbours, so a lost or misplaced pixel shows.
std::shared_ptr<fw::Picture> pattern(int32_t width, int32_t height) {
  auto picture = fw::NewPicture(width, height);
  auto surface = picture->Surface();
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      surface.Pixel(x, y, Color::RGB(static_cast<uint8_t>(x * 37), static_cast<uint8_t>(y * 53),
                                     static_cast<uint8_t>(x * y + 11)));
    }
  }
  return picture;
}

std::string caption(int32_t k) { return "p" + std::to_string(k); }

class StoreEditingTest : public pagetest::MainWindowFixture {
protected:
  Window1& window() { return Window1::instance(); }

  // Files Bild0 .. Bild(files - 1) holding pictures 0, 1, ...; z pictures on the page,
  // each with its caption.
  void fillStore(int32_t files, int32_t z) {
    Window1& w = window();
    ASSERT_NE(w.ff, nullptr);
    for (int32_t k = 0; k < files; ++k) storePicture(k, pagetest::solidPicture(5, 3, tagColour(k)));
    w.z = z;
    for (int32_t k = 1; k <= z; ++k) w.t[static_cast<size_t>(k)] = caption(k);
  }

  // Every entry of the store by name, with what it holds.
  std::map<std::string, int> contents() const {
    std::map<std::string, int> found;
    for (const auto& entry : fs::directory_iterator(store())) {
      const std::string name = entry.path().filename().string();
      if (entry.is_symlink() && !entry.exists()) {
        found[name] = kLinkToNothing;
        continue;
      }
      if (entry.is_directory()) {
        found[name] = kFolder;
        continue;
      }
      auto picture = fw::Picture::Open(fw::FolderItem(entry.path()));
      Color colour = picture ? picture->Surface().Pixel(0, 0) : Color{};
      bool tagged = picture && colour.Green == 40 && colour.Blue == 200;
      found[name] = tagged ? colour.Red : kNoPicture;
    }
    return found;
  }

  static std::map<std::string, int> filesHolding(const std::vector<int>& ids) {
    std::map<std::string, int> expected;
    for (size_t i = 0; i < ids.size(); ++i) {
      if (ids[i] != kNone) expected["Bild" + std::to_string(i)] = ids[i];
    }
    return expected;
  }

  std::vector<std::string> captions(size_t count) {
    return {window().t.begin() + 1, window().t.begin() + 1 + static_cast<std::ptrdiff_t>(count)};
  }

  void showToolbarButtons() {
    window().drucken().Visible(true);
    window().loeschen().Visible(true);
    window().sichern().Visible(true);
  }
};

// --- Deleting ---

struct DeleteCase {
  const char* name;
  int32_t files, z, n;
  int32_t missing;  // a file number absent from the start, or -1
  std::vector<int> expectedFiles;  // Bild0, Bild1, ...: which picture each holds
  std::vector<std::string> expectedCaptions;  // t(1), t(2), ...
  int32_t expectedZ;
  bool buttonsHidden;
  // A file number whose picture an empty folder takes the place of, or -1.
  int32_t emptyFolder = -1;
  // A file number whose picture a link to nothing takes the place of, or -1.
  int32_t linkToNothing = -1;
};

void PrintTo(const DeleteCase& c, std::ostream* out) { *out << c.name; }

class StoreEditingDelete : public StoreEditingTest,
                           public testing::WithParamInterface<DeleteCase> {};

TEST_P(StoreEditingDelete, MovesTheLaterFilesAndCaptionsOnePlaceForward) {
  const DeleteCase& c = GetParam();
  fillStore(c.files, c.z);
  if (c.missing >= 0) fs::remove(storeFile(c.missing));
  if (c.emptyFolder >= 0) {
    fs::remove(storeFile(c.emptyFolder));
    fs::create_directory(storeFile(c.emptyFolder));
  }
  if (c.linkToNothing >= 0) {
    fs::remove(storeFile(c.linkToNothing));
    fs::create_symlink(folder / "gone.ppm", storeFile(c.linkToNothing));
  }
  showToolbarButtons();

  window().loesch(c.n);

  EXPECT_EQ(contents(), filesHolding(c.expectedFiles));
  EXPECT_EQ(captions(c.expectedCaptions.size()), c.expectedCaptions);
  EXPECT_EQ(window().z, c.expectedZ);
  EXPECT_EQ(window().drucken().Visible(), !c.buttonsHidden);
  EXPECT_EQ(window().loeschen().Visible(), !c.buttonsHidden);
  // The PDF button is left to the page rendering that follows.
  EXPECT_TRUE(window().sichern().Visible());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StoreEditingDelete,
    testing::Values(
        DeleteCase{"SecondOfFour", 4, 4, 1, -1, {0, 2, 3}, {"p1", "p3", "p4", ""}, 3, false},
        DeleteCase{"FirstOfFour", 4, 4, 0, -1, {1, 2, 3}, {"p2", "p3", "p4", ""}, 3, false},
        DeleteCase{"LastOfFour", 4, 4, 3, -1, {0, 1, 2}, {"p1", "p2", "p3", ""}, 3, false},
        DeleteCase{"TheOnlyPicture", 1, 1, 0, -1, {}, {""}, 0, true},
        DeleteCase{"AMissingFileStillHasItsPlaceClosed", 4, 4, 1, 1, {0, 2, 3},
                   {"p1", "p3", "p4", ""}, 3, false},
        // Left behind, the folder would keep every later picture from moving up.
        DeleteCase{"AnEmptyFolderInThePlaceOfTheDeletedPictureGoesToo", 4, 4, 1, -1, {0, 2, 3},
                   {"p1", "p3", "p4", ""}, 3, false, 1},
        // A link counts by its target, so one that leads nowhere is a missing file, and is not
        // moved; its name is still taken, though, so the next picture cannot move onto it and
        // the moves stop there, as at a place something else took: the pictures behind it
        // keep their names and captions, and the link its place.
        DeleteCase{"ALinkToNothingAtTheNextNameStopsTheMovesThere", 4, 4, 0, -1,
                   {kNone, kLinkToNothing, 2, 3}, {"p2", "", "p3", "p4"}, 4, false, -1, 1}),
    [](const testing::TestParamInfo<DeleteCase>& info) { return std::string(info.param.name); });

// Caption places beyond the array's last one count as empty.
TEST_F(StoreEditingTest, DeleteAtTheEndOfTheCaptionArrayEmptiesTheLastPlace) {
  fillStore(2, 250);
  window().loesch(249);
  EXPECT_EQ(contents(), filesHolding({0, 1}));
  EXPECT_EQ(window().t[250], "");
  EXPECT_EQ(window().t[249], caption(249));
  EXPECT_EQ(window().z, 249);
}

class StoreEditingFull : public StoreEditingTest, public testing::WithParamInterface<int32_t> {};

// A full page and the file that holds the pictures loaded past the cap.
TEST_P(StoreEditingFull, MovesTheFileBeyondThePageDownWithTheOthers) {
  const int32_t n = GetParam();
  fillStore(246, 245);

  window().loesch(n);

  std::vector<int> expectedFiles;
  for (int32_t k = 0; k < 245; ++k) expectedFiles.push_back(k < n ? k : k + 1);
  EXPECT_EQ(contents(), filesHolding(expectedFiles));
  EXPECT_EQ(window().z, 244);
  for (int32_t k = 1; k <= 245; ++k) {
    std::string expected = k <= n ? caption(k) : k < 245 ? caption(k + 1) : "";
    EXPECT_EQ(window().t[static_cast<size_t>(k)], expected) << "t(" << k << ")";
  }
}

INSTANTIATE_TEST_SUITE_P(Pictures, StoreEditingFull, testing::Values(0, 120, 244));

// --- Deleting when the store refuses ---

TEST_F(StoreEditingTest, DeleteOfAFileThatWillNotGoChangesNothing) {
  fillStore(4, 4);
  fs::remove(storeFile(1));
  fs::create_directory(storeFile(1));
  std::ofstream(storeFile(1) / "inside") << "x";
  const auto before = contents();

  window().loesch(1);

  EXPECT_EQ(contents(), before);
  EXPECT_EQ(captions(4), (std::vector<std::string>{"p1", "p2", "p3", "p4"}));
  EXPECT_EQ(window().z, 4);
}

struct BlockedCase {
  const char* name;
  int32_t files, z, n;
  int32_t blockedFile;  // appears the moment its picture has moved away
  std::vector<int> expectedFiles;
  std::vector<std::string> expectedCaptions;
  int32_t expectedZ;
};

void PrintTo(const BlockedCase& c, std::ostream* out) { *out << c.name; }

class StoreEditingBlocked : public StoreEditingTest,
                            public testing::WithParamInterface<BlockedCase> {};

// Something else takes a place while the pictures move: no picture is lost or overwritten,
// the moved ones keep their captions and the ones behind the blocked place keep theirs.
TEST_P(StoreEditingBlocked, StopsMovingAndKeepsEveryOtherPictureWithItsCaption) {
  const BlockedCase& c = GetParam();
  fillStore(c.files, c.z);
  bool planted = false;
  BackgroundHook intruder([&] {
    if (!planted && !fs::exists(storeFile(c.blockedFile))) planted = fs::create_directory(storeFile(c.blockedFile));
  });

  window().loesch(c.n);

  ASSERT_TRUE(planted);
  EXPECT_EQ(contents(), filesHolding(c.expectedFiles));
  EXPECT_EQ(captions(c.expectedCaptions.size()), c.expectedCaptions);
  EXPECT_EQ(window().z, c.expectedZ);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StoreEditingBlocked,
    testing::Values(BlockedCase{"InsideThePage", 5, 5, 1, 3, {0, 2, 3, kFolder, 4},
                                {"p1", "p3", "p4", "", "p5"}, 5},
                    BlockedCase{"AtTheLastPlaceOfThePage", 4, 3, 0, 2, {1, 2, kFolder, 3},
                                {"p2", "p3", ""}, 2}),
    [](const testing::TestParamInfo<BlockedCase>& info) { return std::string(info.param.name); });

// --- Without a store folder ---

// A store folder removed or replaced meanwhile is the store's loss, said once
// (StoreFolderLostTest).
TEST_F(StoreEditingTest, WithoutAStoreNoOperationTouchesAnything) {
  fillStore(3, 3);
  const auto before = contents();
  window().ff = nullptr;

  window().loesch(1);
  window().drehen_R(0);
  window().drehen_L(2);

  EXPECT_EQ(window().z, 3);
  EXPECT_EQ(captions(3), (std::vector<std::string>{"p1", "p2", "p3"}));
  EXPECT_EQ(contents(), before);
}

// --- Turning ---

struct TurnCase {
  const char* name;
  bool clockwise;
  // Where the former corners land in the 300 x 500 result.
  int32_t topLeftX, topLeftY, topRightX, topRightY, bottomLeftX, bottomLeftY, bottomRightX,
      bottomRightY;
};

void PrintTo(const TurnCase& c, std::ostream* out) { *out << c.name; }

class StoreEditingTurn : public StoreEditingTest, public testing::WithParamInterface<TurnCase> {};

TEST_P(StoreEditingTurn, TurnsTheStoredPictureAQuarter) {
  const TurnCase& c = GetParam();
  fillStore(2, 2);
  storePicture(1, withCorners(500, 300));
  window().t[2] = "kept";

  c.clockwise ? window().drehen_R(1) : window().drehen_L(1);

  auto turned = fw::Picture::Open(fw::FolderItem(storeFile(1)));
  ASSERT_NE(turned, nullptr);
  ASSERT_EQ(turned->Width(), 300);
  ASSERT_EQ(turned->Height(), 500);
  auto surface = turned->Surface();
  EXPECT_EQ(surface.Pixel(c.topLeftX, c.topLeftY), kTopLeft);
  EXPECT_EQ(surface.Pixel(c.topRightX, c.topRightY), kTopRight);
  EXPECT_EQ(surface.Pixel(c.bottomLeftX, c.bottomLeftY), kBottomLeft);
  EXPECT_EQ(surface.Pixel(c.bottomRightX, c.bottomRightY), kBottomRight);
  EXPECT_EQ(contents().at("Bild0"), 0);
  EXPECT_EQ(window().t[2], "kept");
  EXPECT_EQ(window().z, 2);
}

INSTANTIATE_TEST_SUITE_P(
    Directions, StoreEditingTurn,
    testing::Values(TurnCase{"Clockwise", true, 299, 0, 299, 499, 0, 0, 0, 499},
                    TurnCase{"Anticlockwise", false, 0, 499, 0, 0, 299, 499, 299, 0}),
    [](const testing::TestParamInfo<TurnCase>& info) { return std::string(info.param.name); });

TEST_F(StoreEditingTest, ClockwiseThenAnticlockwiseGivesBackEveryPixel) {
  fillStore(1, 1);
  auto original = pattern(7, 4);
  storePicture(0, original);

  window().drehen_R(0);
  auto turned = fw::Picture::Open(fw::FolderItem(storeFile(0)));
  ASSERT_NE(turned, nullptr);
  EXPECT_EQ(turned->Width(), 4);
  window().drehen_L(0);

  auto back = fw::Picture::Open(fw::FolderItem(storeFile(0)));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->Width(), 7);
  EXPECT_EQ(back->Height(), 4);
  EXPECT_EQ(back->RGBSamples(), original->RGBSamples());
  EXPECT_NE(turned->RGBSamples(), original->RGBSamples());
}

TEST_F(StoreEditingTest, TurningYieldsAfterEveryPixelAndEveryColumn) {
  fillStore(1, 1);
  int yields = 0;
  BackgroundHook counter([&] { ++yields; });
  window().drehen_L(0);
  EXPECT_EQ(yields, 5 * 3 + 5);
}

struct UnreadableCase {
  const char* name;
  const char* bytes;  // nullptr: no file at all
};

void PrintTo(const UnreadableCase& c, std::ostream* out) { *out << c.name; }

class StoreEditingUnreadable : public StoreEditingTest,
                               public testing::WithParamInterface<UnreadableCase> {};

TEST_P(StoreEditingUnreadable, TurningChangesNothing) {
  fillStore(1, 1);
  if (GetParam().bytes != nullptr) std::ofstream(storeFile(1), std::ios::binary) << GetParam().bytes;
  const std::string storedBytes = testsupport::BytesOf(storeFile(0));

  window().drehen_R(1);
  window().drehen_L(1);

  EXPECT_EQ(fs::exists(storeFile(1)), GetParam().bytes != nullptr);
  if (GetParam().bytes != nullptr) {
    EXPECT_EQ(testsupport::BytesOf(storeFile(1)), GetParam().bytes);
  }
  EXPECT_EQ(testsupport::BytesOf(storeFile(0)), storedBytes);
}

INSTANTIATE_TEST_SUITE_P(
    Files, StoreEditingUnreadable,
    testing::Values(UnreadableCase{"Missing", nullptr},
                    UnreadableCase{"NotAPicture", "P6\n5 3\n255\nshort"}),
    [](const testing::TestParamInfo<UnreadableCase>& info) {
      return std::string(info.param.name);
    });

// The biggest picture the store holds turns whole: its far corners reach their places.
TEST_F(StoreEditingTest, TurnsTheBiggestStorePicture) {
  fillStore(1, 1);
  storePicture(0, withCorners(500, 500));

  window().drehen_R(0);

  auto turned = fw::Picture::Open(fw::FolderItem(storeFile(0)));
  ASSERT_NE(turned, nullptr);
  EXPECT_EQ(turned->Surface().Pixel(499, 0), kTopLeft);
  EXPECT_EQ(turned->Surface().Pixel(0, 499), kBottomRight);
}

// Files put into the store from outside as links: a turn replaces the store's entry, and
// the user's file keeps its bytes.
TEST_F(StoreEditingTest, TurningALinkedEntryLeavesTheUserFile) {
  fillStore(2, 2);
  const fs::path userFolder = folder / "Pictures";
  fs::create_directory(userFolder);
  ASSERT_TRUE(withCorners(5, 3)->SaveAsPicture(fw::FolderItem(userFolder / "scan.ppm")));
  const std::string userBytes = testsupport::BytesOf(userFolder / "scan.ppm");
  fs::remove(storeFile(0));
  fs::remove(storeFile(1));
  fs::create_symlink(userFolder / "scan.ppm", storeFile(0));
  fs::create_hard_link(userFolder / "scan.ppm", storeFile(1));

  window().drehen_R(0);
  window().drehen_L(1);

  EXPECT_EQ(testsupport::BytesOf(userFolder / "scan.ppm"), userBytes);
  for (int32_t number : {0, 1}) {
    SCOPED_TRACE(number);
    EXPECT_FALSE(fs::is_symlink(storeFile(number)));
    auto turned = fw::Picture::Open(fw::FolderItem(storeFile(number)));
    ASSERT_NE(turned, nullptr);
    EXPECT_EQ(turned->Width(), 3);
    EXPECT_EQ(turned->Height(), 5);
  }
}

// A delete moves a link as an entry: the user's file keeps its name and bytes.
TEST_F(StoreEditingTest, DeletingMovesALinkedEntryAsItIs) {
  fillStore(3, 3);
  const fs::path userFile = folder / "scan.ppm";
  ASSERT_TRUE(pagetest::solidPicture(5, 3, tagColour(7))->SaveAsPicture(fw::FolderItem(userFile)));
  const std::string userBytes = testsupport::BytesOf(userFile);
  fs::remove(storeFile(1));
  fs::create_symlink(userFile, storeFile(1));

  window().loesch(0);

  EXPECT_TRUE(fs::is_symlink(storeFile(0)));
  EXPECT_EQ(fs::read_symlink(storeFile(0)), userFile);
  EXPECT_EQ(contents(), filesHolding({7, 2}));
  EXPECT_EQ(testsupport::BytesOf(userFile), userBytes);
}

}  // namespace
