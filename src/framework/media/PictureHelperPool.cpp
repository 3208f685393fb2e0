#include "framework/media/PictureHelperPool.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <system_error>
#include <utility>

#include "framework/core/ProcessLimits.h"
#include "framework/core/UsableCores.h"
#include "framework/media/Picture.h"
#include "framework/media/PictureHelperMessages.h"

namespace fw {

namespace {

using Clock = std::chrono::steady_clock;

PictureHelperPool::Helper none(HelperFault fault) { return {nullptr, 0, 0, fault, false}; }

// Whether the helper closed its end of the socket, as it does when it ends: a helper still
// there that stays silent keeps it open.
bool closedItsEnd(HelperProcess& process) {
  pollfd end{process.Socket().Descriptor(), POLLRDHUP, 0};
  return ::poll(&end, 1, 0) == 1 && (end.revents & (POLLRDHUP | POLLHUP)) != 0;
}

// Whether nothing lies at the path. A helper that lies there but may not be run (no x bit)
// is no missing one: the start it is tried with says that the system refused it.
bool nothingAt(const std::filesystem::path& path) {
  return ::access(path.c_str(), F_OK) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

}  // namespace

PictureHelperPool::PictureHelperPool(std::filesystem::path executable)
    : PictureHelperPool(std::move(executable), Patience{}) {}

PictureHelperPool::PictureHelperPool(std::filesystem::path executable, Patience patience, ThreadStart startThread)
    : mExecutable(std::move(executable)),
      mPatience(patience),
      mMost(std::max(1, UsableCores::OfProcess())),
      mStartThread(startThread ? std::move(startThread)
                               : [](std::function<void()> work) { return std::jthread(std::move(work)); }),
      mKeeper([this](std::stop_token stop) { keep(stop); }) {}

PictureHelperPool::~PictureHelperPool() {
  EndAll();
  mKeeper.request_stop();
  mChanged.notify_all();
  if (mKeeper.joinable()) mKeeper.join();
}

PictureHelperPool::Helper PictureHelperPool::Take(Kind kind) {
  std::unique_lock lock(mMutex);
  auto tries = mFailedStarts.Begin();
  for (;;) {
    // A helper being made ready ahead is the one to wait for: it is nearly there.
    mChanged.wait(lock, [&] {
      return mEnded || idleOf(kind) != mIdle.end() || mFailedStarts.CannotWork() != HelperFault::None ||
             (mReadying == 0 && (mRunning < mMost || !mIdle.empty()));
    });
    if (mEnded) return none(HelperFault::Ended);
    if (const auto idle = idleOf(kind); idle != mIdle.end()) {
      auto helper = std::move(idle->helper);
      mIdle.erase(idle);
      return helper;
    }
    if (mFailedStarts.CannotWork() != HelperFault::None) return none(mFailedStarts.CannotWork());
    if (!mFailedStarts.TryAnother(tries)) {
      mChanged.notify_all();
      return none(mFailedStarts.CannotWork());
    }
    // Only idle helpers that served hold the places: the one given back the longest ago
    // makes room for the new one.
    std::vector<Idle> room;
    if (mRunning >= mMost) {
      forget(lock, mIdle.front().helper.Process->Id());
      room.push_back(std::move(mIdle.front()));
      mIdle.erase(mIdle.begin());
    }
    ++mRunning;
    lock.unlock();
    // Ended and reaped outside the lock.
    room.clear();
    auto helper = startReady();
    if (helper || helper.Fault == HelperFault::Ended) return helper;
    lock.lock();
  }
}

std::vector<PictureHelperPool::Idle>::iterator PictureHelperPool::idleOf(Kind kind) {
  for (auto it = mIdle.rbegin(); it != mIdle.rend(); ++it)
    if (kind == Kind::Any || !it->helper.Served) return std::prev(it.base());
  return mIdle.end();
}

void PictureHelperPool::GiveBack(Helper helper) {
  {
    std::lock_guard lock(mMutex);
    if (!mEnded) {
      mIdle.push_back({std::move(helper), Clock::now()});
    } else {
      // Signalled by EndAll already: reaped below, its place freed.
      mIds.erase(helper.Process->Id());
      --mRunning;
    }
  }
  mChanged.notify_all();
}

void PictureHelperPool::End(Helper helper) {
  if (!helper) return;
  {
    std::unique_lock lock(mMutex);
    forget(lock, helper.Process->Id());
  }
  // Ended and reaped outside the lock.
}

void PictureHelperPool::forget(std::unique_lock<std::mutex>& /*held*/, int id) {
  mIds.erase(id);
  --mRunning;
  mChanged.notify_all();
}

void PictureHelperPool::Prepare(int32_t files) {
  {
    std::lock_guard lock(mMutex);
    // A new load tries the helpers again.
    mFailedStarts.TryAgain();
    mPrepareWanted = std::max(mPrepareWanted, files);
  }
  mChanged.notify_all();
}

void PictureHelperPool::EndAll() {
  std::vector<Idle> idle;
  {
    std::lock_guard lock(mMutex);
    mEnded = true;
    // The busy ones break off at once: whoever waits for their answer sees them gone, and
    // ends and reaps them. Their ids are still theirs: an id is forgotten before it is
    // reaped.
    for (int id : mIds) ::kill(id, SIGKILL);
    idle = std::exchange(mIdle, {});
    for (const auto& resting : idle) {
      mIds.erase(resting.helper.Process->Id());
      --mRunning;
    }
  }
  mChanged.notify_all();
  // Reaped here, outside the lock.
}

bool PictureHelperPool::Ended() {
  std::lock_guard lock(mMutex);
  return mEnded;
}

std::vector<int> PictureHelperPool::RunningIds() {
  std::lock_guard lock(mMutex);
  return {mIds.begin(), mIds.end()};
}

PictureHelperPool::Helper PictureHelperPool::startReady() {
  HelperFault fault = HelperFault::None;
  Helper helper{start(fault)};
  {
    std::unique_lock lock(mMutex);
    if (!helper || mEnded) {
      --mRunning;
      if (mEnded)
        fault = HelperFault::Ended;
      else
        mFailedStarts.Failed(fault);
      mChanged.notify_all();
      return none(fault);
    }
    mIds.insert(helper.Process->Id());
  }
  fault = ready(helper);
  {
    std::unique_lock lock(mMutex);
    if (fault == HelperFault::None) {
      mFailedStarts.TryAgain();
      return helper;
    }
    // Broken off by EndAll, not by itself.
    if (mEnded)
      fault = HelperFault::Ended;
    else
      mFailedStarts.Failed(fault);
  }
  End(std::move(helper));
  return none(fault);
}

std::unique_ptr<HelperProcess> PictureHelperPool::start(HelperFault& fault) {
  // Without /proc the program cannot know its own folder, and runs no helper from elsewhere.
  if (mExecutable.empty() || nothingAt(mExecutable)) {
    fault = HelperFault::Missing;
    return nullptr;
  }
  auto process = mLauncher.Start(mExecutable, {std::to_string(::getpid())});
  if (!process) fault = HelperFault::NotStarted;
  return process;
}

// A new helper's first message says it has loaded its decoders: its size then is its size
// at rest, read by the program (what the helper said of itself would not be trusted), and
// its hard limits are set from it for good before it is handed a file.
HelperFault PictureHelperPool::ready(Helper& helper) const {
  HelperProcess& process = *helper.Process;
  // Until then it holds no more than the largest decode would let it.
  auto watch =
      PictureHelperWatch::Begin(process, mPatience, PictureHelperWatch::MemoryLimit(0, Picture::kLargestDecodeMemory));
  // Its processor time is read from the system, which says nothing of one that ended, nor
  // anything at all without /proc.
  if (!watch) return closedItsEnd(process) ? HelperFault::EndsAtOnce : HelperFault::NotHeld;
  const auto message = watch->Await(PictureHelperMessages::kLargestRequest);
  // One that said it was ready and was found gone or past a bound after is not.
  if (!message || watch->LookFailed()) return closedItsEnd(process) ? HelperFault::EndsAtOnce : HelperFault::NeverReady;
  if (!PictureHelperMessages::IsReady(*message)) return HelperFault::NeverReady;
  const int id = process.Id();
  const int64_t rest = ProcessLimits::DataBytes(id);
  const int64_t resident = ProcessLimits::ResidentBytes(id);
  const int64_t addressSpace = ProcessLimits::AddressSpaceBytes(id);
  if (rest <= 0 || resident <= 0 || addressSpace <= 0) return HelperFault::NotHeld;
  const int64_t most = PictureHelperWatch::MemoryLimit(rest, Picture::kLargestDecodeMemory);
  // The file a helper maps is part of its decode's memory, which never passes the largest.
  // The sanitizers reserve their shadow memory as address space by the terabyte: their
  // helpers have no address space limit.
  const int64_t mostAddressSpace = PictureHelperWatch::MemoryLimit(addressSpace, Picture::kLargestDecodeMemory);
  if (!ProcessLimits::NoCoreFiles(id) || !ProcessLimits::LimitData(id, most, most) ||
      (!PictureHelperService::kUnderSanitizer &&
       !ProcessLimits::LimitAddressSpace(id, mostAddressSpace, mostAddressSpace)) ||
      !ProcessLimits::LimitProcessorSeconds(id, kLifetimeProcessorSeconds, kLifetimeProcessorSeconds))
    return HelperFault::NotHeld;
  helper.RestDataBytes = rest;
  helper.RestResidentBytes = resident;
  return HelperFault::None;
}

// Readies the helpers Prepare asked for, and ends those left idle for kIdleSeconds, so that
// an idle program holds none.
void PictureHelperPool::keep(std::stop_token stop) {
  const auto idleFor = std::chrono::seconds(kIdleSeconds);
  std::unique_lock lock(mMutex);
  while (!stop.stop_requested() && !mEnded) {
    if (mPrepareWanted > 0) {
      prepareNow(lock, std::exchange(mPrepareWanted, 0));
      continue;
    }
    const auto woken = [&] { return mEnded || mPrepareWanted > 0; };
    if (mIdle.empty())
      mChanged.wait(lock, stop, [&] { return woken() || !mIdle.empty(); });
    else
      mChanged.wait_for(lock, stop, std::chrono::seconds(1), woken);
    std::vector<Idle> ended;
    const auto now = Clock::now();
    for (auto it = mIdle.begin(); it != mIdle.end();) {
      if (now - it->since < idleFor) {
        ++it;
        continue;
      }
      forget(lock, it->helper.Process->Id());
      ended.push_back(std::move(*it));
      it = mIdle.erase(it);
    }
    lock.unlock();
    ended.clear();
    lock.lock();
  }
}

void PictureHelperPool::prepareNow(std::unique_lock<std::mutex>& lock, int32_t wanted) {
  // One idle but ended from outside is no helper for the load: it is not counted.
  std::vector<Idle> gone;
  for (auto it = mIdle.begin(); it != mIdle.end();) {
    if (!it->helper.Process->Socket().Unusable()) {
      ++it;
      continue;
    }
    forget(lock, it->helper.Process->Id());
    gone.push_back(std::move(*it));
    it = mIdle.erase(it);
  }
  // Each on a thread of its own, started and awaited there at once: each is watched and
  // bounded from its own start, and they load their decoders side by side. Awaited one after
  // another, helpers that never get ready would hold a load for a bound each, and those not
  // yet awaited would go unwatched meanwhile.
  // A place is counted only once its thread is there, the room for it taken first so that
  // nothing fails after (the thread counts it off under the lock held here): a load waits
  // for every helper being made ready, and would wait for one no thread makes ready until
  // the program ends. Where the system gives no thread, the load starts its helpers itself.
  std::vector<std::jthread> readying;
  readying.reserve(static_cast<size_t>(std::max(0, std::min(wanted, mMost) - mRunning)));
  while (!mEnded && mRunning < std::min(wanted, mMost)) {
    try {
      readying.push_back(mStartThread([this] { prepareOne(); }));
    } catch (const std::system_error&) {
      break;
    }
    ++mRunning;
    ++mReadying;
  }
  lock.unlock();
  gone.clear();
  readying.clear();
  lock.lock();
  mChanged.notify_all();
}

void PictureHelperPool::prepareOne() {
  HelperFault fault = HelperFault::None;
  Helper helper{start(fault)};
  {
    std::lock_guard lock(mMutex);
    if (!helper || mEnded) {
      --mRunning;
      --mReadying;
      if (!mEnded) mFailedStarts.Failed(fault);
      mChanged.notify_all();
      // An ended pool's helper is ended and reaped outside the lock.
      return;
    }
    mIds.insert(helper.Process->Id());
  }
  fault = ready(helper);
  {
    std::lock_guard lock(mMutex);
    --mReadying;
    if (fault != HelperFault::None && !mEnded) mFailedStarts.Failed(fault);
  }
  if (fault == HelperFault::None)
    GiveBack(std::move(helper));
  else
    End(std::move(helper));
}

}  // namespace fw
