#pragma once

#include <functional>

namespace testsupport {

// Runs the scenario in a process of its own (the running test run again alone, as GoogleTest
// runs a death test in its thread-safe style) and expects it to end without a failure: for
// what a process cannot take back (helpers ended for good, a heap's kept memory). The
// failures inside are shown on the error output, where the test outside shows them.
void InAFreshProcess(const std::function<void()>& scenario);

}  // namespace testsupport
