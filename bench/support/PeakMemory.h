#pragma once

#include <unistd.h>

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdint>
#include <string>

#include "support/ProcStatus.h"

namespace benchsupport {

// A field of this process's status given in kB, in bytes.
inline int64_t StatusBytes(const std::string& field) {
  return std::max<int64_t>(testsupport::StatusNumber(::getpid(), field + ":"), 0) * 1024;
}

// The most memory the process held during an iteration above what it held at the
// iteration's start: the kernel's high-water mark, reset before each iteration. Whatever
// allocates it (our classes, a library's own malloc) counts alike.
class PeakMemory {
public:
  void Start() {
    testsupport::ResetPeakMemory();
    mBase = StatusBytes("VmRSS");
  }
  void Stop() { mPeak = std::max(mPeak, StatusBytes("VmHWM") - mBase); }
  void Report(benchmark::State& state) const { state.counters["peak_MB"] = static_cast<double>(mPeak) / 1e6; }

private:
  int64_t mBase = 0;
  int64_t mPeak = 0;
};

}  // namespace benchsupport
