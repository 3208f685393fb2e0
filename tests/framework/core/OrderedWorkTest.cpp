#include "framework/core/OrderedWork.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "framework/core/UsableCores.h"
#include "framework/core/WorkerPool.h"

namespace {

using namespace std::chrono_literals;

// Holds every task that reaches it until released, and counts what ran.
class Gate {
public:
  void Pass() {
    std::unique_lock lock(mMutex);
    ++mArrived;
    mChanged.notify_all();
    mChanged.wait(lock, [this] { return mOpen; });
  }
  void Open() {
    std::lock_guard lock(mMutex);
    mOpen = true;
    mChanged.notify_all();
  }
  void WaitForArrivals(int32_t count) {
    std::unique_lock lock(mMutex);
    mChanged.wait(lock, [&] { return mArrived >= count; });
  }
  int32_t Arrived() {
    std::lock_guard lock(mMutex);
    return mArrived;
  }

private:
  std::mutex mMutex;
  std::condition_variable mChanged;
  bool mOpen = false;
  int32_t mArrived = 0;
};

TEST(OrderedWorkTest, ResultsComeInTheOrderOfTheTasksWhateverOrderTheyFinishIn) {
  for (int32_t workers : {1, 2, 8}) {
    SCOPED_TRACE(workers);
    auto pool = std::make_shared<fw::WorkerPool>(workers);
    // Early tasks take longest, so later ones finish first where there are threads for them.
    fw::OrderedWork<std::string> work(pool, 40, 6, [](int32_t index) {
      std::this_thread::sleep_for(std::chrono::microseconds((40 - index) * 50));
      return "task " + std::to_string(index);
    });
    for (int32_t index = 0; index < 40; ++index) EXPECT_EQ(work.Next(), "task " + std::to_string(index));
    // Past the end there is nothing more.
    EXPECT_EQ(work.Next(), "");
  }
}

TEST(OrderedWorkTest, NoMoreThanTheTasksAheadAreStartedBeforeTheirResultsAreTaken) {
  auto pool = std::make_shared<fw::WorkerPool>(8);
  Gate gate;
  std::atomic<int32_t> started{0};
  fw::OrderedWork<int32_t> work(pool, 10000, 5, [&](int32_t index) {
    ++started;
    gate.Pass();
    return index;
  });
  gate.WaitForArrivals(5);
  // Eight threads, but five tasks ahead: the others wait for results to be taken.
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(started.load(), 5);
  gate.Open();
  EXPECT_EQ(work.Next(), 0);
  EXPECT_EQ(work.Next(), 1);
  // Two taken, so at most seven have started.
  std::this_thread::sleep_for(20ms);
  EXPECT_LE(started.load(), 7);
}

TEST(OrderedWorkTest, ATaskThatThrowsAnswersTheEmptyResultAndTheOthersGoOn) {
  auto pool = std::make_shared<fw::WorkerPool>(2);
  fw::OrderedWork<std::shared_ptr<int32_t>> work(pool, 4, 2, [](int32_t index) {
    if (index == 1) throw std::runtime_error("a picture that cannot be read");
    if (index == 2) throw 42;  // not even an exception class
    return std::make_shared<int32_t>(index);
  });
  auto first = work.Next();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(*first, 0);
  EXPECT_EQ(work.Next(), nullptr);
  EXPECT_EQ(work.Next(), nullptr);
  auto last = work.Next();
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(*last, 3);
}

TEST(OrderedWorkTest, CancelDropsTheQueuedTasksWaitsForTheRunningOnesAndHandsOutNothingMore) {
  auto pool = std::make_shared<fw::WorkerPool>(2);
  Gate gate;
  std::atomic<int32_t> finished{0};
  auto work = std::make_unique<fw::OrderedWork<int32_t>>(pool, 100, 6, [&](int32_t index) {
    gate.Pass();
    std::this_thread::sleep_for(10ms);
    ++finished;
    return index + 1;
  });
  gate.WaitForArrivals(2);
  // Both threads hold a task; four more are queued. Cancel returns only when the two
  // running ones are done, and the queued ones never start.
  std::thread opener([&] {
    std::this_thread::sleep_for(20ms);
    gate.Open();
  });
  work->Cancel();
  EXPECT_EQ(finished.load(), 2);
  EXPECT_EQ(work->Next(), 0);
  work.reset();
  opener.join();
  // The pool runs on for others, and the dropped tasks stay dropped.
  fw::OrderedWork<int32_t> later(pool, 3, 3, [](int32_t index) { return index * 10; });
  EXPECT_EQ(later.Next(), 0);
  EXPECT_EQ(later.Next(), 10);
  EXPECT_EQ(later.Next(), 20);
  EXPECT_EQ(gate.Arrived(), 2);
  EXPECT_EQ(finished.load(), 2);
}

TEST(OrderedWorkTest, TheEndOfTheWorkCancelsItSoItsTasksNeverOutliveWhatTheyReference) {
  auto pool = std::make_shared<fw::WorkerPool>(4);
  for (int round = 0; round < 20; ++round) {
    auto values = std::make_unique<std::vector<int32_t>>(1000, round);
    {
      fw::OrderedWork<int32_t> work(pool, 1000, 8, [&values](int32_t index) {
        return (*values)[static_cast<size_t>(index)];
      });
      EXPECT_EQ(work.Next(), round);
    }
    // Gone right after the work ended: a task still running would read freed memory, which
    // the sanitizers report.
    values.reset();
  }
}

// Holds the pool's threads with jobs of another series, as a load's large pictures do; the
// gate opens by itself after a while, so a taker that waits for them fails instead of
// hanging.
class BusyPool {
public:
  BusyPool(std::shared_ptr<fw::WorkerPool> pool, int32_t jobs) {
    for (int32_t i = 0; i < jobs; ++i) pool->Submit([this] { mGate.Pass(); });
    mGate.WaitForArrivals(jobs);
    mOpener = std::thread([this] {
      std::unique_lock lock(mMutex);
      mReleased.wait_for(lock, 3s, [this] { return mRelease; });
      mGate.Open();
    });
  }
  ~BusyPool() { Release(); mOpener.join(); }
  BusyPool(const BusyPool&) = delete;
  BusyPool& operator=(const BusyPool&) = delete;

