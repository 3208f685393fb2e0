#include "framework/gui/DisplayLoss.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QString>
#include <QtGlobal>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <ostream>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "framework/core/UniqueDescriptor.h"

// The display's connection breaking ends the program at once, however it is noticed: by
// Qt's word of it (which Qt follows with exit()), or by the connection hanging up while the
// window's thread is busy elsewhere. Ended for good, each way runs in a process of its own
// (a death test started anew).
namespace {

// Bounds a child that did not end, against a hang only.
constexpr unsigned kChildSeconds = 10;

struct ConnectionPair {
  fw::UniqueDescriptor program;
  fw::UniqueDescriptor server;
};

ConnectionPair connectionPair() {
  int ends[2] = {-1, -1};
  EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
  return {fw::UniqueDescriptor(ends[0]), fw::UniqueDescriptor(ends[1])};
}

// A thread that holds a lock for good, as a picture thread may when the display goes, and an
// end of the process that waits for that lock: an exit would hang there.
std::mutex gHeldForGood;

void holdALockThatTheExitWaitsFor() {
  std::promise<void> taken;
  std::thread([&taken] {
    gHeldForGood.lock();
    taken.set_value();
    std::promise<void>().get_future().wait();
  }).detach();
  taken.get_future().wait();
  std::atexit([] { const std::lock_guard held(gHeldForGood); });
}

struct LossCase {
  const char* name;
  void (*lose)(ConnectionPair& connection);
  // Qt's own line, passed on to the handler it had before; none where Qt says nothing.
  const char* qtSaid;
};

void PrintTo(const LossCase& c, std::ostream* out) { *out << c.name; }

// As Qt's X platform says it before its exit.
void qtSaysItBroke(ConnectionPair& /*connection*/) {
  qWarning("The X11 connection broke (error 1). Did the X11 server die?");
}

void qtSaysWhyItBroke(ConnectionPair& /*connection*/) {
  qWarning("The X11 connection broke: I/O error (code 1)");
}

// As a killed X server's end of the connection closes.
void serverGoes(ConnectionPair& connection) { connection.server.Reset(); }

[[noreturn]] void loseTheDisplay(void (*lose)(ConnectionPair&)) {
  ::alarm(kChildSeconds);
  ConnectionPair connection = connectionPair();
  fw::DisplayLoss loss(connection.program.Get());
  holdALockThatTheExitWaitsFor();
  lose(connection);
  for (;;) ::pause();
}

class DisplayLossTest : public testing::TestWithParam<LossCase> {};

constexpr std::string_view kSaid = "bildseite: Die Verbindung zur Anzeige ist abgebrochen.\n";

size_t timesIn(const std::string& text, std::string_view part) {
  size_t times = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++times;
  return times;
}

// What the ended program wrote: the loss said once, in German and headed as every error of
// the program, after Qt's own line where Qt said one.
class SaysTheLoss : public testing::MatcherInterface<const std::string&> {
public:
  explicit SaysTheLoss(const char* qtSaid) : mQtSaid(qtSaid) {}

  bool MatchAndExplain(const std::string& written, testing::MatchResultListener* /*listener*/) const override {
    if (timesIn(written, kSaid) != 1) return false;
    if (mQtSaid == nullptr) return true;
    const size_t qtAt = written.find(mQtSaid);
    return qtAt != std::string::npos && qtAt < written.find(kSaid);
  }
  void DescribeTo(std::ostream* out) const override {
    if (mQtSaid != nullptr) *out << "holds \"" << mQtSaid << "\", then ";
    *out << "holds \"" << kSaid << "\" once";
  }

private:
  const char* mQtSaid;
};

testing::Matcher<const std::string&> saysTheLoss(const char* qtSaid) {
  return testing::MakeMatcher(new SaysTheLoss(qtSaid));
}

TEST_P(DisplayLossTest, EndsTheProgramAtOnceWhateverItsOtherThreadsHoldAndSaysWhy) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(loseTheDisplay(GetParam().lose), testing::ExitedWithCode(fw::DisplayLoss::kExitCode),
              saysTheLoss(GetParam().qtSaid));
}

