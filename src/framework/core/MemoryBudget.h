#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace fw {

// Memory shared out among threads that each need a large piece of it for a while, so that
// what they hold together stays within the budget however many threads there are. Pieces
// are granted in the order they were asked for: a large piece waiting is not overtaken by
// small ones, so it is not starved. A piece larger than the whole budget is granted once
// nothing else is held, and then alone.
//
// A thread holding a piece must not wait for another thread's piece (nor ask for a second
// one); then every wait ends once the pieces held before it are given back. So a piece
// grows only at once, where it fits: a thread whose piece cannot grow gives it back and
// asks again for the whole.
//
// What it holds is counted exactly: a piece that would take the count past what it can hold
// (a request of a wild size) is refused, never counted short.
class MemoryBudget {
public:
  explicit MemoryBudget(int64_t bytes) : mBudget(bytes) {}
  MemoryBudget(const MemoryBudget&) = delete;
  MemoryBudget& operator=(const MemoryBudget&) = delete;

  // A granted piece; given back when it goes (or at Release). One made by default holds
  // nothing.
  class Share {
  public:
    Share() = default;
    ~Share() { Release(); }
    Share(Share&& other) noexcept
        : mBudget(other.mBudget), mBytes(other.mBytes), mTaken(other.mTaken) {
      other.mBudget = nullptr;
    }
    Share& operator=(Share&& other) noexcept {
      if (this != &other) {
        Release();
        mBudget = other.mBudget;
        mBytes = other.mBytes;
        mTaken = other.mTaken;
        other.mBudget = nullptr;
      }
      return *this;
    }
    Share(const Share&) = delete;
    Share& operator=(const Share&) = delete;

    int64_t Bytes() const { return mBudget ? mBytes : 0; }
    // Adds `bytes` (0 or more) to the piece without waiting: granted when they fit beside
    // the other pieces held, or the piece is the only one held, and to a piece granted by
    // Take whatever the others hold, as long as the count can hold them. Answers whether
    // they were added; a piece that holds nothing grows never.
    bool Grow(int64_t bytes);
    // Gives back part of the piece, at most all of it; the piece stays held.
    void Shrink(int64_t bytes);
    void Release();

  private:
    friend class MemoryBudget;
    Share(MemoryBudget* budget, int64_t bytes, bool taken)
        : mBudget(budget), mBytes(bytes), mTaken(taken) {}
    MemoryBudget* mBudget = nullptr;
    int64_t mBytes = 0;
    bool mTaken = false;
  };

  // Waits until `bytes` (0 or more) fit beside the pieces held, after every earlier request.
  Share Acquire(int64_t bytes);
  // Granted at once, even beyond the budget, for the one thread that must never wait (the
  // window's) and for small pieces that must not queue behind large ones (what the window
  // waits for): what they hold still counts, so the other threads wait for it instead.
  // Refused only where the count could not hold it beside the others: the piece answered
  // then holds nothing.
  Share Take(int64_t bytes);

  int64_t Budget() const { return mBudget; }
  // What the pieces held take together.
  int64_t Held() const;
  // The requests not yet granted.
  int32_t Waiting() const;

private:
  bool grow(Share& share, int64_t bytes);
  // Whether `bytes` more can be counted beside what is held; under the lock.
  bool countable(int64_t bytes) const;
  void giveBack(int64_t bytes, bool wholePiece);

  const int64_t mBudget;
  mutable std::mutex mMutex;
  std::condition_variable mChanged;
  int64_t mHeld = 0;
  int32_t mPieces = 0;
  // Requests are numbered as they come; the one numbered mServing is the next granted.
  uint64_t mNextTicket = 0;
  uint64_t mServing = 0;
};

}  // namespace fw
