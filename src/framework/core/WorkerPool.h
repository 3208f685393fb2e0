#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

namespace fw {

// A fixed number of threads that run queued jobs, first queued first started. The threads
// are joined when the pool goes: a job running then finishes, jobs still queued are
// dropped without running. A job that throws ends itself only, never its thread.
//
// Jobs touch no window, canvas or page state: what they make is handed back to the event
// loop's thread (see OrderedWork), which alone shows it. The threads run below the thread
// that made the pool in scheduling priority, so a machine busy with their work still gives
// that thread (the window's) the processor whenever it has something to do.
class WorkerPool {
public:
  // The environment variable that sets the number of threads, for measuring and testing
  // with fewer than the machine's cores.
  static constexpr const char* kWorkersVariable = "BILDSEITE_WORKERS";
  // More threads than this only wait on the disk and each other.
  static constexpr int32_t kMostWorkers = 64;
  // How much nicer than the thread that makes the pool its threads run; one already at the
  // nicest value runs them in the idle class instead.
  static constexpr int32_t kNicerBy = 10;

  // At least one thread, at most kMostWorkers.
  explicit WorkerPool(int32_t workers);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  int32_t Workers() const { return static_cast<int32_t>(mThreads.size()); }
  void Submit(std::function<void()> job);

  // The number of threads a pool is made with: kWorkersVariable when it holds a whole
  // number from 1 on, else the cores the process may use (UsableCores); at least 1, at
  // most kMostWorkers.
  static int32_t ConfiguredWorkers();

private:
  void run(std::stop_token stop);

  std::mutex mMutex;
  std::condition_variable_any mQueued;
  std::deque<std::function<void()>> mJobs;
  // Last, so the threads are stopped and joined before the queue they read goes.
  std::vector<std::jthread> mThreads;
};

}  // namespace fw
