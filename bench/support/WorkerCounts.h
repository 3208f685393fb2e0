#pragma once

#include <benchmark/benchmark.h>

class Window1;

namespace benchsupport {

// The picture work of a benchmark measured with the main window's whole pool (argument 0:
// as many threads as it takes by default) and limited to 1 and 2 threads, so the gain of
// each core shows beside the programs it is compared with.
void WorkerCounts(benchmark::internal::Benchmark* benchmark);
// The window's pool as the run's argument asks; labels the run with its number of threads.
void UseWorkersOfRun(benchmark::State& state, Window1& window);
// The window's pool back at its default size, for the benchmarks that follow.
void UseDefaultWorkers(Window1& window);

}  // namespace benchsupport