  void Release() {
    std::lock_guard lock(mMutex);
    mRelease = true;
    mReleased.notify_all();
  }
  Gate& Held() { return mGate; }

private:
  Gate mGate;
  std::mutex mMutex;
  std::condition_variable mReleased;
  bool mRelease = false;
  std::thread mOpener;
};

TEST(OrderedWorkTest, TheTakerDoesATaskNoWorkerHasStartedItselfEachOnce) {
  auto pool = std::make_shared<fw::WorkerPool>(2);
  BusyPool busy(pool, 2);
  std::mutex mutex;
  std::vector<std::thread::id> ranOn(6);
  std::atomic<int32_t> runs{0};
  const auto start = std::chrono::steady_clock::now();
  {
    fw::OrderedWork<int32_t> work(pool, 6, 3, [&](int32_t index) {
      ++runs;
      std::lock_guard lock(mutex);
      ranOn[static_cast<size_t>(index)] = std::this_thread::get_id();
      return index * 2;
    });
    for (int32_t index = 0; index < 6; ++index) EXPECT_EQ(work.Next(), index * 2);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s) << "waited for the busy workers";
    busy.Release();
  }
  // The queued jobs of the tasks done here found them started and did nothing.
  pool.reset();
  EXPECT_EQ(runs.load(), 6);
  for (const auto& thread : ranOn) EXPECT_EQ(thread, std::this_thread::get_id());
}

