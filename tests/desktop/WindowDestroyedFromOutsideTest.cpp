#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "desktop/DragSource.h"
#include "desktop/StartedProgram.h"
#include "desktop/XActions.h"
#include "framework/media/PictureHelperService.h"
#include "framework/media/TrickPictures.h"
#include "support/ProcStatus.h"
#include "support/TemporaryDirectory.h"

// Another program destroys the main window (xdotool windowclose, that is XDestroyWindow)
// while picture helpers work on a dropped folder of slow files: the program ends as the
// window manager's close (Alt+F4) ends it. Every helper is ended at once, not when its
// processor time for its file runs out; the program leaves none behind; the store stays.
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using xactions::WaitUntil;

// As many slow files as the program runs helpers: PNGs whose image data goes on for 8 GB of
// zeros, which a helper works on until a limit ends it.
constexpr int kSlowFiles = 8;
constexpr int64_t kEndlessImageBytes = int64_t{8} << 30;
constexpr int kStoredPictures = 3;
constexpr const char* kHelperName = "bildseite-picture-helper";
// What a helper may use of the processor to start; one past it is at work on a file.
constexpr double kStartingSeconds = 1.0;
// Bounds against a hang only, generous for a loaded machine; the test prints what it measured.
constexpr auto kHelperAtWork = 30s;
constexpr auto kEnded = 10s;
constexpr auto kHelpersGone = 10s;

// The program's picture helpers now (its children running the helper executable, zombies
// left out) with the processor seconds each has used.
std::map<int, double> helpersOf(int program) {
  static const double ticksPerSecond = static_cast<double>(::sysconf(_SC_CLK_TCK));
  std::map<int, double> helpers;
  for (int id : testsupport::ProcessIds()) {
    if (fs::path(testsupport::CommandOf(id)).filename() != kHelperName) continue;
    const auto process = testsupport::StatOf(id);
    if (!process || process->parent != program || process->state == 'Z') continue;
    helpers[id] = static_cast<double>(process->ticks) / ticksPerSecond;
  }
  return helpers;
}

fs::path storeIn(const fs::path& runtime) {
  return runtime / ("bildseite-" + std::to_string(::geteuid())) / "Tempo";
}

TEST(WindowDestroyedFromOutsideTest, EndsTheProgramAsTheWindowManagersCloseDoesHelpersFirstStoreKept) {
  ASSERT_NO_FATAL_FAILURE(xactions::ExpectOnAScreenWithItsFile());
  testsupport::TemporaryDirectory files;
  const fs::path folder = files / "Langsam";
  fs::create_directory(folder);
  const std::string slow = trickpictures::PNGWithEndlessImageData(kEndlessImageBytes);
  for (int i = 1; i <= kSlowFiles; ++i)
    std::ofstream(folder / ("Langsam" + std::to_string(i) + ".png"), std::ios::binary) << slow;
  DragSource source;
  source.setWindowTitle(QStringLiteral("Quelle"));
  source.setGeometry(100, 650, 160, 160);
  source.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&source));

  StartedProgram program([](const fs::path& runtime) {
    const fs::path store = storeIn(runtime);
    fs::create_directories(store);
    fs::permissions(store.parent_path(), fs::perms::owner_all, fs::perm_options::replace);
    QImage picture(150, 100, QImage::Format_RGB32);
    picture.fill(QColor(200, 40, 40));
    for (int i = 0; i < kStoredPictures; ++i)
      picture.save(QString::fromStdString((store / ("Bild" + std::to_string(i))).string()), "PPM");
  });
  ASSERT_TRUE(program.Started());
  const std::optional<QRect> main = program.AwaitWindow("bildseite");
  ASSERT_TRUE(main.has_value()) << program.Output();
  const std::vector<std::string> windows = program.VisibleWindows("bildseite");
  ASSERT_EQ(windows.size(), 1u);
  const int programId = program.Id();
  source.Drag(folder, main->topLeft() + QPoint(210, 371));
  std::map<int, double> lastSeen;
  ASSERT_TRUE(WaitUntil(
      [&] {
        lastSeen = helpersOf(programId);
        return std::any_of(lastSeen.begin(), lastSeen.end(),
                           [](const auto& helper) { return helper.second >= kStartingSeconds; });
      },
      kHelperAtWork))
      << "no picture helper worked on the files";

  const auto destroyed = Clock::now();
  xactions::Xdotool({"windowclose", windows.front()});
  // What each helper had used when it was last seen: its processor time, not the wall's,
  // says whether it was ended or ran out its time, however busy the machine.
  ASSERT_TRUE(WaitUntil(
      [&] {
        for (const auto& [id, seconds] : helpersOf(programId)) lastSeen[id] = seconds;
        return !program.Running();
      },
      kEnded, 5ms))
      << "the program runs on without its window";
  const double gone = std::chrono::duration<double, std::milli>(Clock::now() - destroyed).count();
  double most = 0;
  for (const auto& [id, seconds] : lastSeen) {
    most = std::max(most, seconds);
    EXPECT_LT(seconds, static_cast<double>(fw::PictureHelperService::kProcessorSeconds))
        << "helper " << id << " ran out its time for a file instead of being ended";
  }
  EXPECT_TRUE(WaitUntil(
      [&] {
        return std::all_of(lastSeen.begin(), lastSeen.end(), [](const auto& seen) { return ::kill(seen.first, 0) != 0; });
      },
      kHelpersGone))
      << "a helper outlived the program";
  // Ended as the window manager's close ends it, not as the close light does: the store stays.
  for (int i = 0; i < kStoredPictures; ++i)
    EXPECT_TRUE(fs::exists(storeIn(program.Home() / "run") / ("Bild" + std::to_string(i)))) << "Bild" << i;
  std::printf("[ figures  ] window destroyed to program gone: %.0f ms; %zu helpers, the busiest ended at %.2f s of "
              "processor time\n",
              gone, lastSeen.size(), most);
}

}  // namespace
