#pragma once

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdint>
#include <fstream>
#include <string>

namespace benchsupport {

// A field of /proc/self/status given in kB, in bytes.
inline int64_t StatusBytes(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field + ":", 0) == 0) return std::stoll(line.substr(field.size() + 1)) * 1024;
  }
  return 0;
}

// The most memory the process held during an iteration above what it held at the
// iteration's start: the kernel's high-water mark, reset before each iteration. Whatever
// allocates it (our classes, a library's own malloc) counts alike.
class PeakMemory {
public:
  void Start() {
    std::ofstream("/proc/self/clear_refs") << "5";
    mBase = StatusBytes("VmRSS");
  }
  void Stop() { mPeak = std::max(mPeak, StatusBytes("VmHWM") - mBase); }
  void Report(benchmark::State& state) const { state.counters["peak_MB"] = static_cast<double>(mPeak) / 1e6; }

private:
  int64_t mBase = 0;
  int64_t mPeak = 0;
};

}  // namespace benchsupport
