#include "framework/core/AutoBusyCursor.h"

#include <gtest/gtest.h>

#include <stdexcept>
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

TEST_F(AutoBusyCursorTest, WithoutAHookTheSwitchStillWorks) {
  AutoBusyCursor::SetHook(nullptr);
  {
    AutoBusyCursor::Suspension suspension;
    EXPECT_FALSE(AutoBusyCursor::Enabled());
  }
  EXPECT_TRUE(AutoBusyCursor::Enabled());
  EXPECT_TRUE(changes.empty());
}

}  // namespace
