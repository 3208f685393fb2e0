#include "pictures/ProjectPictures.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "gui_support/FakeDesktop.h"
#include "support/TemporaryDirectory.h"

namespace {

namespace fs = std::filesystem;
using Accessor = std::shared_ptr<fw::Picture> (*)();

const fs::path kCommittedPictures = fs::path(BILDSEITE_SOURCE_DIR) / "resources";

// The sizes a picture may have so that it fits the control that shows it at the offset it
// is drawn at (or, for a backdrop, covers its control exactly).
struct SizeBounds {
  int minWidth, minHeight, maxWidth, maxHeight;
};
constexpr SizeBounds exactly(int width, int height) { return {width, height, width, height}; }
constexpr SizeBounds atLeast(int width, int height) { return {width, height, 1 << 20, 1 << 20}; }
constexpr SizeBounds atMost(int width, int height) { return {1, 1, width, height}; }

struct PictureCase {
  const char* file;
  Accessor accessor;
  SizeBounds size;
};

const PictureCase kPictures[] = {
    // Every window's backdrop: at least the largest window, the main window.
    {"hinter.png", ProjectPictures::hinter, atLeast(422, 672)},
    // The page canvas is 420 x 600; the illustration at (100, 350) stays on the sheet
    // that ends at (400, 580).
    {"titelbild.png", ProjectPictures::titelbild, exactly(420, 600)},
    {"Fliege.bmp", ProjectPictures::Fliege, atMost(300, 230)},
    {"ledA.png", ProjectPictures::ledA, exactly(16, 16)},
    {"ledB.png", ProjectPictures::ledB, exactly(16, 16)},
    {"titel1.png", ProjectPictures::titel1, exactly(150, 30)},
    // Link strip 150 x 15: normal look at (10, 0), hover look at (0, 0).
    {"t3.png", ProjectPictures::t3, atMost(140, 15)},
    {"t4.png", ProjectPictures::t4, atMost(150, 15)},
    // Toolbar icons at (5, 10) in buttons of 50 x 50 (Help: 42 x 50).
    {"lo.png", ProjectPictures::lo, atMost(45, 40)},
    {"saveicon.png", ProjectPictures::saveicon, atMost(45, 40)},
    {"d2.png", ProjectPictures::d2, atMost(45, 40)},
    {"he1.png", ProjectPictures::he1, atMost(37, 40)},
    // Tool window buttons are 48 x 48; delete's icon at (0, 0), the rotations' at (8, 8).
    {"del1.png", ProjectPictures::del1, atMost(48, 48)},
    {"rotateR.png", ProjectPictures::rotateR, atMost(40, 40)},
    {"rotateL.png", ProjectPictures::rotateL, atMost(40, 40)},
    {"tex.png", ProjectPictures::tex, exactly(48, 48)},
    {"reg1.png", ProjectPictures::reg1, atLeast(48, 48)},
    {"cut1.png", ProjectPictures::cut1, exactly(48, 48)},
    {"cut2.png", ProjectPictures::cut2, exactly(48, 48)},
    // Colour window: tracks 110 x 20, knobs 19 x 20, icons 17 x 17, undo 32 x 32.
    {"regler1.png", ProjectPictures::regler1, exactly(110, 20)},
    {"ledC.png", ProjectPictures::ledC, exactly(19, 20)},
    {"ledC1.png", ProjectPictures::ledC1, exactly(19, 20)},
    {"ein1.png", ProjectPictures::ein1, exactly(17, 17)},
    {"ein2.png", ProjectPictures::ein2, exactly(17, 17)},
    {"ein3.png", ProjectPictures::ein3, exactly(17, 17)},
    {"ein4.png", ProjectPictures::ein4, exactly(17, 17)},
    {"undo.png", ProjectPictures::undo, exactly(32, 32)},
    {"undo1.png", ProjectPictures::undo1, exactly(32, 32)},
    // Crop window: the button and the handles over the 350 x 350 preview stay small.
    {"ok.png", ProjectPictures::ok, atMost(32, 32)},
    {"ok1.png", ProjectPictures::ok1, atMost(32, 32)},
    {"pl.png", ProjectPictures::pl, atMost(32, 32)},
    {"pl1.png", ProjectPictures::pl1, atMost(32, 32)},
    {"po.png", ProjectPictures::po, atMost(32, 32)},
    {"po1.png", ProjectPictures::po1, atMost(32, 32)},
    {"pr.png", ProjectPictures::pr, atMost(32, 32)},
    {"pr1.png", ProjectPictures::pr1, atMost(32, 32)},
    {"pu.png", ProjectPictures::pu, atMost(32, 32)},
    {"pu1.png", ProjectPictures::pu1, atMost(32, 32)},
    {"ver.png", ProjectPictures::ver, atMost(32, 32)},
    {"ver1.png", ProjectPictures::ver1, atMost(32, 32)},
};
static_assert(std::size(kPictures) == 40);

std::string firstBytes(const fs::path& file, size_t count) {
  std::ifstream stream(file, std::ios::binary);
  std::string bytes(count, '\0');
  stream.read(bytes.data(), static_cast<std::streamsize>(count));
  bytes.resize(static_cast<size_t>(stream.gcount()));
  return bytes;
}

void writePicture(const fs::path& file, int width, int height, const char* format = "PNG") {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(QColor(40, 120, 200));
  ASSERT_TRUE(image.save(QString::fromStdString(file.string()), format)) << file;
}

void writeBytes(const fs::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary) << bytes;
}

