#pragma once

#include <cstdint>

#include "framework/media/HelperFault.h"

namespace fw {

// What a PictureHelperPool makes of new helpers that do not get ready, which is no fault of a
// file: once a take has seen two fail (its own, or ones made ready ahead while it waited),
// helpers cannot work, and every take after it that finds no helper ready answers so at once,
// without trying, until the next Prepare or a take's new helper that gets ready. An
// executable that cannot start costs a load two tries, not a loop. Kept under the pool's lock.
class FailedHelperStarts {
public:
  static constexpr int kTriesPerTake = 2;

  // What one take has seen of new helpers so far.
  struct Take {
    int64_t failedBefore = 0;
    int tries = 0;
  };

  // A take begins: what failed before it is none of its tries.
  Take Begin() const { return {mFailed, 0}; }
  // Whether the take tries another new helper: no once it has seen kTriesPerTake fail, and
  // from then on helpers cannot work.
  bool TryAnother(Take& take);
  // A new helper did not get ready, for that reason.
  void Failed(HelperFault fault);
  // Helpers are tried again: a new load prepares them, or a new one got ready.
  void TryAgain() { mCannotWork = HelperFault::None; }
  // Why helpers cannot work; None while they are tried.
  HelperFault CannotWork() const { return mCannotWork; }

private:
  int64_t mFailed = 0;
  HelperFault mLastFault = HelperFault::None;
  HelperFault mCannotWork = HelperFault::None;
};

}  // namespace fw