INSTANTIATE_TEST_SUITE_P(
    Ways, DisplayLossTest,
    testing::Values(LossCase{"QtSaysTheConnectionBroke", &qtSaysItBroke,
                             "The X11 connection broke (error 1). Did the X11 server die?\n"},
                    LossCase{"QtSaysWhyTheConnectionBroke", &qtSaysWhyItBroke,
                             "The X11 connection broke: I/O error (code 1)\n"},
                    LossCase{"TheConnectionHangsUp", &serverGoes, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// The threads of this process, by their ids.
std::set<pid_t> threadsOfThisProcess() {
  std::set<pid_t> threads;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
    threads.insert(static_cast<pid_t>(std::stol(task.path().filename().string())));
  return threads;
}

// The processor time a thread of this process has had: from the scheduler's count in
// nanoseconds where the system keeps one, else from its ticks.
std::chrono::nanoseconds processorTimeOf(pid_t thread) {
  const std::string task = "/proc/self/task/" + std::to_string(thread);
  if (std::ifstream schedulerCount(task + "/schedstat"); schedulerCount) {
    int64_t running = 0;
    if (schedulerCount >> running) return std::chrono::nanoseconds(running);
  }
  std::ifstream stat(task + "/stat");
  std::string line;
  std::getline(stat, line);
  // The name in parentheses may hold spaces; the fields after it do not. utime and stime are
  // the 14th and 15th fields, the 12th and 13th after the name's.
  std::istringstream fields(line.substr(line.rfind(')') + 2));
  std::string skipped;
  for (int field = 0; field < 11; ++field) fields >> skipped;
  int64_t user = 0;
  int64_t system = 0;
  fields >> user >> system;
  const int64_t ticksPerSecond = ::sysconf(_SC_CLK_TCK);
  return std::chrono::nanoseconds((user + system) * 1'000'000'000 / ticksPerSecond);
}

// An X event waiting on the connection is Qt's to read: the watch, which only waits for a
// hang-up, sleeps through it however long it waits. Counted in processor time, which a
// busy machine does not stretch: a watch that woke at every event would spin all along.
TEST(DisplayLossWatchTest, SleepsWhileAnEventWaitsOnTheConnection) {
  constexpr auto kWaiting = std::chrono::milliseconds(300);
  constexpr auto kMostProcessorTime = std::chrono::milliseconds(10);
  ConnectionPair connection = connectionPair();
  const std::set<pid_t> before = threadsOfThisProcess();
  fw::DisplayLoss loss(connection.program.Get());
  std::vector<pid_t> watches;
  std::ranges::set_difference(threadsOfThisProcess(), before, std::back_inserter(watches));
  ASSERT_FALSE(watches.empty()) << "no thread of the watch's";
  const auto spent = [&watches] {
    std::chrono::nanoseconds sum{0};
    for (pid_t watch : watches) sum += processorTimeOf(watch);
    return sum;
  };

  const std::chrono::nanoseconds atStart = spent();
  const char event[32] = {};
  ASSERT_EQ(::write(connection.server.Get(), event, sizeof event), static_cast<ssize_t>(sizeof event));
  // Not a wait for something to happen: the time the event lies unread, counted below in
  // what the watch spent of the processor meanwhile.
  std::this_thread::sleep_for(kWaiting);
  const std::chrono::nanoseconds whileItWaited = spent() - atStart;

  EXPECT_LE(whileItWaited, kMostProcessorTime);
  // The event is still there for Qt.
  char read[sizeof event];
  EXPECT_EQ(::recv(connection.program.Get(), read, sizeof read, MSG_DONTWAIT), static_cast<ssize_t>(sizeof event));
  std::printf("[ figures  ] the watch spent %.3f ms of processor time while an event waited %lld ms\n",
              std::chrono::duration<double, std::milli>(whileItWaited).count(),
              static_cast<long long>(kWaiting.count()));
}

std::vector<std::pair<QtMsgType, QString>> gHeard;

void record(QtMsgType type, const QMessageLogContext& /*context*/, const QString& message) {
  gHeard.emplace_back(type, message);
}

TEST(DisplayLossWatchTest, PassesEveryOtherWordOfQtOnAndGivesItsHandlerBack) {
  const QtMessageHandler before = qInstallMessageHandler(record);
  gHeard.clear();
  ConnectionPair connection = connectionPair();
  {
    fw::DisplayLoss loss(connection.program.Get());
    qWarning("The X11 server is slow");
    qDebug("The X11 connection broke (error 1)");
  }
  const QtMessageHandler after = qInstallMessageHandler(before);
  EXPECT_EQ(after, &record);
  const std::vector<std::pair<QtMsgType, QString>> expected = {
      {QtWarningMsg, QStringLiteral("The X11 server is slow")},
      {QtDebugMsg, QStringLiteral("The X11 connection broke (error 1)")}};
  EXPECT_EQ(gHeard, expected);
  // Its watch is over: its end of the connection stays its owner's.
  EXPECT_NE(::fcntl(connection.program.Get(), F_GETFD), -1);
}

std::atomic<int64_t> gCounted{0};

void count(QtMsgType /*type*/, const QMessageLogContext& /*context*/, const QString& /*message*/) { ++gCounted; }

// Qt may hand a word to the watch's handler from any thread, also in the moment the watch
// takes the place of the handler before it, or gives it back: each word still reaches that
// handler.
TEST(DisplayLossWatchTest, PassesOnEveryWordOfAnotherThreadWhileItBeginsAndEnds) {
  constexpr int kWatches = 200;
  const QtMessageHandler before = qInstallMessageHandler(count);
  gCounted = 0;
  ConnectionPair connection = connectionPair();
  std::atomic<bool> done{false};
  std::atomic<int64_t> said{0};
  std::thread other([&] {
    while (!done.load()) {
      qDebug("a word from another thread");
      ++said;
    }
  });
  while (said.load() == 0) std::this_thread::yield();
  for (int watch = 0; watch < kWatches; ++watch) fw::DisplayLoss loss(connection.program.Get());
  done = true;
  other.join();
  EXPECT_EQ(qInstallMessageHandler(before), &count);
  EXPECT_EQ(gCounted.load(), said.load());
}

}  // namespace
