#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

#include "framework/core/HelperProcess.h"
#include "framework/core/MessageSocket.h"
#include "framework/media/PictureHelperService.h"

namespace fw {

// How the program holds a picture helper from outside while it waits for its messages, and
// how much memory its limits leave it. A watch begins when the helper is handed something
// to answer (a file, or its start, until it says it is ready) and lasts for the whole
// answer, all its messages: every kEvery the program looks at the helper, whether bytes
// came meanwhile or not, and ends the wait once the helper
//   - has used its patience's processor time for the answer (and kProcessorMargin past it),
//   - has used no processor time for its patience's standstill,
//   - has not answered within its patience's wall-clock bound, however it spends its time
//     (a byte now and then, a little work every few seconds),
//   - holds more memory than it was granted (resident, the file's pages among it),
//   - holds more than kMostSharedBytes of shared memory of its own, which no data limit
//     counts and a decoder has no use for (the pages of the file it answers, which show as
//     shared memory where the file lies on a tmpfs, are the program's gift and allowed on
//     top; the resident hold counts them wherever the file lies),
//   - or runs more than kMostThreads threads, each of which takes a process id and a kernel
//     stack, and none of which any resident figure shows.
// These looks hold any code the helper runs, as its own list of system calls holds only the
// real helper's.
class PictureHelperWatch {
public:
  static constexpr std::chrono::milliseconds kEvery{100};
  static constexpr std::chrono::milliseconds kProcessorMargin{500};
  static constexpr int32_t kStandstillSeconds = 15;
  // An honest helper holds no shared memory at rest or at work, in the sanitizers' builds
  // too: a few MiB leave room for whatever a library maps so, and none for a hoard.
  static constexpr int64_t kMostSharedBytes = int64_t{4} << 20;
  // A helper runs its main thread and Qt's pool (a thread a core, at most
  // PictureHelperService::kMostPoolThreads), all started before its first file.
  static constexpr int64_t kMostThreads = 64;
  static_assert(PictureHelperService::kMostPoolThreads + 16 <= kMostThreads);
  // The whole answer to a file, header read and decode together, all its messages: about
  // twice the slowest honest answer of the largest pictures the limits admit, on a machine
  // loaded to four times its cores by other sessions, with the helper niced as it is (16 s,
  // a lossy WebP of 8192 x 8192 pixels of noise). The sanitizers' builds run a decode
  // several times slower and are held wider, in step with their processor time.
  static constexpr int32_t kAnswerSeconds =
      PictureHelperService::kUnderSanitizer ? static_cast<int32_t>(9 * PictureHelperService::kProcessorSeconds / 2) : 30;

  // How long the program waits for a helper's answer. Tests of helpers that break it build a
  // pool of their own with a shorter one, so as not to wait for the real one.
  struct Patience {
    std::chrono::milliseconds ProcessorTime{PictureHelperService::kProcessorSeconds * 1000};
    std::chrono::milliseconds Standstill{kStandstillSeconds * 1000};
    std::chrono::milliseconds Answer{kAnswerSeconds * 1000};
    // Run before each look at the helper, with its id: a test's way to meet the helper in a
    // state of its choosing there. None in the program.
    std::function<void(int helper)> BeforeLook = {};
  };

  // The memory a helper may take, in any one measure of it (its data, what it holds
  // resident, its address space) that stood at `rest` once it was ready, with `granted`
  // bytes granted to it for a file. The sanitizers map and keep memory of their own for
  // every allocation (shadow, quarantine, redzones) that cannot be done without: their
  // builds are held within limits wide enough for that, which only keep a runaway decode
  // from taking the machine.
  static int64_t MemoryLimit(int64_t rest, int64_t granted);

  // A watch from now on, for a helper whose resident memory is held to `mostResident` and
  // that was handed a file of `handedBytes` to answer; none where the helper is gone.
  static std::optional<PictureHelperWatch> Begin(HelperProcess& helper, const Patience& patience,
                                                 int64_t mostResident, int64_t handedBytes = 0);

  // The helper's processor time when the watch began.
  int64_t FromTicks() const { return mFromTicks; }
  // The resident memory the helper may hold from now on, as a grant changed it.
  void HoldResidentTo(int64_t mostResident) { mMostResident = mostResident; }

  // The helper's next message, of at most `mostBytes`; nothing where the helper broke off
  // within it. A message it sent whole before a look ended the wait is its answer all the
  // same, but none after it: once a look has failed, every later wait answers nothing.
  std::optional<MessageSocket::Message> Await(size_t mostBytes);
  // Whether a look ended a wait: the helper is gone, or past a bound, and is trusted with
  // nothing more, whatever it answered.
  bool LookFailed() const { return mLookFailed; }
  // Whether the last Await answered nothing before a byte of the message came because the
  // helper was gone: its end of the socket closed, or a look found it ended. One a look
  // found past a bound is not gone: the program ends it.
  bool GoneBeforeAByte() const { return mGoneBeforeAByte; }

private:
  PictureHelperWatch(HelperProcess& helper, const Patience& patience, int64_t fromTicks, int64_t mostResident,
                     int64_t mostShared);
  // One look: whether the helper is there and within every bound, the last change of its
  // processor time kept in `lastTicks` and `lastChange`; one found gone is noted so.
  bool withinBounds(int64_t mostTicks, std::optional<int64_t>& lastTicks,
                    std::chrono::steady_clock::time_point& lastChange);

  HelperProcess* mHelper;
  Patience mPatience;
  int64_t mFromTicks;
  int64_t mMostResident;
  int64_t mMostShared;
  std::chrono::steady_clock::time_point mDeadline;
  bool mLookFailed = false;
  // A look failed as the helper's state could no longer be read: it had ended.
  bool mFoundGone = false;
  bool mGoneBeforeAByte = false;
};

}  // namespace fw
