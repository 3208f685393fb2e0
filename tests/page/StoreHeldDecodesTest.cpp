#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "StoreFolderFixture.h"
#include "framework/core/FolderItem.h"
#include "page/PictureStore.h"
#include "support/FileContents.h"
#include "support/NumberedColours.h"

// Decodes of store files the store could not write back, held in memory: only for the
// store's own entries, and only while that store is in use.

namespace {

namespace fs = std::filesystem;
using fw::FolderItem;
using pagetest::StoreFolderTest;
using pagetest::solidPicture;
using testsupport::ColourOf;
using testsupport::NamesIn;

TEST_F(StoreFolderTest, ADecodeHeldInMemoryEndsWithItsStore) {
  makeUserPictures();
  auto store = PictureStore::Open();
  ASSERT_NE(store, nullptr);
  fs::create_symlink(userFolder() / "Bild0", tempo() / "Bild0");
  const auto read = FolderItem(tempo() / "Bild0").Stamp();
  ASSERT_TRUE(read.has_value());
  EXPECT_FALSE(PictureStore::KeepDecoded(store.get(), {store, "Bild0", tempo() / "Bild0", *read, solidPicture(6, 4, ColourOf(1))}));
  expectLoads(store.get(), 0, 1, 6, 4);

  // "New" discards the store: the one made anew in its place reads its files afresh, also a
  // link to the very picture that was read.
  PictureStore::Discard(store.get());
  auto fresh = PictureStore::MakeAnew(*store);
  ASSERT_NE(fresh, nullptr);
  fs::create_symlink(userFolder() / "Bild0", tempo() / "Bild0");
  ASSERT_EQ(FolderItem(tempo() / "Bild0").Stamp(), read);
  EXPECT_EQ(PictureStore::Load(fresh.get(), 0), nullptr);
  EXPECT_EQ(testsupport::BytesOf(userFolder() / "Bild0"), testsupport::BytesOf(tempo() / "Bild0"));
}

TEST_F(StoreFolderTest, OnlyTheStoresOwnFilesHaveDecodesHeld) {
  makeUserPictures();
  auto store = PictureStore::Open();
  ASSERT_NE(store, nullptr);
  // Every entry a link to one picture, so each reads as the others do: a decode held under
  // a number would be answered for that number's own entry.
  for (const char* name : {"Bild7", "Bild244", "Bild245", "Bild007", "holiday"})
    fs::create_symlink(userFolder() / "Bild0", tempo() / name);
  const auto read = FolderItem(userFolder() / "Bild0").Stamp();
  ASSERT_TRUE(read.has_value());

  // Beyond the pictures a page holds, and not named as a store file: refused.
  for (const char* name : {"Bild245", "Bild007", "holiday"})
    EXPECT_FALSE(PictureStore::KeepDecoded(store.get(), {store, name, tempo() / name, *read, solidPicture(6, 4, ColourOf(1))}))
        << name;
  EXPECT_EQ(PictureStore::Load(store.get(), 245), nullptr) << "Bild245";
  EXPECT_EQ(PictureStore::Load(store.get(), 7), nullptr) << "Bild007 is not Bild7";

  // The store's own last picture: held, as the link is never written through.
  EXPECT_FALSE(PictureStore::KeepDecoded(store.get(), {store, "Bild244", tempo() / "Bild244", *read, solidPicture(6, 4, ColourOf(4))}));
  expectLoads(store.get(), 244, 4, 6, 4);
  EXPECT_EQ(PictureStore::Load(store.get(), 7), nullptr);
}

}  // namespace