class ProjectPicturesTest : public ::testing::Test {
protected:
  void SetUp() override {
    ProjectPictures::ForgetAll();
    fs::create_directories(mDesktop->resourceFolder);
  }
  void TearDown() override { ProjectPictures::ForgetAll(); }

  fs::path resources() const { return mDesktop->resourceFolder; }

  void copyAllCommittedPictures() const {
    for (const PictureCase& picture : kPictures)
      fs::copy_file(kCommittedPictures / picture.file, resources() / picture.file,
                    fs::copy_options::overwrite_existing);
  }

  void removeAllPictures() const {
    for (const PictureCase& picture : kPictures) fs::remove(resources() / picture.file);
  }

  testsupport::TemporaryDirectory mRoot;
  testsupport::FakeDesktopScope mDesktop{mRoot.Path()};
};

TEST_F(ProjectPicturesTest, EveryCommittedPictureLoadsAndFitsItsControl) {
  mDesktop->resourceFolder = kCommittedPictures;
  for (const PictureCase& picture : kPictures) {
    SCOPED_TRACE(picture.file);
    const std::string extension = fs::path(picture.file).extension().string();
    const std::string signature = extension == ".bmp" ? std::string("BM") : std::string("\x89PNG", 4);
    EXPECT_EQ(firstBytes(kCommittedPictures / picture.file, signature.size()), signature);

    const auto loaded = picture.accessor();
    ASSERT_NE(loaded, nullptr);
    EXPECT_GE(loaded->Width(), picture.size.minWidth);
    EXPECT_LE(loaded->Width(), picture.size.maxWidth);
    EXPECT_GE(loaded->Height(), picture.size.minHeight);
    EXPECT_LE(loaded->Height(), picture.size.maxHeight);
  }
}

// A hover look drawn at (0, 0) over the normal look must cover it, and no larger than
// the control it is drawn on.
// The start reads the list; the windows draw through the accessors. Both are every committed
// picture, each once.
TEST_F(ProjectPicturesTest, TheStartsListIsEveryCommittedPictureOnce) {
  std::set<std::string> committed;
  for (const auto& file : fs::directory_iterator(kCommittedPictures)) committed.insert(file.path().filename().string());
  std::set<std::string> byAccessor;
  for (const PictureCase& picture : kPictures) byAccessor.insert(picture.file);
  const std::set<std::string> listed(ProjectPictures::kFiles.begin(), ProjectPictures::kFiles.end());
  EXPECT_EQ(listed.size(), ProjectPictures::kFiles.size());
  EXPECT_EQ(listed, committed);
  EXPECT_EQ(listed, byAccessor);
}

