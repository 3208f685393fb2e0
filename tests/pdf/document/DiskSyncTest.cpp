// Which files are put on the disk before a write reports success. A file the user keeps
// must survive a power cut; the JPEG that a picture image writes, reads back and deletes
// at once need not, and a sync of it only costs the user time.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "WriterTestFixtures.h"
#include "framework/core/FolderItem.h"
#include "support/TemporaryDirectory.h"

namespace {

std::atomic<int> syncCalls{0};

}  // namespace

// Counts every sync of the test program, the framework's included, and passes it on to the
// C library's own.
extern "C" int fsync(int descriptor) {
  ++syncCalls;
  using SyncFunction = int (*)(int);
  static const auto systemSync = reinterpret_cast<SyncFunction>(::dlsym(RTLD_NEXT, "fsync"));
  return systemSync(descriptor);
}

namespace {

using namespace writer_test;
using testsupport::TemporaryDirectory;

class DiskSyncTest : public ::testing::Test {
protected:
  DiskSyncTest() : mServices(std::make_unique<TestServices>(mTemporary.Path())) {}

  // The syncs while `work` runs.
  static int SyncsDuring(const std::function<void()>& work) {
    const int before = syncCalls;
    work();
    return syncCalls - before;
  }

  TemporaryDirectory mFiles;
  TemporaryDirectory mTemporary;

private:
  fw::SystemServices::Scope mServices;
};

TEST_F(DiskSyncTest, TheTemporaryJPEGOfAPictureImageIsNotSynced) {
  auto image = PlacedPicture(BlockPicture(64, 48, 2, 2), 0, 0, 1);
  std::string jpeg;
  EXPECT_EQ(SyncsDuring([&] { jpeg = image->ImageData_(); }), 0);
  EXPECT_EQ(jpeg.substr(0, 3), "\xFF\xD8\xFF");
  EXPECT_TRUE(std::filesystem::is_empty(mTemporary.Path()));
}

// The file and then its folder, which holds the rename.
TEST_F(DiskSyncTest, FilesTheUserKeepsAreSyncedWithTheirFolder) {
  const auto picture = BlockPicture(64, 48, 2, 2);
  const std::vector<std::pair<std::string, std::function<bool()>>> saves{
      {"saved PDF with a JPEG picture",
       [&] { return OnePictureDocument(picture, 1)->SavePDF(fw::FolderItem(mFiles / "page.pdf")); }},
      {"store picture", [&] { return picture->SaveAsPicture(fw::FolderItem(mFiles / "store.ppm")); }},
      {"JPEG file", [&] { return picture->SaveAsJPEG(fw::FolderItem(mFiles / "photo.jpg")); }}};
  for (const auto& [name, save] : saves) {
    SCOPED_TRACE(name);
    bool saved = false;
    EXPECT_EQ(SyncsDuring([&] { saved = save(); }), 2);
    EXPECT_TRUE(saved);
  }
}

}  // namespace
