#include "framework/core/MemoryBudget.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

namespace {

using fw::MemoryBudget;
using namespace std::chrono_literals;

constexpr int64_t kBudget = 100;

// What the holders count themselves, beside the budget's own bookkeeping.
struct Holders {
  std::atomic<int64_t> bytes{0};
  std::atomic<int64_t> mostBytes{0};
  std::atomic<int32_t> count{0};
  std::atomic<int32_t> mostCount{0};

  void Hold(MemoryBudget& budget, int64_t bytes, std::chrono::microseconds howLong) {
    MemoryBudget::Share share = budget.Acquire(bytes);
    const int64_t now = this->bytes += bytes;
    const int32_t holders = ++count;
    for (int64_t most = mostBytes; now > most && !mostBytes.compare_exchange_weak(most, now);) {}
    for (int32_t most = mostCount; holders > most && !mostCount.compare_exchange_weak(most, holders);) {}
    std::this_thread::sleep_for(howLong);
    --count;
    this->bytes -= bytes;
  }
};

TEST(MemoryBudget, ThreadsHoldNoMoreThanTheBudgetTogetherButMoreThanOnePieceAtOnce) {
  MemoryBudget budget(kBudget);
  Holders holders;
  std::vector<std::jthread> threads;
  for (int t = 0; t < 16; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 40; ++i) holders.Hold(budget, 10 + (t * 7 + i * 13) % 41, 200us);
    });
  }
  threads.clear();
  EXPECT_LE(holders.mostBytes, kBudget);
  EXPECT_GE(holders.mostCount, 2);
  EXPECT_EQ(budget.Held(), 0);
}

TEST(MemoryBudget, APieceLargerThanTheBudgetWaitsForTheOthersAndIsHeldAlone) {
  MemoryBudget budget(kBudget);
  auto small = budget.Acquire(30);
  std::atomic<bool> largeHeld{false}, laterHeld{false};
  std::jthread large([&] {
    auto share = budget.Acquire(3 * kBudget);
    largeHeld = true;
    EXPECT_EQ(budget.Held(), 3 * kBudget);
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(laterHeld);
  });
  while (budget.Waiting() < 1) std::this_thread::sleep_for(1ms);
  // Asked for after the large piece, a piece that would fit beside the small one waits.
  std::jthread later([&] {
    auto share = budget.Acquire(10);
    laterHeld = true;
    EXPECT_LE(budget.Held(), kBudget);
  });
  while (budget.Waiting() < 2) std::this_thread::sleep_for(1ms);
  std::this_thread::sleep_for(20ms);
  EXPECT_FALSE(largeHeld);
  EXPECT_FALSE(laterHeld);
  small.Release();
  large.join();
  later.join();
  EXPECT_TRUE(largeHeld);
  EXPECT_TRUE(laterHeld);
  EXPECT_EQ(budget.Held(), 0);
}

// The window's thread takes its piece while a large one is held and another waits for it;
// what it holds still keeps the waiting thread out.
TEST(MemoryBudget, APieceTakenIsGrantedAtOnceAndStillCounts) {
  MemoryBudget budget(kBudget);
  auto large = budget.Acquire(3 * kBudget);
  std::atomic<bool> laterHeld{false};
  std::jthread later([&] {
    auto share = budget.Acquire(10);
    laterHeld = true;
  });
  while (budget.Waiting() < 1) std::this_thread::sleep_for(1ms);
  auto taken = budget.Take(95);
  EXPECT_EQ(budget.Held(), 3 * kBudget + 95);
  large.Release();
  std::this_thread::sleep_for(20ms);
  EXPECT_FALSE(laterHeld);
  taken.Release();
  later.join();
  EXPECT_TRUE(laterHeld);
  EXPECT_EQ(budget.Held(), 0);
}

TEST(MemoryBudget, ASharesMemoryGoesBackWhenItGoesOrMovesOnOnce) {
  MemoryBudget budget(kBudget);
  {
    auto first = budget.Acquire(60);
    MemoryBudget::Share moved = std::move(first);
    EXPECT_EQ(first.Bytes(), 0);
    EXPECT_EQ(moved.Bytes(), 60);
    EXPECT_EQ(budget.Held(), 60);
    first.Release();
    EXPECT_EQ(budget.Held(), 60);
  }
  EXPECT_EQ(budget.Held(), 0);
}

}  // namespace