// Each picture is read once, by the start's look or by its accessor: the start's look keeps
// what it read, and the windows draw that very picture.
TEST_F(ProjectPicturesTest, TheStartsLookKeepsEveryPictureItRead) {
  mDesktop->resourceFolder = kCommittedPictures;
  const auto unavailable = ProjectPictures::FirstUnavailable();
  EXPECT_FALSE(unavailable) << unavailable->file;
  // An empty folder from now on: only what was kept is there.
  mDesktop->resourceFolder = resources();
  for (const PictureCase& picture : kPictures) EXPECT_NE(picture.accessor(), nullptr) << picture.file;
}

TEST_F(ProjectPicturesTest, HoverLooksHaveTheSizeOfTheirNormalLooks) {
  mDesktop->resourceFolder = kCommittedPictures;
  const std::pair<Accessor, Accessor> pairs[] = {
      {ProjectPictures::ledA, ProjectPictures::ledB}, {ProjectPictures::ledC, ProjectPictures::ledC1},
      {ProjectPictures::undo, ProjectPictures::undo1}, {ProjectPictures::ok, ProjectPictures::ok1},
      {ProjectPictures::pl, ProjectPictures::pl1},     {ProjectPictures::po, ProjectPictures::po1},
      {ProjectPictures::pr, ProjectPictures::pr1},     {ProjectPictures::pu, ProjectPictures::pu1},
      {ProjectPictures::ver, ProjectPictures::ver1},   {ProjectPictures::cut2, ProjectPictures::cut1}};
  for (const auto& [normal, hover] : pairs) {
    ASSERT_NE(normal(), nullptr);
    ASSERT_NE(hover(), nullptr);
    EXPECT_EQ(hover()->Width(), normal()->Width());
    EXPECT_EQ(hover()->Height(), normal()->Height());
  }
}

// With every file present, one accessor reads its own file, and only that one: once the
// files are gone, it still answers its picture and every other accessor finds nothing.
TEST_F(ProjectPicturesTest, EachAccessorLoadsItsOwnFileAndNoOther) {
  for (const PictureCase& picture : kPictures) {
    SCOPED_TRACE(picture.file);
    ProjectPictures::ForgetAll();
    copyAllCommittedPictures();
    const auto loaded = picture.accessor();
    ASSERT_NE(loaded, nullptr);
    const auto expected = fw::Picture::Open(fw::FolderItem(kCommittedPictures / picture.file));
    ASSERT_NE(expected, nullptr);
    EXPECT_EQ(loaded->Image(), expected->Image());

    removeAllPictures();
    EXPECT_EQ(picture.accessor(), loaded);
    for (const PictureCase& other : kPictures) {
      if (other.accessor != picture.accessor) {
        EXPECT_EQ(other.accessor(), nullptr) << other.file;
      }
    }
  }
}

TEST_F(ProjectPicturesTest, MissingFileIsLookedForAtEveryCallUntilItIsThere) {
  EXPECT_EQ(ProjectPictures::ledA(), nullptr);
  EXPECT_EQ(ProjectPictures::ledA(), nullptr);

  writePicture(resources() / "ledA.png", 3, 2);
  const auto loaded = ProjectPictures::ledA();
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->Width(), 3);
  EXPECT_EQ(loaded->Height(), 2);
  EXPECT_EQ(ProjectPictures::ledA(), loaded);
}

