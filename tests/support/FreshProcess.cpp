/*
 * Runs a scenario in a GoogleTest death-test child, so what it does to the process ends with that
 * child.
 */
#include "support/FreshProcess.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace testsupport {

namespace {

// The failures so far of the running test, where a death test's parent shows them.
void reportFailuresOnStandardError() {
  const ::testing::TestResult* result = ::testing::UnitTest::GetInstance()->current_test_info()->result();
  for (int i = 0; i < result->total_part_count(); ++i) {
    const ::testing::TestPartResult& part = result->GetTestPartResult(i);
    if (part.failed())
      std::fprintf(stderr, "%s:%d: %s\n", part.file_name() ? part.file_name() : "?", part.line_number(),
                   part.message());
  }
}

}  // namespace

void InAFreshProcess(const std::function<void()>& scenario) {
  // This style runs the binary again for this test alone instead of forking the threaded parent.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Any failure makes the child exit 1, failing the parent's expectation of 0; _Exit skips
  // destructors.
  EXPECT_EXIT(
      {
        scenario();
        reportFailuresOnStandardError();
        std::fflush(stderr);
        std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace testsupport
