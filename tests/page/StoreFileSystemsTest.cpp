#include <gtest/gtest.h>

#include <QImage>
#include <QString>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "StoreFolderFixture.h"
#include "framework/core/FolderItem.h"
#include "page/PictureStore.h"
#include "support/FileContents.h"
#include "support/FlaggedRenames.h"
#include "support/NumberedColours.h"

// The store on file systems whose rename takes fewer flags than the local one: a drop, a
// turn and a file from outside each come out as on the local one.

namespace {

namespace fs = std::filesystem;
using fw::FolderItem;
using pagetest::StoreFolderTest;
using pagetest::solidPicture;
using testsupport::ColourOf;
using testsupport::NamesIn;

using testsupport::FlaggedRenames;

class StoreOnFileSystems : public StoreFolderTest, public testing::WithParamInterface<FlaggedRenames::FileSystem> {
protected:
  void onTheFileSystem(const std::function<void()>& work) {
    if (!FlaggedRenames::Run(GetParam().answer, work)) GTEST_SKIP() << "this system takes no seccomp filter";
  }
};

TEST_P(StoreOnFileSystems, ADropOfTenPicturesIsStored) {
  auto store = PictureStore::Open();
  ASSERT_NE(store, nullptr);
  std::map<int32_t, bool> saved;
  onTheFileSystem([&] {
    for (int32_t number = 0; number < 10; ++number)
      saved[number] = PictureStore::SaveShrunk(store.get(), solidPicture(600, 400, ColourOf(number)), number);
  });
  for (int32_t number = 0; number < 10; ++number) {
    EXPECT_TRUE(saved[number]) << number;
    expectLoads(store.get(), number, number, 500, 333);
  }
  EXPECT_EQ(PictureStore::CountPictures(store.get()), 10);
  EXPECT_EQ(NamesIn(tempo()).size(), 10u) << "no new file is left";
}

TEST_P(StoreOnFileSystems, ATurnIsSaved) {
  auto store = PictureStore::Open();
  ASSERT_NE(store, nullptr);
  ASSERT_TRUE(PictureStore::Save(store.get(), solidPicture(6, 4, ColourOf(3)), 0));
  bool saved = false;
  onTheFileSystem([&] {
    // As the tool window's turn does: the stored picture read, turned and saved over it.
    auto read = PictureStore::Load(store.get(), 0);
    if (!read) return;
    saved = PictureStore::Save(store.get(), solidPicture(read->Height(), read->Width(), ColourOf(4)), 0);
  });
  EXPECT_TRUE(saved);
  expectLoads(store.get(), 0, 4, 4, 6);
  EXPECT_EQ(NamesIn(tempo()), std::set<std::string>{"Bild0"});
}

TEST_P(StoreOnFileSystems, AFileFromOutsideIsShownOnceDecoded) {
  auto store = PictureStore::Open();
  ASSERT_NE(store, nullptr);
  ASSERT_TRUE(
      solidPicture(6, 4, ColourOf(5))->Image().save(QString::fromStdString((tempo() / "Bild0").string()), "PNG"));
  const auto read = FolderItem(tempo() / "Bild0").Stamp();
  ASSERT_TRUE(read.has_value());
  bool written = !GetParam().exchanges;
  // What a helper hands back for the file.
  onTheFileSystem([&] {
    written = PictureStore::KeepDecoded(store.get(), {store, "Bild0", tempo() / "Bild0", *read, solidPicture(6, 4, ColourOf(5))});
  });
  // Without an exchange the file it would replace cannot be seen, so the decode is kept in
  // memory instead.
  EXPECT_EQ(written, GetParam().exchanges);
  expectLoads(store.get(), 0, 5, 6, 4);
  EXPECT_EQ(NamesIn(tempo()), std::set<std::string>{"Bild0"});
}

INSTANTIATE_TEST_SUITE_P(FileSystems, StoreOnFileSystems, testing::ValuesIn(FlaggedRenames::FileSystems()),
                         [](const testing::TestParamInfo<FlaggedRenames::FileSystem>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
