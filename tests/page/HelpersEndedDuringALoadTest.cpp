#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QString>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "AfterTheNextPicture.h"
#include "MainWindowFixture.h"
#include "framework/core/WorkerPool.h"
#include "framework/gui/Application.h"
#include "framework/gui/Timer.h"
#include "framework/media/PictureHelpers.h"
#include "page/PictureStore.h"
#include "page/Window1.h"
#include "support/FreshProcess.h"
#include "support/NumberedColours.h"

// The program's close ends its picture helpers for good, a load's among them, before its loop
// ends. The load stops in order at the first entry no helper answered for, the store keeping
// the drop's pictures before it, and says nothing: the helpers did not fail, the program
// ended them. Each scenario runs in a process of its own, as no helper starts after the end.

namespace {

namespace fs = std::filesystem;
using testsupport::ColourOf;

constexpr int32_t kPictures = 12;

class HelpersEndedDuringALoadTest : public pagetest::MainWindowFixture {
protected:
  fs::path droppedPictures() const {
    const fs::path dropped = folder / "Camera";
    fs::create_directories(dropped);
    for (int32_t id = 0; id < kPictures; ++id) {
      const fs::path file = dropped / ("P" + std::to_string(100 + id) + ".png");
      EXPECT_TRUE(pagetest::solidPicture(30, 20, ColourOf(id))->Image().save(QString::fromStdString(file.string()),
                                                                               "PNG"));
    }
    return dropped;
  }

  std::set<std::string> storeNames() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(store())) names.insert(entry.path().filename().string());
    return names;
  }
};

TEST_F(HelpersEndedDuringALoadTest, TheLoadKeepsTheDropsPicturesBeforeTheFirstUnansweredEntryAndSaysNothing) {
  testsupport::InAFreshProcess([this] {
    // One picture thread reads three entries ahead of the load: most of the drop is still
    // to be handed to a helper when they end.
    ::setenv(fw::WorkerPool::kWorkersVariable, "1", 1);
    const fs::path dropped = droppedPictures();
    fw::Application application;  // the load's event pump runs only with one
    Window1& window = Window1::instance();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    window.Timer1().Mode(fw::Timer::kModeOff);
    ASSERT_EQ(window.z, 0);
    // As the application ends them before its loop ends, with the load's event pump running.
    pagetest::AfterTheNextPicture(window, [] { fw::PictureHelpers::EndAll(); });

    dropOnWindow(dropped);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);

    EXPECT_EQ(desktop->messages, std::vector<std::string>{});
    EXPECT_FALSE(window.Loading());
    const int32_t kept = window.z;
    EXPECT_GE(kept, 1);
    EXPECT_LT(kept, kPictures) << "the load ran to its end before the helpers ended";
    std::set<std::string> names;
    for (int32_t number = 0; number < kept; ++number) {
      names.insert(PictureStore::FileName(number));
      expectStored(number, ColourOf(number));
    }
    EXPECT_EQ(storeNames(), names);
  });
}

}  // namespace
