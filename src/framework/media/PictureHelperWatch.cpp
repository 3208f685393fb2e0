#include "framework/media/PictureHelperWatch.h"

#include <unistd.h>

#include <algorithm>

#include "framework/core/ProcessLimits.h"

namespace fw {

namespace {

using Clock = std::chrono::steady_clock;

// Room for the sanitizers' own memory (see MemoryLimit).
constexpr int64_t kSanitizerRoom = int64_t{2} << 30;
constexpr int64_t kSanitizerShare = 2;

int64_t ticksPerSecond() {
  static const int64_t perSecond = std::max<int64_t>(::sysconf(_SC_CLK_TCK), 1);
  return perSecond;
}

// The pages a mapping of `bytes` of a file takes, the last one whole.
int64_t pagesOf(int64_t bytes) {
  static const int64_t page = std::max<int64_t>(::sysconf(_SC_PAGESIZE), 1);
  return (std::max<int64_t>(bytes, 0) + page - 1) / page * page;
}

}  // namespace

int64_t PictureHelperWatch::MemoryLimit(int64_t rest, int64_t granted) {
  if (PictureHelperService::kUnderSanitizer) return rest + kSanitizerRoom + kSanitizerShare * granted;
  return rest + PictureHelperService::kFixedStateBytes + granted;
}

std::optional<PictureHelperWatch> PictureHelperWatch::Begin(HelperProcess& helper, const Patience& patience,
                                                            int64_t mostResident, int64_t handedBytes) {
  const auto ticks = helper.ProcessorTicks();
  if (!ticks) return std::nullopt;
  // The handed file's pages are counted, wherever it lies, as part of the resident memory
  // its grant holds; a helper that made shared memory of its own in their place would
  // have to do without the file.
  return PictureHelperWatch(helper, patience, *ticks, mostResident, kMostSharedBytes + pagesOf(handedBytes));
}

PictureHelperWatch::PictureHelperWatch(HelperProcess& helper, const Patience& patience, int64_t fromTicks,
                                       int64_t mostResident, int64_t mostShared)
    : mHelper(&helper),
      mPatience(patience),
      mFromTicks(fromTicks),
      mMostResident(mostResident),
      mMostShared(mostShared),
      mDeadline(Clock::now() + patience.Answer) {}

std::optional<MessageSocket::Message> PictureHelperWatch::Await(size_t mostBytes) {
  // A helper found gone or past a bound is taken at its word for the message it had sent
  // then, and for nothing after.
  mGoneBeforeAByte = false;
  if (mLookFailed) return std::nullopt;
  const int64_t mostTicks =
      mFromTicks + (mPatience.ProcessorTime + kProcessorMargin).count() * ticksPerSecond() / 1000;
  auto lastTicks = mHelper->ProcessorTicks();
  auto lastChange = Clock::now();
  const MessageSocket::Watch looking{kEvery, [&] {
    if (mPatience.BeforeLook) mPatience.BeforeLook(mHelper->Id());
    mLookFailed = !withinBounds(mostTicks, lastTicks, lastChange);
    return !mLookFailed;
  }};
  auto message = mHelper->Socket().Receive(mostBytes, looking);
  // Without a failed look, only the helper's end closing ends a wait.
  mGoneBeforeAByte = !message && !mHelper->Socket().LastReceiveReadAny() && (!mLookFailed || mFoundGone);
  return message;
}

bool PictureHelperWatch::withinBounds(int64_t mostTicks, std::optional<int64_t>& lastTicks,
                                      Clock::time_point& lastChange) {
  const auto ticks = mHelper->ProcessorTicks();
  const auto holdings = ProcessLimits::HoldingsOf(mHelper->Id());
  if (!ticks || !holdings) {
    mFoundGone = true;
    return false;
  }
  if (*ticks > mostTicks || holdings->ResidentBytes > mMostResident || holdings->SharedBytes > mMostShared ||
      holdings->Threads > kMostThreads)
    return false;
  const auto now = Clock::now();
  if (now >= mDeadline) return false;
  if (ticks != lastTicks) {
    lastTicks = ticks;
    lastChange = now;
  }
  return now - lastChange < mPatience.Standstill;
}

}  // namespace fw
