/*
 * Checks the program-wide background-task hook. YieldToBackgroundTasks calls the hook that
 * SetBackgroundTaskHook last installed, once per call. After the hook is cleared with nullptr, it
 * calls nothing. TearDown clears the hook so that no lambda capturing a finished test's locals
 * stays installed.
 */
#include "framework/core/BackgroundTasks.h"

#include <gtest/gtest.h>

namespace {

// The hook is program-wide; every test leaves it empty.
class BackgroundTasksTest : public testing::Test {
protected:
  void TearDown() override { fw::SetBackgroundTaskHook(nullptr); }
};

TEST_F(BackgroundTasksTest, YieldRunsTheInstalledHookOncePerCall) {
  int calls = 0;
  fw::SetBackgroundTaskHook([&] { ++calls; });
  fw::YieldToBackgroundTasks();
  fw::YieldToBackgroundTasks();
  EXPECT_EQ(calls, 2);
}

TEST_F(BackgroundTasksTest, ANewHookReplacesTheOldOne) {
  int first = 0;
  int second = 0;
  fw::SetBackgroundTaskHook([&] { ++first; });
  fw::SetBackgroundTaskHook([&] { ++second; });
  fw::YieldToBackgroundTasks();
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
}

TEST_F(BackgroundTasksTest, RemovingTheHookStopsTheCalls) {
  int calls = 0;
  fw::SetBackgroundTaskHook([&] { ++calls; });
  // Passing nullptr removes the hook, so the later yield finds nothing to call.
  fw::SetBackgroundTaskHook(nullptr);
  fw::YieldToBackgroundTasks();
  EXPECT_EQ(calls, 0);
}

}  // namespace
