#pragma once

#include <algorithm>
#include <chrono>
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
//
// The taker is the event loop's thread, which must not sit still while the workers are
// busy with other work or starved of the processor. So it waits in one of two ways:
// - by default it runs a task that no worker has started yet (the workers being busy with
//   other work) itself, and waits only for a task a worker is running; fit for short
//   tasks, where the loop may not serve events in the middle (the rendering of a page);
// - with ServeWhileWaiting it never runs a task itself and calls the given function (which
//   serves the loop's events) again and again while it waits, in Next and in an explicit
//   Cancel; fit for long tasks in a loop that serves events anyway (the load of a folder).
//   An event served so that cancels the work ends the wait: Next answers Result{}.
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
      cancel(false);
      throw;
    }
  }
  ~OrderedWork() { cancel(false); }
  OrderedWork(const OrderedWork&) = delete;
  OrderedWork& operator=(const OrderedWork&) = delete;

  // Called while the taker waits longer than kServeAfter, at least every kServingPause;
  // see the class.
  void ServeWhileWaiting(std::function<void()> serve) { mServe = std::move(serve); }
  static constexpr std::chrono::milliseconds kServeAfter{50};
  static constexpr std::chrono::milliseconds kServingPause{10};
  // How long a taker that does not serve events leaves a queued task to the workers before
  // it does that task, and every later one no worker has started, itself.
  static constexpr std::chrono::milliseconds kTakeOverAfter{20};

  // The result of the next task, waiting for it; Result{} after the last one or a Cancel.
  Result Next() {
    if (mNext >= mCount || mCancelled) return Result{};
    Result result;
    {
      std::unique_lock lock(mShared->mutex);
      auto& place = mShared->places[placeOf(mNext)];
      if (!mServe && !place.started && !mTakingOver) {
        // Free workers start a task at once (and finish a short one soon); one still
        // queued after that waits behind other work.
        mShared->finished.wait_for(lock, kTakeOverAfter, [&place] { return place.result.has_value(); });
        mTakingOver = !place.started;
      }
      if (!mServe && !place.started) {
        // Still queued behind other work: the taker does it now, and the queued job,
        // finding it started, returns at once.
        place.started = true;
        lock.unlock();
        result = runGuarded(*mShared, mNext);
      } else {
        awaitResult(lock,
                    [this, &place] { return place.result.has_value() || mShared->cancelled; });
        // A Cancel from an event served meanwhile ends the wait; nothing comes after it.
        if (mShared->cancelled) return Result{};
        result = std::move(*place.result);
        place.result.reset();
      }
    }
    ++mNext;
    // The freed place goes to the next task before this result is used, so the workers
    // keep busy while the taker draws.
    queueAhead();
    return result;
  }

  void Cancel() { cancel(true); }

private:
  // The state of one task in flight, in the place its result waits in.
  struct Place {
    int32_t index = -1;
    // Taken from the queue by a worker, or by the taker itself.
    bool started = false;
    std::optional<Result> result;
  };
  struct Shared {
    std::mutex mutex;
    std::condition_variable finished;
    Task task;
    // Task i waits in place i % ahead; no two tasks in flight share one.
    std::vector<Place> places;
    bool cancelled = false;
    int32_t running = 0;
  };

  size_t placeOf(int32_t index) const { return static_cast<size_t>(index % mAhead); }

  template <class Done>
  void awaitResult(std::unique_lock<std::mutex>& lock, Done done) {
    if (!mServe) {
      mShared->finished.wait(lock, done);
      return;
    }
    // A result that comes soon is taken without serving: events wait for the pump after
    // the entry, as they would with the workers idle.
    if (mShared->finished.wait_for(lock, kServeAfter, done)) return;
    while (!done()) {
      lock.unlock();
      mServe();
      lock.lock();
      mShared->finished.wait_for(lock, kServingPause, done);
    }
  }

  // `serving`: whether the wait may serve events; the end of the object waits plainly,
  // as it may come while an exception passes.
  void cancel(bool serving) {
    if (mCancelled) return;
    mCancelled = true;
    std::unique_lock lock(mShared->mutex);
    mShared->cancelled = true;
    if (serving) {
      awaitResult(lock, [this] { return mShared->running == 0; });
    } else {
      mShared->finished.wait(lock, [this] { return mShared->running == 0; });
    }
    // Released here, on the taker's thread, and with them whatever the task captured.
    mShared->task = nullptr;
    for (auto& place : mShared->places) place.result.reset();
  }

  void queueAhead() {
    const int32_t end = std::min(mCount, mNext + mAhead);
    for (; mQueued < end; ++mQueued) {
      const int32_t index = mQueued;
      const size_t place = placeOf(index);
      {
        std::lock_guard lock(mShared->mutex);
        mShared->places[place] = Place{index, false, std::nullopt};
      }
      // The job holds the shared part, not this object: a job still queued after the end
      // finds it cancelled and returns.
      mPool->Submit([shared = mShared, index, place] { runTask(*shared, index, place); });
    }
  }

  static Result runGuarded(Shared& shared, int32_t index) {
    try {
      return shared.task(index);
    } catch (...) {
      return Result{};
    }
  }

  static void runTask(Shared& shared, int32_t index, size_t place) {
    {
      std::lock_guard lock(shared.mutex);
      Place& mine = shared.places[place];
      if (shared.cancelled || mine.index != index || mine.started) return;
      mine.started = true;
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
      shared.places[place].result = std::move(result);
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
  bool mTakingOver = false;
  std::function<void()> mServe;
};

}  // namespace fw
