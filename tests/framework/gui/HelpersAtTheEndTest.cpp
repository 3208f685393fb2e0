#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "framework/gui/Application.h"
#include "framework/gui/DesktopServices.h"
#include "framework/gui/Window.h"
#include "framework/media/PictureHelperService.h"
#include "framework/core/PrivateFolder.h"
#include "framework/media/PictureHelpers.h"
#include "framework/media/TrickPictures.h"
#include "support/Eventually.h"
#include "support/ProcStatus.h"
#include "support/TemporaryDirectory.h"

// Each way the program can end ends every picture helper first, so that nothing still
// waiting for one (a load's files, a store file decoded apart) holds the end: a helper at
// work on a file that takes it longer than its processor time for a file is ended long
// before that time. The program's helpers are ended for good once, so each way runs in a
// process of its own (a death test started anew, which the way ends with its verdict).
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int32_t kSide = 500;
// A PNG whose image data goes on for 8 GB of zeros: a helper works on it until a limit ends it.
constexpr int64_t kEndlessImageBytes = int64_t{8} << 30;
// What a helper has used when it is surely at the file: more than its start takes.
constexpr double kAtWorkSeconds = 0.5;
// Bounds against a hang only: the helper's processor time for a file, many times over.
constexpr auto kHelperAtWork = 60s;
constexpr auto kHelperGone = std::chrono::seconds(4 * fw::PictureHelperService::kProcessorSeconds);
constexpr double kFileSeconds = static_cast<double>(fw::PictureHelperService::kProcessorSeconds);

// The helper's processor seconds, and whether it still runs (a zombie has ended); none
// once it is reaped.
struct HelperState {
  double seconds = 0;
  bool running = false;
};

std::optional<HelperState> stateOf(int helper) {
  static const double ticksPerSecond = static_cast<double>(::sysconf(_SC_CLK_TCK));
  const auto stat = testsupport::StatOf(helper);
  if (!stat) return std::nullopt;
  return HelperState{static_cast<double>(stat->ticks) / ticksPerSecond, stat->state != 'Z' && stat->state != 'X'};
}

// A store file in another format than the store's, which takes a helper long: handed to a
// helper, and that helper's id once it is at the file; 0 when none got there in time. The
// file is gone again then: the helper holds it open.
int aHelperAtASlowStoreFile() {
  int helper = 0;
  {
    testsupport::TemporaryDirectory folder;
    const auto store = fw::PrivateFolder::Open(folder / "Tempo");
    std::ofstream(folder / "Tempo" / "Bild0", std::ios::binary)
        << trickpictures::PNGWithEndlessImageData(kEndlessImageBytes);
    fw::PictureHelpers::OpenStored(*store, "Bild0", kSide);
    testsupport::Eventually(
        [&helper] {
          const std::vector<int> running = fw::PictureHelpers::RunningIds();
          if (running.size() != 1) return false;
          const auto state = stateOf(running.front());
          if (!state || !state->running || state->seconds < kAtWorkSeconds) return false;
          helper = running.front();
          return true;
        },
        kHelperAtWork);
  }
  if (helper == 0) std::fprintf(stderr, "no helper went to work on the store file\n");
  return helper;
}

// Ends this process with whether the helper ended well before its processor time for a
// file ran out: 0 when it did.
[[noreturn]] void endWithVerdictOn(int helper) {
  double lastSeen = 0;
  testsupport::Eventually(
      [&lastSeen, helper] {
        const auto state = stateOf(helper);
        if (state) lastSeen = state->seconds;
        return !state || !state->running;
      },
      kHelperGone);
  std::fprintf(stderr, "[helper ended at %.2f s of processor time]\n", lastSeen);
  std::fflush(stderr);
  // At once, without tearing Qt down: the test program's end does that, in the parent.
  std::_Exit(lastSeen < kFileSeconds / 2 ? 0 : 1);
}

// What the helpers reaped so far used of the processor, in seconds.
double reapedHelpersSeconds() {
  rusage usage{};
  ::getrusage(RUSAGE_CHILDREN, &usage);
  const auto seconds = [](const timeval& time) {
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void queue(std::function<void()> work) {
  QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(work), Qt::QueuedConnection);
}

class ShownWindow : public fw::Window {};

// The ways, each run in its process of its own.
void quitThroughTheDesktop() {
  const int helper = aHelperAtASlowStoreFile();
  if (helper == 0) std::_Exit(2);
  fw::DesktopServices().Quit(0);
  endWithVerdictOn(helper);
}

// Looked at before the loop ends, as a handler's wait for its pictures keeps it going.
void closeTheLastWindow() {
  const int helper = aHelperAtASlowStoreFile();
  if (helper == 0) std::_Exit(2);
  fw::Application application;
  application.AutoQuit(true);
  queue([helper] {
    fw::Window::Implicit<ShownWindow>().Close();
    endWithVerdictOn(helper);
  });
  application.Run();
  std::_Exit(3);
}

void endTheLoopOtherwise() {
  const int helper = aHelperAtASlowStoreFile();
  if (helper == 0) std::_Exit(2);
  fw::Application application;
  queue([] { QCoreApplication::exit(0); });
  application.Run();
  endWithVerdictOn(helper);
}

// Returns from main without a loop's end (an exception before it, a program of the tests):
// the static helpers' end is the last word. A handler registered before they were made runs
// after them, when their helpers are reaped.
void endTheProcess() {
  std::atexit([] {
    const double seconds = reapedHelpersSeconds();
    std::fprintf(stderr, "[helpers used %.2f s of processor time]\n", seconds);
    std::fflush(stderr);
    std::_Exit(seconds < kFileSeconds / 2 ? 0 : 1);
  });
  if (aHelperAtASlowStoreFile() == 0) std::_Exit(2);
  std::exit(0);
}

struct EndCase {
  const char* name;
  void (*end)();
};

void PrintTo(const EndCase& c, std::ostream* out) { *out << c.name; }

class HelpersAtTheEndTest : public testing::TestWithParam<EndCase> {};

TEST_P(HelpersAtTheEndTest, EndsTheHelperAtWorkLongBeforeItsTimeForTheFile) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(GetParam().end(), testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(Ways, HelpersAtTheEndTest,
                         testing::Values(EndCase{"QuitThroughTheDesktop", &quitThroughTheDesktop},
                                         EndCase{"LastWindowClosedWithAutoQuit", &closeTheLastWindow},
                                         EndCase{"LoopEndedOtherwise", &endTheLoopOtherwise},
                                         EndCase{"ProcessEnds", &endTheProcess}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
