#pragma once

#include <functional>

namespace testsupport {

// Runs work on a thread of its own whose looks at an open file (fstat, however the C
// library asks for it) fail with an error number, through a seccomp filter: so a test
// stands in for a system that cannot tell what a file it just made is. Looks at a path are
// answered as ever. Only that thread is filtered; it ends with the work.
class FailedFileLooks {
public:
  // False when the system took no such filter; `work` then did not run.
  static bool Run(int errorNumber, const std::function<void()>& work);
};

}  // namespace testsupport
