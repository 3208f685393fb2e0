#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "framework/core/FolderItem.h"
#include "framework/media/Picture.h"
#include "framework/media/PictureHelpers.h"
#include "support/TemporaryDirectory.h"

// The program beside a helper that goes wrong in every way a decoder in it could make it
// (FalsePictureHelper.cpp): each file it breaks on gives no picture, the program goes on,
// and the next file is served by a helper that works.
namespace {

namespace fs = std::filesystem;

constexpr char kPNGSignature[] = "\x89PNG\r\n\x1A\n";

// A process of ours that has not ended (nor waits to be reaped).
bool alive(int id) {
  std::ifstream stat("/proc/" + std::to_string(id) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  const size_t state = line.rfind(')') + 2;
  return state < line.size() && line[state] != 'Z';
}

class FalseHelperTest : public testing::TestWithParam<const char*> {
protected:
  // A file that starts like a PNG and names what the helper is to do with it.
  fs::path fileNaming(const std::string& word) {
    const fs::path path = folder.Path() / (word + ".png");
    std::ofstream(path, std::ios::binary) << std::string(kPNGSignature, 8) << word
                                          << std::string(16 - word.size(), ' ') << "\x10\x80\xF0";
    return path;
  }

  testsupport::TemporaryDirectory folder;
};

TEST_P(FalseHelperTest, AHelperGoneWrongGivesNoPictureAndTheNextFileIsServed) {
  EXPECT_EQ(fw::PictureHelpers::OpenToFit(fw::FolderItem(fileNaming(GetParam())), 500), nullptr);
  // The helper that went wrong was ended and reaped, not kept for the next file.
  for (int id : fw::PictureHelpers::RunningIds()) EXPECT_TRUE(alive(id)) << id;
  auto picture = fw::PictureHelpers::OpenToFit(fw::FolderItem(fileNaming("fine")), 500);
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->Width(), 2);
  EXPECT_EQ(picture->Height(), 2);
  const auto colour = picture->Surface().Pixel(1, 1);
  EXPECT_EQ(colour.Red, 0xF0);
  EXPECT_EQ(colour.Green, 0x80);
  EXPECT_EQ(colour.Blue, 0x10);
}

INSTANTIATE_TEST_SUITE_P(Ways, FalseHelperTest,
                         testing::Values("exits", "crashes", "garbage", "short", "oversized", "asksall",
                                         "unknown", "nopicture"),
                         [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
