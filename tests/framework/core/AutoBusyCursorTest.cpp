#include "framework/core/AutoBusyCursor.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using fw::AutoBusyCursor;

// The switch and its hook are program-wide; every test starts and ends with them at rest.
class AutoBusyCursorTest : public testing::Test {
protected:
  void SetUp() override {
    AutoBusyCursor::SetHook(nullptr);
    AutoBusyCursor::Enabled(true);
    AutoBusyCursor::SetHook([this](bool on) { changes.push_back(on); });
  }
  void TearDown() override {
    AutoBusyCursor::SetHook(nullptr);
    AutoBusyCursor::Enabled(true);
  }

  std::vector<bool> changes;
};

TEST_F(AutoBusyCursorTest, SwitchReportsEveryChangeToTheHook) {
  AutoBusyCursor::Enabled(false);
  EXPECT_FALSE(AutoBusyCursor::Enabled());
  AutoBusyCursor::Enabled(true);
  EXPECT_TRUE(AutoBusyCursor::Enabled());
  EXPECT_EQ(changes, (std::vector<bool>{false, true}));
}

TEST_F(AutoBusyCursorTest, SuspensionSwitchesOffOnEntryAndOnAgainOnExit) {
  {
    AutoBusyCursor::Suspension suspension;
    EXPECT_FALSE(AutoBusyCursor::Enabled());
    EXPECT_EQ(changes, (std::vector<bool>{false}));
  }
  EXPECT_TRUE(AutoBusyCursor::Enabled());
  EXPECT_EQ(changes, (std::vector<bool>{false, true}));
}

TEST_F(AutoBusyCursorTest, SuspensionSwitchesOnAgainWhenAnExceptionPasses) {
  bool offInside = false;
  auto loopThatFails = [&] {
    AutoBusyCursor::Suspension suspension;
    offInside = !AutoBusyCursor::Enabled();
    throw std::runtime_error("write failed");
  };
  EXPECT_THROW(loopThatFails(), std::runtime_error);
  EXPECT_TRUE(offInside);
  EXPECT_TRUE(AutoBusyCursor::Enabled());
  EXPECT_EQ(changes, (std::vector<bool>{false, true}));
}

// A page's loop runs inside the writer's loop; the cursor must not come back between them.
TEST_F(AutoBusyCursorTest, NestedSuspensionsKeepItOffUntilTheOutermostEnds) {
  {
    AutoBusyCursor::Suspension writer;
    {
      AutoBusyCursor::Suspension page;
      {
        AutoBusyCursor::Suspension image;
      }
      EXPECT_FALSE(AutoBusyCursor::Enabled());
    }
    EXPECT_FALSE(AutoBusyCursor::Enabled());
    {
      AutoBusyCursor::Suspension nextPage;
    }
    EXPECT_FALSE(AutoBusyCursor::Enabled());
    EXPECT_EQ(changes, (std::vector<bool>{false}));
  }
  EXPECT_TRUE(AutoBusyCursor::Enabled());
  EXPECT_EQ(changes, (std::vector<bool>{false, true}));
}

TEST_F(AutoBusyCursorTest, NestedSuspensionsLeftByAnExceptionKeepItOffUntilTheOutermostEnds) {
  bool offAfterThePageFailed = false;
  auto pageThatFails = [] {
    AutoBusyCursor::Suspension page;
    throw std::runtime_error("image failed");
  };
  auto writerThatFails = [&] {
    AutoBusyCursor::Suspension writer;
    EXPECT_THROW(pageThatFails(), std::runtime_error);
    offAfterThePageFailed = !AutoBusyCursor::Enabled();
    // Passes through this suspension and one below it.
    AutoBusyCursor::Suspension cleanup;
    throw std::runtime_error("write failed");
  };
  EXPECT_THROW(writerThatFails(), std::runtime_error);
  EXPECT_TRUE(offAfterThePageFailed);
  EXPECT_TRUE(AutoBusyCursor::Enabled());
  EXPECT_EQ(changes, (std::vector<bool>{false, true}));

  // The count is back at rest: a new suspension switches the cursor off and on again.
  {
    AutoBusyCursor::Suspension next;
    EXPECT_FALSE(AutoBusyCursor::Enabled());
  }
  EXPECT_TRUE(AutoBusyCursor::Enabled());
  EXPECT_EQ(changes, (std::vector<bool>{false, true, false, true}));
}

TEST_F(AutoBusyCursorTest, WithoutAHookTheSwitchStillWorks) {
  AutoBusyCursor::SetHook(nullptr);
  {
    AutoBusyCursor::Suspension suspension;
    EXPECT_FALSE(AutoBusyCursor::Enabled());
  }
  EXPECT_TRUE(AutoBusyCursor::Enabled());
  EXPECT_TRUE(changes.empty());
}

// Documents written on separate threads each hold suspensions; the count must not lose one,
// or the cursor stays off for good (or comes back in the middle of a write).
TEST_F(AutoBusyCursorTest, SuspensionsOnSeveralThreadsAtOnceBalance) {
  constexpr int kThreads = 4;
  constexpr int kSuspensionsPerThread = 20000;
  std::vector<std::thread> writers;
  for (int t = 0; t < kThreads; ++t) {
    writers.emplace_back([] {
      for (int i = 0; i < kSuspensionsPerThread; ++i) {
        AutoBusyCursor::Suspension writer;
        AutoBusyCursor::Suspension page;
      }
    });
  }
  for (std::thread& writer : writers) writer.join();

  EXPECT_TRUE(AutoBusyCursor::Enabled());
  ASSERT_FALSE(changes.empty());
  // Every switch off is followed by one switch on, never two of a kind in a row.
  size_t outOfTurn = 0;
  for (size_t i = 0; i < changes.size(); ++i) outOfTurn += changes[i] != (i % 2 == 1) ? 1 : 0;
  EXPECT_EQ(outOfTurn, 0u);
  EXPECT_TRUE(changes.back());
  {
    AutoBusyCursor::Suspension next;
    EXPECT_FALSE(AutoBusyCursor::Enabled());
  }
  EXPECT_TRUE(AutoBusyCursor::Enabled());
}

}  // namespace
