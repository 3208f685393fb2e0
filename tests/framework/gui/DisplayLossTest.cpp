#include "framework/gui/DisplayLoss.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QString>
#include <QtGlobal>
#include <cstdlib>
#include <future>
#include <mutex>
#include <string>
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

TEST_P(DisplayLossTest, EndsTheProgramAtOnceWhateverItsOtherThreadsHold) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(loseTheDisplay(GetParam().lose), testing::ExitedWithCode(fw::DisplayLoss::kExitCode), "");
}

INSTANTIATE_TEST_SUITE_P(Ways, DisplayLossTest,
                         testing::Values(LossCase{"QtSaysTheConnectionBroke", &qtSaysItBroke},
                                         LossCase{"QtSaysWhyTheConnectionBroke", &qtSaysWhyItBroke},
                                         LossCase{"TheConnectionHangsUp", &serverGoes}),
                         [](const auto& info) { return std::string(info.param.name); });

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

}  // namespace