TEST(OrderedWorkTest, ATakerThatServesWhileWaitingLeavesTheTasksToTheWorkers) {
  auto pool = std::make_shared<fw::WorkerPool>(1);
  auto busy = std::make_unique<BusyPool>(pool, 1);
  std::atomic<int32_t> served{0};
  std::mutex mutex;
  std::vector<std::thread::id> ranOn(3);
  fw::OrderedWork<int32_t> work(pool, 3, 2, [&](int32_t index) {
    std::lock_guard lock(mutex);
    ranOn[static_cast<size_t>(index)] = std::this_thread::get_id();
    return index + 1;
  });
  // The events are served while the one thread is held; after a few, it is let go.
  work.ServeWhileWaiting([&] {
    if (++served == 5) busy->Release();
  });
  EXPECT_EQ(work.Next(), 1);
  EXPECT_GE(served.load(), 5);
  EXPECT_EQ(work.Next(), 2);
  EXPECT_EQ(work.Next(), 3);
  busy.reset();
  std::lock_guard lock(mutex);
  for (const auto& thread : ranOn) EXPECT_NE(thread, std::this_thread::get_id());
}

TEST(OrderedWorkTest, ACancelThatServesWhileWaitingStillWaitsForTheRunningTask) {
  auto pool = std::make_shared<fw::WorkerPool>(1);
  Gate gate;
  std::atomic<bool> finished{false};
  fw::OrderedWork<int32_t> work(pool, 4, 2, [&](int32_t index) {
    gate.Pass();
    finished = true;
    return index;
  });
  gate.WaitForArrivals(1);
  std::atomic<int32_t> served{0};
  work.ServeWhileWaiting([&] {
    if (++served == 3) gate.Open();
  });
  work.Cancel();
  EXPECT_GE(served.load(), 3);
  EXPECT_TRUE(finished.load());
  EXPECT_EQ(work.Next(), 0);
}

// An event served while Next waits ("New" in the pump of a load) cancels the work.
TEST(OrderedWorkTest, ACancelFromAnEventServedWhileNextWaitsEndsThatWait) {
  auto pool = std::make_shared<fw::WorkerPool>(1);
  Gate gate;
  fw::OrderedWork<int32_t> work(pool, 3, 2, [&](int32_t index) {
    gate.Pass();
    return index + 1;
  });
  gate.WaitForArrivals(1);
  struct StillWaiting {};
  int32_t served = 0;
  work.ServeWhileWaiting([&] {
    ++served;
    if (served == 3) work.Cancel();
    // The Cancel serves events too while it waits for the running task, which goes then.
    if (served > 3) gate.Open();
    // Far beyond what a wait that ends needs: a Next that goes on waiting is stopped here.
    if (served > 200) throw StillWaiting{};
  });
  int32_t result = -1;
  try {
    result = work.Next();
  } catch (const StillWaiting&) {
    ADD_FAILURE() << "Next went on waiting after the Cancel";
  }
  EXPECT_EQ(result, 0);
  EXPECT_EQ(work.Next(), 0);
  EXPECT_LT(served, 200);
}

TEST(WorkerPoolTest, RunsEveryJobOnItsOwnThreadsAndJoinsThemWhenItGoes) {
  std::mutex mutex;
  std::set<std::thread::id> threads;
  std::atomic<int32_t> ran{0};
  {
    fw::WorkerPool pool(3);
    EXPECT_EQ(pool.Workers(), 3);
    for (int i = 0; i < 30; ++i) {
      pool.Submit([&] {
        std::this_thread::sleep_for(1ms);
        std::lock_guard lock(mutex);
        threads.insert(std::this_thread::get_id());
        ++ran;
      });
    }
    while (ran.load() < 30) std::this_thread::sleep_for(1ms);
    pool.Submit([] { throw std::runtime_error("ends this job only"); });
    pool.Submit([&] { ++ran; });
    while (ran.load() < 31) std::this_thread::sleep_for(1ms);
  }
  EXPECT_LE(threads.size(), 3u);
  EXPECT_EQ(threads.count(std::this_thread::get_id()), 0u);
}

