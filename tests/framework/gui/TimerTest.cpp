#include "framework/gui/Timer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "framework/gui/Window.h"

namespace {

using fw::Timer;

// Runs passes of the event loop until the condition holds, at most a fixed number of them:
// a zero-period timer is due at the first pass, so the bound is never what ends a pass that
// works.
bool spinUntil(const std::function<bool()>& condition) {
  for (int pass = 0; pass < 200; ++pass) {
    if (condition()) return true;
    QCoreApplication::processEvents();
  }
  return condition();
}

void spin(int passes) {
  for (int pass = 0; pass < passes; ++pass) QCoreApplication::processEvents();
}

class TimerTest : public testing::Test {
protected:
  Timer& counted() {
    mTimer.Action = [this](Timer&) { ++mActions; };
    return mTimer;
  }

  fw::Window mWindow;
  Timer mTimer{mWindow, "Timer1"};
  int mActions = 0;
};

struct FireCase {
  std::string name;
  int32_t mode;
  bool firstAnswer;
  int32_t modeAfterFirst;
  bool secondAnswer;
  int actionsAfterBoth;
};

void PrintTo(const FireCase& c, std::ostream* out) { *out << c.name; }

class TimerFireNow : public TimerTest, public testing::WithParamInterface<FireCase> {};

TEST_P(TimerFireNow, DoesWhatTheLoopDoesWhenDue) {
  const FireCase& c = GetParam();
  Timer& timer = counted();
  timer.Mode(c.mode);
  EXPECT_EQ(timer.FireNow(), c.firstAnswer);
  EXPECT_EQ(timer.Mode(), c.modeAfterFirst);
  EXPECT_EQ(timer.Running(), c.modeAfterFirst != Timer::kModeOff);
  EXPECT_EQ(timer.FireNow(), c.secondAnswer);
  EXPECT_EQ(mActions, c.actionsAfterBoth);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, TimerFireNow,
    testing::Values(FireCase{"Off", Timer::kModeOff, false, Timer::kModeOff, false, 0},
                    FireCase{"Single", Timer::kModeSingle, true, Timer::kModeOff, false, 1},
                    FireCase{"Multiple", Timer::kModeMultiple, true, Timer::kModeMultiple, true, 2},
                    FireCase{"Unknown", 7, false, Timer::kModeOff, false, 0}),
    [](const auto& info) { return info.param.name; });

TEST_F(TimerTest, SingleShotIsOffWhileItsActionRuns) {
  int32_t modeSeen = -1;
  bool runningSeen = true;
  mTimer.Action = [&](Timer& timer) {
    modeSeen = timer.Mode();
    runningSeen = timer.Running();
  };
  mTimer.Mode(Timer::kModeSingle);
  ASSERT_TRUE(mTimer.FireNow());
  EXPECT_EQ(modeSeen, Timer::kModeOff);
  EXPECT_FALSE(runningSeen);
}

TEST_F(TimerTest, ActionThatSetsSingleShotAgainRearmsIt) {
  mTimer.Action = [this](Timer& timer) {
    if (++mActions == 1) timer.Mode(Timer::kModeSingle);
  };
  mTimer.Mode(Timer::kModeSingle);
  ASSERT_TRUE(mTimer.FireNow());
  EXPECT_EQ(mTimer.Mode(), Timer::kModeSingle);
  EXPECT_TRUE(mTimer.FireNow());
  EXPECT_FALSE(mTimer.FireNow());
  EXPECT_EQ(mActions, 2);
}

TEST_F(TimerTest, OffStopsAndPeriodOrResetStartNothing) {
  Timer& timer = counted();
  timer.Mode(Timer::kModeMultiple);
  timer.Mode(Timer::kModeOff);
  timer.Period(0);
  timer.Reset();
  EXPECT_FALSE(timer.Running());
  EXPECT_EQ(timer.Period(), 0);
  spin(20);
  EXPECT_EQ(mActions, 0);
}

TEST_F(TimerTest, EmptyActionStillTurnsSingleShotOff) {
  mTimer.Mode(Timer::kModeSingle);
  EXPECT_TRUE(mTimer.FireNow());
  EXPECT_FALSE(mTimer.Running());
}

TEST_F(TimerTest, NegativePeriodCountsAsNone) {
  mTimer.Period(-5);
  EXPECT_EQ(mTimer.Period(), 0);
}

TEST_F(TimerTest, EventLoopFiresSingleShotOnce) {
  Timer& timer = counted();
  timer.Period(0);
  timer.Mode(Timer::kModeSingle);
  EXPECT_EQ(mActions, 0);
  EXPECT_TRUE(spinUntil([&] { return mActions > 0; }));
  spin(20);
  EXPECT_EQ(mActions, 1);
  EXPECT_EQ(timer.Mode(), Timer::kModeOff);
}

TEST_F(TimerTest, EventLoopFiresMultipleUntilOff) {
  Timer& timer = counted();
  timer.Period(0);
  timer.Mode(Timer::kModeMultiple);
  EXPECT_TRUE(spinUntil([&] { return mActions >= 3; }));
  timer.Mode(Timer::kModeOff);
  const int fired = mActions;
  spin(20);
  EXPECT_EQ(mActions, fired);
}

TEST_F(TimerTest, NewPeriodStartsRunningTimerAfresh) {
  // An hour-long wait that the new period replaces: only a restart lets it fire now.
  Timer& timer = counted();
  timer.Period(3600 * 1000);
  timer.Mode(Timer::kModeSingle);
  spin(5);
  EXPECT_EQ(mActions, 0);
  timer.Period(0);
  EXPECT_TRUE(spinUntil([&] { return mActions == 1; }));
}

// A closed window waits for its release after the current event; its timers stay silent
// meanwhile, on the loop and through FireNow alike.
TEST_F(TimerTest, ATimerOfAClosedWindowNoLongerFires) {
  Timer& timer = counted();
  timer.Period(0);
  timer.Mode(Timer::kModeMultiple);
  mWindow.Close();
  spin(20);
  EXPECT_FALSE(timer.FireNow());
  EXPECT_EQ(mActions, 0);
}

// A timer owned by the test, so that its own action can delete it.
class TimerDeletedByItsAction : public testing::TestWithParam<bool> {};

TEST_P(TimerDeletedByItsAction, DoesNotTouchItselfAfterwards) {
  const bool onTheLoop = GetParam();
  fw::Window window;
  auto timer = std::make_unique<Timer>(window, "Timer3");
  int actions = 0;
  // The handler goes on using what it captured after the timer (which holds the handler) is
  // gone: that must still be alive.
  timer->Action = [&](Timer&) {
    timer.reset();
    ++actions;
  };
  timer->Period(0);
  timer->Mode(Timer::kModeMultiple);
  if (onTheLoop)
    EXPECT_TRUE(spinUntil([&] { return actions > 0; }));
  else
    EXPECT_TRUE(timer->FireNow());
  spin(5);
  EXPECT_EQ(actions, 1);
  EXPECT_EQ(timer, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Firings, TimerDeletedByItsAction, testing::Values(false, true),
                         [](const auto& info) { return info.param ? "OnTheLoop" : "FireNow"; });

}  // namespace
