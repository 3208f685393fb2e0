#include "support/FailedFileLooks.h"

#include <fcntl.h>
#include <seccomp.h>

#include <thread>

namespace testsupport {

bool FailedFileLooks::Run(int errorNumber, const std::function<void()>& work) {
  bool filtered = false;
  std::thread worker([&] {
    // Without TSYNC the filter holds this thread alone.
    scmp_filter_ctx filter = seccomp_init(SCMP_ACT_ALLOW);
    if (filter == nullptr) return;
    const auto fails = SCMP_ACT_ERRNO(static_cast<uint32_t>(errorNumber));
    // A descriptor's look is one with an empty path, in each of the calls that can make it.
    const bool loaded =
        seccomp_rule_add(filter, fails, SCMP_SYS(fstat), 0) == 0 &&
        seccomp_rule_add(filter, fails, SCMP_SYS(newfstatat), 1,
                         SCMP_A3(SCMP_CMP_MASKED_EQ, AT_EMPTY_PATH, AT_EMPTY_PATH)) == 0 &&
        seccomp_rule_add(filter, fails, SCMP_SYS(statx), 1,
                         SCMP_A2(SCMP_CMP_MASKED_EQ, AT_EMPTY_PATH, AT_EMPTY_PATH)) == 0 &&
        seccomp_load(filter) == 0;
    seccomp_release(filter);
    if (!loaded) return;
    filtered = true;
    work();
  });
  worker.join();
  return filtered;
}

}  // namespace testsupport
