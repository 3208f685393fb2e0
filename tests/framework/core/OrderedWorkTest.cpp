#include "framework/core/OrderedWork.h"

#include <gtest/gtest.h>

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
  int32_t expected;     // 0: the machine's hardware threads
};

TEST(WorkerPoolTest, TheNumberOfThreadsComesFromTheEnvironmentOrTheMachine) {
  const int32_t hardware = std::max<int32_t>(1, static_cast<int32_t>(std::thread::hardware_concurrency()));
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

}  // namespace
