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

}  // namespace

int64_t PictureHelperWatch::MemoryLimit(int64_t rest, int64_t granted) {
  if (PictureHelperService::kUnderSanitizer) return rest + kSanitizerRoom + kSanitizerShare * granted;
  return rest + PictureHelperService::kFixedStateBytes + granted;
}

std::optional<PictureHelperWatch> PictureHelperWatch::Begin(HelperProcess& helper, const Patience& patience,
                                                            int64_t mostResident) {
  const auto ticks = helper.ProcessorTicks();
  if (!ticks) return std::nullopt;
  return PictureHelperWatch(helper, patience, *ticks, mostResident);
}

PictureHelperWatch::PictureHelperWatch(HelperProcess& helper, const Patience& patience, int64_t fromTicks,
                                       int64_t mostResident)
    : mHelper(&helper),
      mPatience(patience),
      mFromTicks(fromTicks),
      mMostResident(mostResident),
      mDeadline(Clock::now() + patience.Answer) {}

std::optional<MessageSocket::Message> PictureHelperWatch::Await(size_t mostBytes) const {
  const int64_t mostTicks =
      mFromTicks + (mPatience.ProcessorTime + kProcessorMargin).count() * ticksPerSecond() / 1000;
  auto lastTicks = mHelper->ProcessorTicks();
  auto lastChange = Clock::now();
  const MessageSocket::Watch looking{kEvery, [&] {
    const auto ticks = mHelper->ProcessorTicks();
    if (!ticks || *ticks > mostTicks) return false;
    const auto holdings = ProcessLimits::HoldingsOf(mHelper->Id());
    if (!holdings || holdings->ResidentBytes > mMostResident || holdings->SharedBytes > kMostSharedBytes ||
        holdings->Threads > kMostThreads)
      return false;
    const auto now = Clock::now();
    if (now >= mDeadline) return false;
    if (ticks != lastTicks) {
      lastTicks = ticks;
      lastChange = now;
    }
    return now - lastChange < mPatience.Standstill;
  }};
  return mHelper->Socket().Receive(mostBytes, looking);
}

}  // namespace fw
