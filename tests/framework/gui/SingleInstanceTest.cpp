#include "framework/gui/SingleInstance.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocalServer>
#include <filesystem>
#include <fstream>

#include "gui_support/FakeDesktop.h"
#include "support/LockHolder.h"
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

  // A new start claims the running copy's place, and a call reaches it.
  static void expectTakenOver() {
    auto next = fw::SingleInstance::Claim();
    ASSERT_NE(next, nullptr);
    int calls = 0;
    next->FrontRequested = [&calls] { ++calls; };
    EXPECT_TRUE(fw::SingleInstance::CallRunning());
    runEventsUntil(calls);
    EXPECT_EQ(calls, 1);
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

// An end that runs no destructor (the display gone) lets go of the running copy first: a
// new start takes its place at once, though the process is still there.
TEST_F(SingleInstanceTest, ARunningCopyLetGoOfIsTakenOverAtOnce) {
  auto running = fw::SingleInstance::Claim();
  ASSERT_NE(running, nullptr);
  ASSERT_EQ(fw::SingleInstance::Claim(), nullptr);

  fw::SingleInstance::LetGo();

  EXPECT_FALSE(fs::exists(desktop->temporaryFolder / "instance.socket"));
  expectTakenOver();
}

// A running copy killed outright leaves its lock file and socket file behind.
TEST_F(SingleInstanceTest, TheLockOfAKilledHolderIsTakenOver) {
  std::ofstream(desktop->temporaryFolder / "instance.socket") << "left behind";
  testsupport::LockHolder holder(desktop->temporaryFolder, testsupport::LockHolder::Socket::kNone);
  ASSERT_TRUE(holder.Holding());
  EXPECT_EQ(fw::SingleInstance::Claim(), nullptr);

  holder.Kill();

  expectTakenOver();
}

// A copy whose socket's name is taken (here by a folder) runs on without one: a later start
// learns where and why, and does not take it for one that does not answer. The next copy
// that listens leaves nothing of that behind.
TEST_F(SingleInstanceTest, ALaterStartLearnsWhyTheRunningCopyCannotListen) {
  const fs::path socket = desktop->temporaryFolder / "instance.socket";
  fs::create_directories(socket / "taken");
  {
    auto running = fw::SingleInstance::Claim();
    ASSERT_NE(running, nullptr);
    EXPECT_EQ(fw::SingleInstance::Claim(), nullptr);
    const std::string why = fw::SingleInstance::RunningCannotListen();
    EXPECT_EQ(why.rfind(socket.string() + ": ", 0), 0u) << why;
    EXPECT_GT(why.size(), socket.string().size() + 2) << "no reason given";
  }
  fs::remove_all(socket);
  auto running = fw::SingleInstance::Claim();
  ASSERT_NE(running, nullptr);
  EXPECT_EQ(fw::SingleInstance::RunningCannotListen(), "");
  EXPECT_TRUE(fw::SingleInstance::CallRunning());
}

}  // namespace
