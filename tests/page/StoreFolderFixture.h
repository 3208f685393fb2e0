#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <QString>
#include <cstdint>
#include <filesystem>

#include "MainWindowFixture.h"
#include "framework/core/FolderItem.h"
#include "framework/core/PrivateFolder.h"
#include "gui_support/FakeDesktop.h"
#include "page/PictureStore.h"
#include "support/NumberedColours.h"
#include "support/TemporaryDirectory.h"

namespace pagetest {

// The store's own folder "Tempo" in a temporary folder of the test's, with no window: for
// the tests of where the store may lie, what it takes on every file system, what a killed
// run leaves and what it holds in memory.
class StoreFolderTest : public testing::Test {
protected:
  std::filesystem::path tempo() const { return desktop->temporaryFolder / "Tempo"; }
  std::filesystem::path userFolder() const { return root / "Pictures"; }

  // The user's own pictures: a PNG and a JPEG named as store files are.
  void makeUserPictures() const {
    std::filesystem::create_directories(userFolder());
    const QString png = QString::fromStdString((userFolder() / "Bild0").string());
    const QString jpeg = QString::fromStdString((userFolder() / "Bild1").string());
    ASSERT_TRUE(solidPicture(6, 4, testsupport::ColourOf(1))->Image().save(png, "PNG"));
    ASSERT_TRUE(solidPicture(6, 4, testsupport::ColourOf(2))->Image().save(jpeg, "JPEG"));
  }

  static void expectLoads(const fw::PrivateFolder* store, int32_t number, int id, int32_t width, int32_t height) {
    SCOPED_TRACE(PictureStore::FileName(number));
    auto loaded = PictureStore::Load(store, number);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->Width(), width);
    EXPECT_EQ(loaded->Height(), height);
    EXPECT_EQ(testsupport::MiddleOf(*loaded), testsupport::ColourOf(id));
  }

  testsupport::TemporaryDirectory root;
  testsupport::FakeDesktopScope desktop{root.Path()};
};

}  // namespace pagetest
