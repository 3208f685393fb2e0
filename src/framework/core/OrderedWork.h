#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "framework/core/WorkerPool.h"

namespace fw {

// The tasks 0 to count - 1 run on a worker pool ahead of the one thread that takes their
// results, which it does one by one in the order of the tasks, each where it would have
// done the task itself. At most `ahead` tasks are queued, running or waiting to be taken at
// any time, so a long series holds no more than that many results.
//
// A task that throws answers Result{}, on its worker. Cancel, and the end of this object,
// drop the tasks not yet started, wait for the running ones and discard every result not
// taken: nothing a task makes arrives afterwards, and a task that captured references may
// have them go once Cancel returned.
template <class Result>
class OrderedWork {
public:
  using Task = std::function<Result(int32_t index)>;

  OrderedWork(std::shared_ptr<WorkerPool> pool, int32_t count, int32_t ahead, Task task)
      : mPool(std::move(pool)), mShared(std::make_shared<Shared>()), mCount(std::max(count, 0)),
        mAhead(std::max(ahead, 1)) {
    mShared->task = std::move(task);
    mShared->places.resize(static_cast<size_t>(mAhead));
    try {
      queueAhead();
    } catch (...) {
      // The tasks already queued must not run on after a failed start.
      Cancel();
      throw;
    }
  }
  ~OrderedWork() { Cancel(); }
  OrderedWork(const OrderedWork&) = delete;
  OrderedWork& operator=(const OrderedWork&) = delete;

  // The result of the next task, waiting for it; Result{} after the last one or a Cancel.
  Result Next() {
    if (mNext >= mCount || mCancelled) return Result{};
    Result result;
    {
      std::unique_lock lock(mShared->mutex);
      auto& place = mShared->places[placeOf(mNext)];
      mShared->finished.wait(lock, [&place] { return place.has_value(); });
      result = std::move(*place);
      place.reset();
    }
    ++mNext;
    // The freed place goes to the next task before this result is used, so the workers
    // keep busy while the taker draws.
    queueAhead();
    return result;
  }

  void Cancel() {
    if (mCancelled) return;
    mCancelled = true;
    std::unique_lock lock(mShared->mutex);
    mShared->cancelled = true;
    mShared->finished.wait(lock, [this] { return mShared->running == 0; });
    // Released here, on the taker's thread, and with them whatever the task captured.
    mShared->task = nullptr;
    for (auto& place : mShared->places) place.reset();
  }

private:
  struct Shared {
    std::mutex mutex;
    std::condition_variable finished;
    Task task;
    // The result of task i waits in place i % ahead; no two tasks in flight share one.
    std::vector<std::optional<Result>> places;
    bool cancelled = false;
    int32_t running = 0;
  };

  size_t placeOf(int32_t index) const { return static_cast<size_t>(index % mAhead); }

  void queueAhead() {
    const int32_t end = std::min(mCount, mNext + mAhead);
    for (; mQueued < end; ++mQueued) {
      const int32_t index = mQueued;
      const size_t place = placeOf(index);
      // The job holds the shared part, not this object: a job still queued after the end
      // finds it cancelled and returns.
      mPool->Submit([shared = mShared, index, place] { runTask(*shared, index, place); });
    }
  }

  static void runTask(Shared& shared, int32_t index, size_t place) {
    {
      std::lock_guard lock(shared.mutex);
      if (shared.cancelled) return;
      ++shared.running;
    }
    std::optional<Result> result;
    try {
      result.emplace(shared.task(index));
    } catch (...) {
      result.emplace();
    }
    {
      std::lock_guard lock(shared.mutex);
      shared.places[place] = std::move(result);
      --shared.running;
    }
    shared.finished.notify_all();
  }

  std::shared_ptr<WorkerPool> mPool;
  std::shared_ptr<Shared> mShared;
  int32_t mCount;
  int32_t mAhead;
  int32_t mNext = 0;
  int32_t mQueued = 0;
  bool mCancelled = false;
};

}  // namespace fw
