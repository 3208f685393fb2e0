#include "framework/media/FailedHelperStarts.h"

namespace fw {

bool FailedHelperStarts::TryAnother(Take& take) {
  // New helpers that failed while the take waited (made ready ahead, or another take's) were
  // its first try.
  if (take.tries == 0 && mFailed != take.failedBefore) take.tries = 1;
  if (take.tries++ < kTriesPerTake) return true;
  mCannotWork = mLastFault;
  return false;
}

void FailedHelperStarts::Failed(HelperFault fault) {
  ++mFailed;
  mLastFault = fault;
}

}  // namespace fw
