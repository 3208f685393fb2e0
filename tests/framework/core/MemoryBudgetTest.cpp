#include "framework/core/MemoryBudget.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <limits>
#include <string>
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

// A piece grows only at once: a thread holding memory that waited for more could wait for
// another doing the same, each holding what the other waits for.
struct GrowCase {
  const char* name;
  int64_t othersHeld;  // 0: no other piece
  int64_t piece;
  bool taken;
  int64_t growBy;
  bool grown;
};

class MemoryBudgetGrow : public testing::TestWithParam<GrowCase> {};

TEST_P(MemoryBudgetGrow, GrowsAtOnceWhereItFitsAndNeverWaits) {
  const GrowCase& c = GetParam();
  MemoryBudget budget(kBudget);
  MemoryBudget::Share others = c.othersHeld > 0 ? budget.Acquire(c.othersHeld) : MemoryBudget::Share();
  MemoryBudget::Share piece = c.taken ? budget.Take(c.piece) : budget.Acquire(c.piece);
  EXPECT_EQ(piece.Grow(c.growBy), c.grown);
  const int64_t expected = c.piece + (c.grown ? c.growBy : 0);
  EXPECT_EQ(piece.Bytes(), expected);
  EXPECT_EQ(budget.Held(), c.othersHeld + expected);
  EXPECT_EQ(budget.Waiting(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MemoryBudgetGrow,
    testing::Values(GrowCase{"FitsBesideAnother", 40, 20, false, 20, true},
                    GrowCase{"FillsTheBudgetExactly", 40, 20, false, 40, true},
                    GrowCase{"PastTheBudgetBesideAnother", 40, 20, false, 41, false},
                    GrowCase{"PastTheBudgetAlone", 0, 20, false, 5 * kBudget, true},
                    GrowCase{"TakenPastTheBudgetBesideAnother", 90, 20, true, kBudget, true},
                    GrowCase{"ByNothingBesideAFullBudget", 60, 40, false, 0, true},
                    // A wild size is refused, also to the one piece held and to a taken one.
                    GrowCase{"PastWhatCanBeCountedAlone", 0, 20, false, std::numeric_limits<int64_t>::max(), false},
                    GrowCase{"TakenPastWhatCanBeCounted", 90, 20, true, std::numeric_limits<int64_t>::max() - 100,
                             false},
                    GrowCase{"TakenToWhatCanBeCounted", 90, 20, true, std::numeric_limits<int64_t>::max() - 110, true}),
    [](const testing::TestParamInfo<GrowCase>& info) { return std::string(info.param.name); });

// A piece as large as anything counted is held alone, as any piece larger than the budget;
// beside it, a piece taken at once is refused rather than counted short, and the count
// stays true for the pieces that come after.
TEST(MemoryBudget, APieceTheCountCannotHoldIsRefusedAndTheCountStaysTrue) {
  constexpr int64_t kMost = std::numeric_limits<int64_t>::max();
  MemoryBudget budget(kBudget);
  auto most = budget.Acquire(kMost);
  EXPECT_EQ(most.Bytes(), kMost);
  auto beside = budget.Take(1);
  EXPECT_EQ(beside.Bytes(), 0);
  EXPECT_FALSE(beside.Grow(1));
  EXPECT_EQ(budget.Held(), kMost);
  most.Release();
  EXPECT_EQ(budget.Held(), 0);
  auto half = budget.Take(kMost / 2 + 1);
  auto other = budget.Take(kMost / 2 + 1);
  EXPECT_EQ(other.Bytes(), 0);
  EXPECT_EQ(budget.Held(), kMost / 2 + 1);
  half.Release();
  auto small = budget.Acquire(10);
  EXPECT_EQ(budget.Held(), 10);
}

TEST(MemoryBudget, APieceThatHoldsNothingNeverGrows) {
  MemoryBudget budget(kBudget);
  MemoryBudget::Share none;
  EXPECT_FALSE(none.Grow(10));
  auto given = budget.Acquire(10);
  MemoryBudget::Share moved = std::move(given);
  EXPECT_FALSE(given.Grow(10));
  EXPECT_EQ(budget.Held(), 10);
}

// What a piece gives back lets the next request in, and the piece itself stays held: a
// request larger than the budget still waits for it.
TEST(MemoryBudget, APieceShrunkLetsTheNextRequestInAndStaysHeld) {
  MemoryBudget budget(kBudget);
  auto piece = budget.Acquire(90);
  std::atomic<bool> nextHeld{false};
  std::jthread next([&] {
    auto share = budget.Acquire(50);
    nextHeld = true;
    // Granted while the shrunk piece is still held.
    EXPECT_EQ(budget.Held(), 90);
  });
  while (budget.Waiting() < 1) std::this_thread::sleep_for(1ms);
  piece.Shrink(50);
  next.join();
  EXPECT_TRUE(nextHeld);
  EXPECT_EQ(piece.Bytes(), 40);
  // Beyond what it holds, a shrink gives back the piece's bytes only.
  piece.Shrink(1000);
  EXPECT_EQ(piece.Bytes(), 0);
  EXPECT_EQ(budget.Held(), 0);
  std::atomic<bool> largeHeld{false};
  std::jthread large([&] {
    auto share = budget.Acquire(3 * kBudget);
    largeHeld = true;
  });
  while (budget.Waiting() < 1) std::this_thread::sleep_for(1ms);
  std::this_thread::sleep_for(20ms);
  EXPECT_FALSE(largeHeld);
  piece.Release();
  large.join();
  EXPECT_TRUE(largeHeld);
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
