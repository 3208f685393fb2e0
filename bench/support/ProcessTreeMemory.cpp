#include "bench/support/ProcessTreeMemory.h"

#include <dirent.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <fstream>
#include <map>
#include <string>

namespace benchsupport {

namespace {

constexpr auto kSampleDistance = std::chrono::milliseconds(5);
// Looking the processes up reads every process's stat file, some hundreds of them: done
// every 20 samples only (a tenth of a second), so the sampler takes little of the processor
// the measured load shares with it. A helper started meanwhile holds little yet.
constexpr int kSamplesPerLookUp = 20;

// The parent named in /proc/<id>/stat, or -1. Its second field, the command's name, is in
// parentheses and may hold any character: the fields after it are found from its last ')'.
int parentOf(const std::string& process) {
  std::ifstream stat("/proc/" + process + "/stat");
  std::string text;
  if (!std::getline(stat, text)) return -1;
  const size_t nameEnd = text.rfind(')');
  // ") S 1234 ...": the state, then the parent.
  if (nameEnd == std::string::npos || nameEnd + 4 >= text.size()) return -1;
  const size_t parentStart = text.find(' ', nameEnd + 2);
  if (parentStart == std::string::npos) return -1;
  int parent = -1;
  const char* begin = text.data() + parentStart + 1;
  std::from_chars(begin, text.data() + text.size(), parent);
  return parent;
}

}  // namespace

std::vector<int> ProcessesBelow(int root) {
  std::multimap<int, int> childrenOf;
  if (DIR* proc = ::opendir("/proc")) {
    while (const dirent* entry = ::readdir(proc)) {
      int process = 0;
      const std::string name = entry->d_name;
      const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), process);
      if (error != std::errc() || end != name.data() + name.size()) continue;
      const int parent = parentOf(name);
      if (parent > 0) childrenOf.emplace(parent, process);
    }
    ::closedir(proc);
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

int64_t ProportionalBytes(int process) {
  std::ifstream rollup("/proc/" + std::to_string(process) + "/smaps_rollup");
  std::string line;
  while (std::getline(rollup, line)) {
    if (line.rfind("Pss:", 0) != 0) continue;
    const size_t digits = line.find_first_of("0123456789");
    if (digits == std::string::npos) return 0;
    int64_t kilobytes = 0;
    std::from_chars(line.data() + digits, line.data() + line.size(), kilobytes);
    return kilobytes * 1024;
  }
  return 0;
}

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
