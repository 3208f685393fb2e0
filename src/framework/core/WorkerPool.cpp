#include "framework/core/WorkerPool.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "framework/core/UsableCores.h"

namespace fw {

namespace {

constexpr int kNicest = 19;

// Called by a worker on itself: a thread's nice value is its own on Linux, and a new thread
// starts with its maker's. Raising one's own nice value needs no privilege.
void runBelowTheMaker() {
  const pid_t self = gettid();
  errno = 0;
  const int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(self));
  if (nice == -1 && errno != 0) return;
  if (nice < kNicest) {
    setpriority(PRIO_PROCESS, static_cast<id_t>(self),
                std::min(nice + WorkerPool::kNicerBy, kNicest));
    return;
  }
  sched_param parameters{};
  parameters.sched_priority = 0;
  pthread_setschedparam(pthread_self(), SCHED_IDLE, &parameters);
}

}  // namespace

WorkerPool::WorkerPool(int32_t workers) {
  const int32_t count = std::clamp(workers, 1, kMostWorkers);
  mThreads.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i)
    mThreads.emplace_back([this](std::stop_token stop) { run(stop); });
}

WorkerPool::~WorkerPool() {
  // Every thread is told first, so none waits for another's join to hear it.
  for (auto& thread : mThreads) thread.request_stop();
  mThreads.clear();
}

void WorkerPool::Submit(std::function<void()> job) {
  {
    std::lock_guard lock(mMutex);
    mJobs.push_back(std::move(job));
  }
  mQueued.notify_one();
}

void WorkerPool::run(std::stop_token stop) {
  runBelowTheMaker();
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(mMutex);
      // A stop leaves the jobs still queued where they are, to go with the pool.
      if (!mQueued.wait(lock, stop, [this] { return !mJobs.empty(); }) || stop.stop_requested())
        return;
      job = std::move(mJobs.front());
      mJobs.pop_front();
    }
    // Nothing may leave a worker thread: an exception here would end the program.
    try {
      job();
    } catch (...) {
    }
  }
}

int32_t WorkerPool::ConfiguredWorkers() {
  if (const char* text = std::getenv(kWorkersVariable)) {
    int32_t value = 0;
    const char* end = text + std::strlen(text);
    const auto [rest, error] = std::from_chars(text, end, value);
    if (error == std::errc() && rest == end && value >= 1) return std::min(value, kMostWorkers);
  }
  return std::clamp(UsableCores::OfProcess(), 1, kMostWorkers);
}

}  // namespace fw
