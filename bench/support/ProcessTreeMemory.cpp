#include "bench/support/ProcessTreeMemory.h"

#include <algorithm>
#include <chrono>
#include <map>

#include "support/ProcStatus.h"

namespace benchsupport {

namespace {

constexpr auto kSampleDistance = std::chrono::milliseconds(5);
// Looking the processes up reads every process's stat file, some hundreds of them: done
// every 20 samples only (a tenth of a second), so the sampler takes little of the processor
// the measured load shares with it. A helper started meanwhile holds little yet.
constexpr int kSamplesPerLookUp = 20;

}  // namespace

std::vector<int> ProcessesBelow(int root) {
  std::multimap<int, int> childrenOf;
  for (int process : testsupport::ProcessIds()) {
    const auto stat = testsupport::StatOf(process);
    if (stat && stat->parent > 0) childrenOf.emplace(stat->parent, process);
  }
  std::vector<int> below;
  std::vector<int> toVisit{root};
  while (!toVisit.empty()) {
    const int parent = toVisit.back();
    toVisit.pop_back();
    const auto [first, last] = childrenOf.equal_range(parent);
    for (auto it = first; it != last; ++it) {
      below.push_back(it->second);
      toVisit.push_back(it->second);
    }
  }
  return below;
}

int64_t ProportionalBytes(int process) { return std::max<int64_t>(testsupport::ProportionalKiB(process), 0) * 1024; }

PeakMemoryOfTree::PeakMemoryOfTree(int root)
    : mRoot(root), mSampler([this](std::stop_token stop) { sample(stop); }) {}

PeakMemoryOfTree::~PeakMemoryOfTree() { Stop(); }

void PeakMemoryOfTree::Stop() {
  mSampler.request_stop();
  if (mSampler.joinable()) mSampler.join();
}

void PeakMemoryOfTree::sample(std::stop_token stop) {
  std::vector<int> below;
  for (int round = 0; !stop.stop_requested(); ++round) {
    if (round % kSamplesPerLookUp == 0) {
      below = ProcessesBelow(mRoot);
      mMostBelow = std::max(mMostBelow.load(), static_cast<int32_t>(below.size()));
    }
    int64_t bytes = ProportionalBytes(mRoot);
    for (int process : below) bytes += ProportionalBytes(process);
    mPeak = std::max(mPeak.load(), bytes);
    std::this_thread::sleep_for(kSampleDistance);
  }
}

}  // namespace benchsupport
