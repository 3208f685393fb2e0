#include "framework/core/MemoryBudget.h"

#include <algorithm>
#include <limits>

namespace fw {

void MemoryBudget::Share::Release() {
  if (!mBudget) return;
  mBudget->giveBack(mBytes, true);
  mBudget = nullptr;
}

bool MemoryBudget::Share::Grow(int64_t bytes) { return mBudget && mBudget->grow(*this, bytes); }

void MemoryBudget::Share::Shrink(int64_t bytes) {
  if (!mBudget) return;
  bytes = std::clamp<int64_t>(bytes, 0, mBytes);
  mBytes -= bytes;
  mBudget->giveBack(bytes, false);
}

MemoryBudget::Share MemoryBudget::Acquire(int64_t bytes) {
  bytes = std::max<int64_t>(bytes, 0);
  std::unique_lock lock(mMutex);
  const uint64_t ticket = mNextTicket++;
  // Alone, a piece holds all that is counted; beside others, no more than the budget: the
  // count never passes what it can hold.
  mChanged.wait(lock, [&] {
    return ticket == mServing && (mPieces == 0 || bytes <= mBudget - mHeld);
  });
  mHeld += bytes;
  ++mPieces;
  ++mServing;
  lock.unlock();
  // The next request may fit beside this one.
  mChanged.notify_all();
  return Share(this, bytes, false);
}

MemoryBudget::Share MemoryBudget::Take(int64_t bytes) {
  bytes = std::max<int64_t>(bytes, 0);
  std::lock_guard lock(mMutex);
  if (!countable(bytes)) return Share();
  mHeld += bytes;
  ++mPieces;
  return Share(this, bytes, true);
}

bool MemoryBudget::grow(Share& share, int64_t bytes) {
  bytes = std::max<int64_t>(bytes, 0);
  std::lock_guard lock(mMutex);
  // The requests waiting are not looked at: this piece is granted already, and a thread
  // that waited for more while holding it could wait for one that does the same.
  if (!countable(bytes)) return false;
  if (!share.mTaken && mPieces > 1 && bytes > mBudget - mHeld) return false;
  mHeld += bytes;
  share.mBytes += bytes;
  return true;
}

bool MemoryBudget::countable(int64_t bytes) const { return bytes <= std::numeric_limits<int64_t>::max() - mHeld; }

int64_t MemoryBudget::Held() const {
  std::lock_guard lock(mMutex);
  return mHeld;
}

int32_t MemoryBudget::Waiting() const {
  std::lock_guard lock(mMutex);
  return static_cast<int32_t>(mNextTicket - mServing);
}

void MemoryBudget::giveBack(int64_t bytes, bool wholePiece) {
  {
    std::lock_guard lock(mMutex);
    mHeld -= bytes;
    if (wholePiece) --mPieces;
  }
  mChanged.notify_all();
}

}  // namespace fw
