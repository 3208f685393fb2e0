#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QImage>
#include <QString>
#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "MainWindowFixture.h"
#include "framework/gui/Timer.h"
#include "framework/media/Color.h"
#include "page/PictureStore.h"
#include "page/Window1.h"
#include "support/Eventually.h"

// A store file put there from outside is drawn once a helper decoded it, also where the
// decode cannot be written back and is held in memory.

namespace {

namespace fs = std::filesystem;
using fw::Color;

const Color kStored = Color::RGB(30, 160, 60);
const Color kLinked = Color::RGB(200, 40, 120);

bool near(Color actual, Color expected) {
  return std::abs(actual.Red - expected.Red) <= 2 && std::abs(actual.Green - expected.Green) <= 2 &&
         std::abs(actual.Blue - expected.Blue) <= 2;
}

using StoreDecodedDrawingTest = pagetest::MainWindowFixture;

TEST_F(StoreDecodedDrawingTest, ALinkedPictureHeldInMemoryIsDrawnWhenItsDecodeArrives) {
  Window1& window = Window1::instance();
  // Only the decode's arrival may draw the page again.
  window.Timer1().Mode(fw::Timer::kModeOff);
  storePicture(0, pagetest::solidPicture(60, 40, kStored));
  const fs::path userFile = folder / "holiday.png";
  ASSERT_TRUE(pagetest::solidPicture(60, 40, kLinked)->Image().save(QString::fromStdString(userFile.string()), "PNG"));
  fs::create_symlink(userFile, storeFile(1));
  window.z = 2;
  window.rechnen();
  window.zeigen();
  const auto middleOfTheSecond = [&window] {
    return window.blattB->Surface().Pixel(window.x[2] + window.w[2] / 2, window.y[2] + window.h[2] / 2);
  };
  ASSERT_FALSE(near(middleOfTheSecond(), kLinked)) << "the render waits for no helper";

  // The decode is held once the window took it, within the event that draws the page.
  ASSERT_TRUE(testsupport::Eventually(
      [&window] {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
        return PictureStore::Load(window.ff.get(), 1) != nullptr;
      },
      std::chrono::seconds(30)))
      << "no decode arrived";
  ASSERT_TRUE(fs::is_symlink(storeFile(1))) << "a link is never written through";

  EXPECT_TRUE(near(middleOfTheSecond(), kLinked));
}

}  // namespace
