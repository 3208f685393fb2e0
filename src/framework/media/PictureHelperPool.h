#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stop_token>
#include <thread>
#include <vector>

#include "framework/core/HelperLauncher.h"
#include "framework/core/HelperProcess.h"
#include "framework/core/MessageSocket.h"
#include "framework/media/FailedHelperStarts.h"
#include "framework/media/HelperFault.h"
#include "framework/media/PictureHelperService.h"
#include "framework/media/PictureHelperWatch.h"

namespace fw {

// The picture helper processes of one program (PictureHelpers holds the program's own; a
// test builds one of its own, with its own patience): at most Most() at once, whatever the
// number of threads asking, started from one HelperLauncher. A helper is handed out only
// once it has said it is ready, watched (PictureHelperWatch) from its start to that
// answer, and is held to the limits the program sets on it from outside for good:
//   - memory: its data and its address space hard at its size at rest (read by the program,
//     not told by the helper) and what PictureHelperWatch::MemoryLimit leaves it for the
//     largest decode; the data limit counts no shared mapping, the address space limit
//     does;
//   - processor time: kLifetimeProcessorSeconds in all;
//   - no core file.
// One left idle for kIdleSeconds ends. New helpers that do not get ready are no fault of a
// file: once a take has seen two fail, helpers cannot work until the next Prepare, or until
// a new helper that a take started gets ready (FailedHelperStarts).
class PictureHelperPool {
public:
  static constexpr int32_t kIdleSeconds = 5;
  // Each file's time many times over: a helper serves hundreds of photos before it is
  // replaced, and at worst a dozen files that take all their time.
  static constexpr int64_t kLifetimeProcessorSeconds = 12 * PictureHelperService::kProcessorSeconds;

  using Patience = PictureHelperWatch::Patience;
  // How the pool gets a thread of its own to make a helper ready ahead on; throws
  // std::system_error where the system has none to give, as std::jthread does.
  using ThreadStart = std::function<std::jthread(std::function<void()>)>;

  // A helper ready for a file, and its size at rest as the program read it once it said it
  // was ready: its limits are counted from that. None, with why: the pool ended, or helpers
  // cannot work.
  struct Helper {
    std::unique_ptr<HelperProcess> Process;
    int64_t RestDataBytes = 0;
    int64_t RestResidentBytes = 0;
    HelperFault Fault = HelperFault::None;
    // Whether it was handed a file before.
    bool Served = false;

    explicit operator bool() const { return Process != nullptr; }
  };

  // With the program's own patience, or another; with the system's threads, or another
  // way to get them.
  explicit PictureHelperPool(std::filesystem::path executable);
  PictureHelperPool(std::filesystem::path executable, Patience patience, ThreadStart startThread = {});
  // Ends every helper, as EndAll.
  ~PictureHelperPool();
  PictureHelperPool(const PictureHelperPool&) = delete;
  PictureHelperPool& operator=(const PictureHelperPool&) = delete;

  // A ready helper of its own for the caller, waiting while Most() are busy; none, with its
  // fault, when helpers cannot work or the pool has ended. A new one is one that has served
  // no file: made ready ahead, or started for the caller, in the place of an idle one that
  // served where Most() run.
  enum class Kind { Any, New };
  Helper Take(Kind kind = Kind::Any);
  // A helper that served as it should, for the next file.
  void GiveBack(Helper helper);
  // A helper taken that went wrong: ended and reaped.
  void End(Helper helper);
  // Makes `files` helpers ready ahead (no more than Most() run) on a thread of the pool's,
  // so that a load's first files need not wait for them to start; the caller waits for
  // nothing.
  void Prepare(int32_t files);
  // Every helper is ended at once, busy or idle, and none is started from now on: the
  // program is closing, and what still waits for a helper gets no picture at once.
  void EndAll();

  // Whether EndAll came: a helper that broke off since may have been ended by it.
  bool Ended();
  int32_t Most() const { return mMost; }
  const Patience& Waiting() const { return mPatience; }
  const std::filesystem::path& Executable() const { return mExecutable; }
  // The process ids of the helpers running now.
  std::vector<int> RunningIds();

private:
  struct Idle {
    Helper helper;
    std::chrono::steady_clock::time_point since;
  };

  // The idle helper a take of `kind` is handed, the last given back first; none.
  std::vector<Idle>::iterator idleOf(Kind kind);
  // A new helper, started, counted and ready: none, with its fault, where it cannot be.
  Helper startReady();
  std::unique_ptr<HelperProcess> start(HelperFault& fault);
  // None once the helper is ready and held to its limits; else what kept it from that.
  HelperFault ready(Helper& helper) const;
  // Forgets a helper's id (before it is reaped, so that EndAll never signals an id the
  // system gave away again) and frees its place.
  void forget(std::unique_lock<std::mutex>& lock, int id);
  void keep(std::stop_token stop);
  void prepareNow(std::unique_lock<std::mutex>& lock, int32_t wanted);
  // Starts and readies one helper of those prepareNow counted in mRunning and mReadying.
  void prepareOne();
  void endIdle(std::unique_lock<std::mutex>& lock, bool onlyGone);

  const std::filesystem::path mExecutable;
  const Patience mPatience;
  const int32_t mMost;
  const ThreadStart mStartThread;
  HelperLauncher mLauncher;
  std::mutex mMutex;
  std::condition_variable_any mChanged;
  std::vector<Idle> mIdle;
  int32_t mRunning = 0;
  int32_t mPrepareWanted = 0;
  // Counted for Prepare and not ready yet, started or still to be.
  int32_t mReadying = 0;
  FailedHelperStarts mFailedStarts;
  bool mEnded = false;
  std::set<int> mIds;
  // Last: it readies the helpers prepared and ends the idle ones; stopped before the rest
  // goes.
  std::jthread mKeeper;
};

}  // namespace fw
