/*
 * Exercises FailedHelperStarts: Begin() opens a take, TryAnother() says whether that take may
 * start one more helper, Failed() records a helper's fault, CannotWork() reports the fault once a
 * take has given up, and TryAgain() clears it.
 */
#include "framework/media/FailedHelperStarts.h"

#include <gtest/gtest.h>

#include <string>

// A take tries two new helpers, counting as its first those that failed while it waited,
// never those that failed before it; once it gives up, helpers cannot work, with the last
// one's fault, until they are tried again.
namespace {

using fw::FailedHelperStarts;
using fw::HelperFault;

// Failures recorded before Begin(), failures recorded between Begin() and the take's first
// TryAnother(), and the number of tries the take should then get.
struct TakeCase {
  const char* name;
  int failedBeforeTheTake;
  int failedWhileItWaited;
  int ownTries;
};

void PrintTo(const TakeCase& c, std::ostream* out) { *out << c.name; }

class FailedHelperStartsTake : public testing::TestWithParam<TakeCase> {};

TEST_P(FailedHelperStartsTake, GivesUpAfterTwoFailedAndHelpersCannotWorkFromThen) {
  FailedHelperStarts starts;
  // These earlier failures alone must not make helpers unable to work.
  for (int i = 0; i < GetParam().failedBeforeTheTake; ++i) starts.Failed(HelperFault::NeverReady);
  EXPECT_EQ(starts.CannotWork(), HelperFault::None);
  auto take = starts.Begin();
  for (int i = 0; i < GetParam().failedWhileItWaited; ++i) starts.Failed(HelperFault::EndsAtOnce);
  int tries = 0;
  // The bound of kTriesPerTake + 1 stops the loop should TryAnother() never refuse; e.g.
  // "WhileOneFailed" counts one waiting failure as a first try, leaving one own try.
  for (; tries <= FailedHelperStarts::kTriesPerTake && starts.TryAnother(take); ++tries) {
    EXPECT_EQ(starts.CannotWork(), HelperFault::None);
    starts.Failed(HelperFault::NotStarted);
  }
  EXPECT_EQ(tries, GetParam().ownTries);
  // After giving up, the reported fault is the last one recorded, NotStarted.
  EXPECT_EQ(starts.CannotWork(), HelperFault::NotStarted);
}

INSTANTIATE_TEST_SUITE_P(Takes, FailedHelperStartsTake,
                         testing::Values(TakeCase{"Alone", 0, 0, 2}, TakeCase{"AfterOthersFailed", 3, 0, 2},
                                         TakeCase{"WhileOneFailed", 0, 1, 1},
                                         TakeCase{"WhileSeveralFailed", 2, 3, 1}),
                         [](const testing::TestParamInfo<TakeCase>& info) { return std::string(info.param.name); });

TEST(FailedHelperStarts, HelpersTriedAgainGiveTheNextTakeTwoTries) {
  FailedHelperStarts starts;
  auto first = starts.Begin();
  while (starts.TryAnother(first)) starts.Failed(HelperFault::Missing);
  ASSERT_EQ(starts.CannotWork(), HelperFault::Missing);

  // Clears the given-up state, so the next take starts again with two tries.
  starts.TryAgain();
  EXPECT_EQ(starts.CannotWork(), HelperFault::None);
  auto next = starts.Begin();
  EXPECT_TRUE(starts.TryAnother(next));
  starts.Failed(HelperFault::NeverReady);
  EXPECT_TRUE(starts.TryAnother(next));
}

}  // namespace
