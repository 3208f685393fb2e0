#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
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
#include "framework/media/PictureHelperService.h"

namespace fw {

// The picture helper processes of one program (PictureHelpers holds the program's own; a
// test builds one of its own, with its own patience): at most Most() at once, whatever the
// number of threads asking, started from one HelperLauncher. A helper is handed out only
// once it has said it is ready and is held to the limits the program sets on it from
// outside for good:
//   - memory: its data and its address space hard at its size at rest (read by the program,
//     not told by the helper), PictureHelperService::kFixedStateBytes and
//     Picture::kLargestDecodeMemory; the data limit counts no shared mapping, the address
//     space limit does;
//   - processor time: kLifetimeProcessorSeconds in all;
//   - no core file.
// While the program waits for a helper's message it looks at it every kWatchEvery and ends
// it once it has used its patience's processor time (and kProcessorMargin) or no processor
// time for its patience's standstill, or holds more memory than it was granted.
// One left idle for kIdleSeconds ends.
class PictureHelperPool {
public:
  static constexpr int32_t kIdleSeconds = 5;
  static constexpr int32_t kStandstillSeconds = 15;
  static constexpr std::chrono::milliseconds kProcessorMargin{500};
  static constexpr std::chrono::milliseconds kWatchEvery{100};
  // Each file's time many times over: a helper serves hundreds of photos before it is
  // replaced, and at worst a dozen files that take all their time.
  static constexpr int64_t kLifetimeProcessorSeconds = 12 * PictureHelperService::kProcessorSeconds;

  // How long the program waits for a helper at a file: until it has used its processor
  // time for it (and kProcessorMargin past it) or none for a standstill. Tests of helpers
  // that break it build a pool of their own with a shorter one, so as not to wait for the
  // real one.
  struct Patience {
    std::chrono::milliseconds ProcessorTime{PictureHelperService::kProcessorSeconds * 1000};
    std::chrono::milliseconds Standstill{kStandstillSeconds * 1000};
  };

  // A helper ready for a file, and its size at rest as the program read it once it said it
  // was ready: its limits are counted from that.
  struct Helper {
    std::unique_ptr<HelperProcess> Process;
    int64_t RestDataBytes = 0;
    int64_t RestResidentBytes = 0;

    explicit operator bool() const { return Process != nullptr; }
  };

  // With the program's own patience, or another.
  explicit PictureHelperPool(std::filesystem::path executable);
  PictureHelperPool(std::filesystem::path executable, Patience patience);
  // Ends every helper, as EndAll.
  ~PictureHelperPool();
  PictureHelperPool(const PictureHelperPool&) = delete;
  PictureHelperPool& operator=(const PictureHelperPool&) = delete;

  // A ready helper of its own for the caller, waiting while Most() are busy; none when none
  // can be started or the pool has ended.
  Helper Take();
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

  int32_t Most() const { return mMost; }
  const Patience& Waiting() const { return mPatience; }
  const std::filesystem::path& Executable() const { return mExecutable; }
  // The process ids of the helpers running now.
  std::vector<int> RunningIds();

  // The data memory a helper of `rest` bytes at rest may take with `decode` bytes granted for
  // decoding, and the memory it may hold in all with `memory` bytes granted for a file (the
  // file's bytes among them, as its pages count once it reads them).
  static int64_t DataLimit(int64_t rest, int64_t decode);
  static int64_t ResidentLimit(int64_t rest, int64_t memory);

  // The helper's next message, of at most `mostBytes`, waited for while it works within the
  // patience's processor time counted from `fromTicks`, does not stand still and holds no
  // more than `mostResident` bytes; nothing otherwise, or once it broke off.
  std::optional<MessageSocket::Message> Await(HelperProcess& helper, int64_t fromTicks, size_t mostBytes,
                                              int64_t mostResident) const;

private:
  struct Idle {
    Helper helper;
    std::chrono::steady_clock::time_point since;
  };

  // A new helper, started, counted and ready: none where it cannot be.
  Helper startReady();
  std::unique_ptr<HelperProcess> start();
  bool ready(Helper& helper) const;
  // Forgets a helper's id (before it is reaped, so that EndAll never signals an id the
  // system gave away again) and frees its place.
  void forget(std::unique_lock<std::mutex>& lock, int id);
  void keep(std::stop_token stop);
  void prepareNow(std::unique_lock<std::mutex>& lock, int32_t wanted);
  void endIdle(std::unique_lock<std::mutex>& lock, bool onlyGone);

  const std::filesystem::path mExecutable;
  const Patience mPatience;
  const int32_t mMost;
  HelperLauncher mLauncher;
  std::once_flag mToldMissing;
  std::mutex mMutex;
  std::condition_variable_any mChanged;
  std::vector<Idle> mIdle;
  int32_t mRunning = 0;
  int32_t mPrepareWanted = 0;
  // Started ahead by Prepare and not ready yet.
  int32_t mReadying = 0;
  bool mEnded = false;
  std::set<int> mIds;
  // Last: it readies the helpers prepared and ends the idle ones; stopped before the rest
  // goes.
  std::jthread mKeeper;
};

}  // namespace fw