TEST(WorkerPoolTest, JobsStillQueuedWhenThePoolGoesNeverRun) {
  Gate gate;
  std::atomic<bool> queuedRan{false};
  std::thread opener;
  {
    fw::WorkerPool pool(1);
    pool.Submit([&] { gate.Pass(); });
    pool.Submit([&] { queuedRan = true; });
    gate.WaitForArrivals(1);
    // The pool goes while its one thread still holds the first job.
    opener = std::thread([&] {
      std::this_thread::sleep_for(20ms);
      gate.Open();
    });
  }
  opener.join();
  EXPECT_FALSE(queuedRan.load());
}

struct WorkersCase {
  const char* setting;  // nullptr: not set
  int32_t expected;     // 0: the cores the process may use
};

TEST(WorkerPoolTest, TheNumberOfThreadsComesFromTheEnvironmentOrTheCoresTheProcessMayUse) {
  const int32_t hardware = fw::UsableCores::OfProcess();
  const WorkersCase cases[] = {{nullptr, 0}, {"1", 1},  {"2", 2},   {"1000", 64},
                               {"0", 0},     {"-3", 0}, {"two", 0}, {"3x", 0}, {"", 0}};
  for (const WorkersCase& c : cases) {
    SCOPED_TRACE(c.setting ? c.setting : "(not set)");
    if (c.setting)
      setenv(fw::WorkerPool::kWorkersVariable, c.setting, 1);
    else
      unsetenv(fw::WorkerPool::kWorkersVariable);
    EXPECT_EQ(fw::WorkerPool::ConfiguredWorkers(),
              c.expected > 0 ? c.expected : std::min(hardware, fw::WorkerPool::kMostWorkers));
  }
  unsetenv(fw::WorkerPool::kWorkersVariable);
  EXPECT_EQ(fw::WorkerPool(0).Workers(), 1);
  EXPECT_EQ(fw::WorkerPool(500).Workers(), fw::WorkerPool::kMostWorkers);
}

TEST(WorkerPoolTest, WithoutASettingAProcessHeldToOneCoreGetsOneThread) {
  unsetenv(fw::WorkerPool::kWorkersVariable);
  int32_t workers = 0;
  std::thread held([&] {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    ASSERT_EQ(pthread_setaffinity_np(pthread_self(), sizeof one, &one), 0);
    workers = fw::WorkerPool::ConfiguredWorkers();
  });
  held.join();
  EXPECT_EQ(workers, 1);
}

struct Priority {
  int nice = 0;
  int policy = SCHED_OTHER;
};

Priority priorityOfThisThread() {
  Priority priority;
  errno = 0;
  priority.nice = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
  priority.policy = sched_getscheduler(0);
  return priority;
}

TEST(WorkerPoolTest, ThePoolsThreadsRunBelowTheThreadThatMadeIt) {
  // The maker's nice value, raised first as far as the case asks (any thread may).
  for (int makerNice : {0, 5, 15, 19}) {
    SCOPED_TRACE(makerNice);
    Priority maker;
    Priority worker;
    std::thread making([&] {
      const int own = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
      if (makerNice > own) setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), makerNice);
      maker = priorityOfThisThread();
      fw::WorkerPool pool(2);
      std::atomic<bool> done{false};
      pool.Submit([&] {
        worker = priorityOfThisThread();
        done = true;
      });
      while (!done.load()) std::this_thread::sleep_for(1ms);
    });
    making.join();
    if (maker.nice < 19) {
      EXPECT_EQ(worker.nice, std::min(maker.nice + fw::WorkerPool::kNicerBy, 19));
      EXPECT_EQ(worker.policy, maker.policy);
    } else {
      EXPECT_EQ(worker.policy, SCHED_IDLE);
    }
  }
}

}  // namespace
