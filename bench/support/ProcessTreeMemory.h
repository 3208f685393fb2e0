#pragma once

#include <atomic>
#include <cstdint>
#include <stop_token>
#include <thread>
#include <vector>

namespace benchsupport {

// The processes below `root` (its children, theirs and so on) as they run now, found by the
// parent each names in /proc/<id>/stat: the system here lists no task's children itself.
std::vector<int> ProcessesBelow(int root);

// The proportional set size (Pss of /proc/<id>/smaps_rollup) of the process, in bytes; 0
// once it is gone. A page shared by several processes counts a share in each, so the sum
// over a program and its helpers is what they take together, their common libraries once.
int64_t ProportionalBytes(int process);

// The most memory a process and every process below it (the program's picture helpers)
// held together while this lived: their proportional set sizes summed, sampled on a thread
// of its own every few milliseconds, the processes below looked up again every tenth of a
// second so that a helper started for a failed one is counted too. A peak shorter than the
// samples' distance can be missed; a decode's memory lasts far longer.
class PeakMemoryOfTree {
public:
  explicit PeakMemoryOfTree(int root);
  ~PeakMemoryOfTree();
  PeakMemoryOfTree(const PeakMemoryOfTree&) = delete;
  PeakMemoryOfTree& operator=(const PeakMemoryOfTree&) = delete;

  // Ends the sampling; the figures below stay as they were then. Call it before the root is
  // reaped, so that its id can no longer stand for another process.
  void Stop();
  // In bytes.
  int64_t Peak() const { return mPeak; }
  // The most processes below the root seen at once: the helpers' number.
  int32_t MostBelow() const { return mMostBelow; }

private:
  void sample(std::stop_token stop);

  const int mRoot;
  std::atomic<int64_t> mPeak{0};
  std::atomic<int32_t> mMostBelow{0};
  std::jthread mSampler;
};

}  // namespace benchsupport