// Once loaded, a picture is the one object of the run; what happens to its file later
// shows only after the caches are emptied.
TEST_F(ProjectPicturesTest, LoadedPictureStaysWhateverHappensToItsFile) {
  struct Change {
    const char* name;
    void (*apply)(const fs::path& file);
    bool loadsAfterForgetting;
  };
  const Change changes[] = {
      {"replaced", [](const fs::path& file) { writePicture(file, 7, 5); }, true},
      {"deleted", [](const fs::path& file) { fs::remove(file); }, false},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.name);
    ProjectPictures::ForgetAll();
    writePicture(resources() / "hinter.png", 4, 3);
    const auto loaded = ProjectPictures::hinter();
    ASSERT_NE(loaded, nullptr);

    change.apply(resources() / "hinter.png");
    EXPECT_EQ(ProjectPictures::hinter(), loaded);
    EXPECT_EQ(loaded->Width(), 4);

    ProjectPictures::ForgetAll();
    const auto again = ProjectPictures::hinter();
    EXPECT_EQ(again != nullptr, change.loadsAfterForgetting);
    if (again) {
      EXPECT_EQ(again->Width(), 7);
    }
  }
}

TEST_F(ProjectPicturesTest, ForgetAllEmptiesEveryCache) {
  copyAllCommittedPictures();
  for (const PictureCase& picture : kPictures) ASSERT_NE(picture.accessor(), nullptr) << picture.file;
  removeAllPictures();
  ProjectPictures::ForgetAll();
  for (const PictureCase& picture : kPictures) EXPECT_EQ(picture.accessor(), nullptr) << picture.file;
}

TEST_F(ProjectPicturesTest, FliegeIsReadFromItsBitmapOnly) {
  writePicture(resources() / "Fliege.png", 9, 9);
  EXPECT_EQ(ProjectPictures::Fliege(), nullptr);

  writePicture(resources() / "Fliege.bmp", 6, 4, "BMP");
  const auto loaded = ProjectPictures::Fliege();
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->Width(), 6);
  EXPECT_EQ(loaded->Height(), 4);
}

TEST_F(ProjectPicturesTest, WithoutResourceFolderEveryAccessorAnswersNothing) {
  copyAllCommittedPictures();
  for (const fs::path& folder : {fs::path(), mRoot / "no such folder"}) {
    mDesktop->resourceFolder = folder;
    for (const PictureCase& picture : kPictures) EXPECT_EQ(picture.accessor(), nullptr) << picture.file;
  }
  // Nothing of the failures was remembered.
  mDesktop->resourceFolder = mRoot / "Resources";
  EXPECT_NE(ProjectPictures::titelbild(), nullptr);
}

TEST_F(ProjectPicturesTest, FileThatIsNoPictureAnswersNothing) {
  std::string png;
  {
    writePicture(mRoot / "whole.png", 40, 30);
    std::ifstream stream(mRoot / "whole.png", std::ios::binary);
    png.assign(std::istreambuf_iterator<char>(stream), {});
  }
  struct Damage {
    const char* name;
    void (*apply)(const fs::path& file, const std::string& png);
  };
  const Damage damages[] = {
      {"text", [](const fs::path& file, const std::string&) { writeBytes(file, "kein Bild\n"); }},
      {"empty", [](const fs::path& file, const std::string&) { writeBytes(file, ""); }},
      {"cut short",
       [](const fs::path& file, const std::string& whole) { writeBytes(file, whole.substr(0, whole.size() / 2)); }},
      {"header only", [](const fs::path& file, const std::string& whole) { writeBytes(file, whole.substr(0, 16)); }},
      {"folder", [](const fs::path& file, const std::string&) { fs::create_directory(file); }},
  };
  const fs::path file = resources() / "undo.png";
  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.name);
    fs::remove_all(file);
    damage.apply(file, png);
    EXPECT_EQ(ProjectPictures::undo(), nullptr);
    EXPECT_EQ(ProjectPictures::undo(), nullptr);

    fs::remove_all(file);
    writeBytes(file, png);
    const auto repaired = ProjectPictures::undo();
    ASSERT_NE(repaired, nullptr);
    EXPECT_EQ(repaired->Width(), 40);
    ProjectPictures::ForgetAll();
  }
}

}  // namespace
