/*
 * Leases one pool helper for a file. take draws helpers until one is fit. Begin marks it unhealthy
 * and sets its processor and data limits and its watch, and Grant widens them. Only Healthy lets
 * the destructor give the helper back rather than end it.
 */
#include "framework/media/PictureHelperLease.h"

#include <unistd.h>

#include <algorithm>

#include "framework/core/ProcessLimits.h"

namespace fw {

namespace {

int64_t ticksPerSecond() {
  // Clamped to 1 so that a failing sysconf cannot lead to a division by zero.
  static const int64_t perSecond = std::max<int64_t>(::sysconf(_SC_CLK_TCK), 1);
  return perSecond;
}

// Processor time in whole seconds, rounded up as the system's limit counts it.
int64_t wholeSeconds(int64_t ticks) { return (ticks + ticksPerSecond() - 1) / ticksPerSecond(); }

}  // namespace

PictureHelperLease::PictureHelperLease(PictureHelperPool& pool) : mPool(pool) { take(); }

PictureHelperLease::~PictureHelperLease() {
  if (!mHelper) return;
  if (mHealthy) {
    mPool.GiveBack(std::move(mHelper));
    return;
  }
  end();
}

void PictureHelperLease::Renew() {
  if (mHelper && mHealthy && fitForAFile()) return;
  if (mHelper) end();
  take();
}

void PictureHelperLease::RenewWithNew() {
  if (mHelper) end();
  take(PictureHelperPool::Kind::New);
}

bool PictureHelperLease::Begin(int64_t fileBytes) {
  // Cleared first, so a conversation that never reaches Healthy ends the helper in Renew or the
  // destructor.
  mHealthy = false;
  mHelper.Served = true;
  mFileBytes = fileBytes;
  mWatch = PictureHelperWatch::Begin(*mHelper.Process, mPool.Waiting(),
                                     PictureHelperWatch::MemoryLimit(mHelper.RestResidentBytes, fileBytes), fileBytes);
  if (!mWatch) return false;
  const int id = mHelper.Process->Id();
  // The limit is the time used so far, rounded up, plus the file's allowance: 250 ticks at 100 a
  // second with a 2-second allowance gives 3 + 2 = 5.
  return ProcessLimits::LimitProcessorSeconds(id, wholeSeconds(mWatch->FromTicks()) + fileSeconds()) &&
         ProcessLimits::LimitData(id, PictureHelperWatch::MemoryLimit(mHelper.RestDataBytes, 0));
}

bool PictureHelperLease::Grant(int64_t memory) {
  if (!mWatch) return false;
  mWatch->HoldResidentTo(PictureHelperWatch::MemoryLimit(mHelper.RestResidentBytes, std::max(memory, mFileBytes)));
  // Mapped file bytes are not data: a 10 MB grant for a 4 MB file sets a data limit for 6 MB.
  const int64_t decode = std::max<int64_t>(memory - mFileBytes, 0);
  return ProcessLimits::LimitData(mHelper.Process->Id(),
                                  PictureHelperWatch::MemoryLimit(mHelper.RestDataBytes, decode));
}

void PictureHelperLease::Healthy() { mHealthy = mWatch && !mWatch->LookFailed(); }

std::optional<MessageSocket::Message> PictureHelperLease::Answer(size_t mostBytes) {
  if (!mWatch) return std::nullopt;
  return mWatch->Await(mostBytes);
}

void PictureHelperLease::take(PictureHelperPool::Kind kind) {
  // At most Most() + 1 helpers are tried; an empty Take stops early and leaves the lease empty.
  for (int tries = 0; tries <= mPool.Most(); ++tries) {
    mHelper = mPool.Take(kind);
    if (!mHelper || fitForAFile()) return;
    end();
  }
}

bool PictureHelperLease::fitForAFile() const {
  if (mHelper.Process->Socket().Unusable()) return false;
  // Unknown processor ticks count as unfit.
  const auto ticks = mHelper.Process->ProcessorTicks();
  // Its soft limit for the file rounded up, and the watch's margin past it.
  return ticks && wholeSeconds(*ticks) + fileSeconds() + 1 <= PictureHelperPool::kLifetimeProcessorSeconds;
}

// A file's processor time in whole seconds, as the system's limit counts it.
int64_t PictureHelperLease::fileSeconds() const { return (mPool.Waiting().ProcessorTime.count() + 999) / 1000; }

// Resetting mHelper afterwards means Renew and the destructor see no helper.
void PictureHelperLease::end() {
  mWatch.reset();
  mPool.End(std::move(mHelper));
  mHelper = {};
}

}  // namespace fw
