/*
 * Gives benchmarks a workers argument of 0, 1 or 2 and sizes a window's pool by it, where 0 means
 * the configured count.
 */
#include "bench/support/WorkerCounts.h"

#include <cstdint>
#include <string>

#include "framework/core/WorkerPool.h"
#include "page/Window1.h"

namespace benchsupport {

void WorkerCounts(benchmark::internal::Benchmark* benchmark) {
  benchmark->ArgName("workers")->Arg(0)->Arg(1)->Arg(2);
}

void UseWorkersOfRun(benchmark::State& state, Window1& window) {
  const auto asked = static_cast<int32_t>(state.range(0));
  window.UseWorkers(asked > 0 ? asked : fw::WorkerPool::ConfiguredWorkers());
  // The label reads the pool's count back, so argument 0 shows its actual thread number.
  state.SetLabel(std::to_string(window.Workers()->Workers()) + " threads");
}

void UseDefaultWorkers(Window1& window) { window.UseWorkers(fw::WorkerPool::ConfiguredWorkers()); }

}  // namespace benchsupport
