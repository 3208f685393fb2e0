#include "framework/gui/SingleInstance.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocalServer>
#include <filesystem>
#include <fstream>

#include "gui_support/FakeDesktop.h"
#include "support/TemporaryDirectory.h"

namespace {

namespace fs = std::filesystem;

class SingleInstanceTest : public testing::Test {
protected:
  // Runs the event loop until the count reaches one, two seconds at most.
  static void runEventsUntil(const int& count) {
    QElapsedTimer timer;
    timer.start();
    while (count == 0 && timer.elapsed() < 2000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }

  testsupport::TemporaryDirectory folder;
  testsupport::FakeDesktopScope desktop{folder.Path()};
};

TEST_F(SingleInstanceTest, ALaterStartIsRefusedAndItsCallBringsTheRunningOneToTheFront) {
  auto running = fw::SingleInstance::Claim();
  ASSERT_NE(running, nullptr);
  int calls = 0;
  running->FrontRequested = [&calls] { ++calls; };

  EXPECT_EQ(fw::SingleInstance::Claim(), nullptr);
  EXPECT_TRUE(fw::SingleInstance::CallRunning());
  runEventsUntil(calls);
  EXPECT_EQ(calls, 1);
  // The lock lies in the private folder beside the store.
  EXPECT_TRUE(fs::exists(desktop->temporaryFolder / "instance.lock"));
}

TEST_F(SingleInstanceTest, WithoutARunningCopyTheCallReachesNobody) {
  EXPECT_FALSE(fw::SingleInstance::CallRunning());
  { auto ended = fw::SingleInstance::Claim(); }
  EXPECT_FALSE(fw::SingleInstance::CallRunning());
}

TEST_F(SingleInstanceTest, TheLockIsTakenOverOnceItsHolderEnded) {
  { auto ended = fw::SingleInstance::Claim(); }
  auto next = fw::SingleInstance::Claim();
  EXPECT_NE(next, nullptr);
}

// A running copy killed outright leaves its lock file and socket file behind.
TEST_F(SingleInstanceTest, TheLockOfAKilledHolderIsTakenOver) {
  const fs::path lock = desktop->temporaryFolder / "instance.lock";
  std::ofstream(desktop->temporaryFolder / "instance.socket") << "left behind";
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t holder = ::fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    const int descriptor = ::open(lock.c_str(), O_RDWR | O_CREAT, 0600);
    const bool locked = descriptor >= 0 && ::flock(descriptor, LOCK_EX) == 0;
    const char answer = locked ? '1' : '0';
    if (::write(ready[1], &answer, 1) != 1) ::_exit(1);
    for (;;) ::pause();
  }
  char answer = 0;
  ASSERT_EQ(::read(ready[0], &answer, 1), 1);
  ::close(ready[0]);
  ::close(ready[1]);
  ASSERT_EQ(answer, '1');
  EXPECT_EQ(fw::SingleInstance::Claim(), nullptr);

  ::kill(holder, SIGKILL);
  ::waitpid(holder, nullptr, 0);

  auto next = fw::SingleInstance::Claim();
  ASSERT_NE(next, nullptr);
  int calls = 0;
  next->FrontRequested = [&calls] { ++calls; };
  EXPECT_TRUE(fw::SingleInstance::CallRunning());
  runEventsUntil(calls);
  EXPECT_EQ(calls, 1);
}

}  // namespace
