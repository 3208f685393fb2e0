#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QRgb>
#include <QString>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "framework/media/PictureHelpers.h"
#include "page/MainWindowFixture.h"
#include "page/Window1.h"
#include "support/Eventually.h"

// The program beside a picture helper that cannot work: none where the program runs it
// from, one that may not be run, or one that ends at once. A drop of pictures says once, in German, that no picture
// can be opened and why, stores none and ends; a drop of files that are no pictures says
// nothing. This test program has a folder of its own, where each test puts what the row
// asks for beside it (the build's helper lies beside the other test programs).
namespace {

namespace fs = std::filesystem;

constexpr int kPictures = 12;
constexpr auto kReadOnly = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                           fs::perms::others_read;

struct Beside {
  const char* name;
  // The helper's text; none lies there for an empty one.
  const char* script;
  // Its mode: root as well needs an x bit to run a file.
  fs::perms mode;
  const char* reason;
};

void PrintTo(const Beside& beside, std::ostream* out) { *out << beside.name; }

class CannotOpenPicturesTest : public pagetest::MainWindowFixture, public testing::WithParamInterface<Beside> {
protected:
  void SetUp() override {
    fs::remove(helper());
    if (*GetParam().script == '\0') return;
    std::ofstream(helper()) << GetParam().script;
    fs::permissions(helper(), GetParam().mode);
  }
  void TearDown() override { fs::remove(helper()); }

  static fs::path helper() { return fw::PictureHelpers::Executable(); }

  fs::path folderOf(const std::string& name, const std::string& suffix, int count) const {
    const fs::path dropped = folder / name;
    fs::create_directories(dropped);
    for (int i = 0; i < count; ++i) {
      const fs::path file = dropped / ("P" + std::to_string(100 + i) + suffix);
      if (suffix == ".png")
        EXPECT_TRUE(pagetest::solidPicture(30, 20, qRgb(200, 40, 40))
                        ->Image()
                        .save(QString::fromStdString(file.string()), "PNG"));
      else
        std::ofstream(file) << "no picture " << i << '\n';
    }
    return dropped;
  }

  bool told() {
    return testsupport::Eventually([&] {
      QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
      return !desktop->messages.empty();
    });
  }
};

TEST_P(CannotOpenPicturesTest, ADropOfPicturesSaysOnceWhyAndStoresNone) {
  Window1& window = Window1::instance();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
  ASSERT_NE(window.ff, nullptr);

  // Files that are no pictures are told without a helper.
  dropOnWindow(folderOf("Texte", ".txt", 3));
  dropOnWindow(folderOf("Bilder", ".png", kPictures));
  ASSERT_TRUE(told()) << "nothing was said";
  const std::string said = "Kann keine Bilder öffnen: Das Hilfsprogramm " + helper().string() + GetParam().reason;
  EXPECT_EQ(desktop->messages, std::vector<std::string>{"Fehler\n\n" + said});
  EXPECT_EQ(window.z, 0);
  EXPECT_FALSE(window.Loading());
}

INSTANTIATE_TEST_SUITE_P(Helpers, CannotOpenPicturesTest,
                         testing::Values(Beside{"Missing", "", fs::perms::none, " fehlt."},
                                         Beside{"OfMode644", "#!/bin/sh\nexit 1\n", kReadOnly,
                                                " lässt sich nicht starten."},
                                         Beside{"EndsAtOnce", "#!/bin/sh\nexit 1\n", fs::perms::owner_all,
                                                " endet gleich nach dem Start."}),
                         [](const testing::TestParamInfo<Beside>& info) { return std::string(info.param.name); });

}  // namespace
