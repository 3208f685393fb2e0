#include "framework/core/MemoryBudget.h"

#include <algorithm>

namespace fw {

void MemoryBudget::Share::Release() {
  if (!mBudget) return;
  mBudget->giveBack(mBytes);
  mBudget = nullptr;
}

MemoryBudget::Share MemoryBudget::Acquire(int64_t bytes) {
  bytes = std::max<int64_t>(bytes, 0);
  std::unique_lock lock(mMutex);
  const uint64_t ticket = mNextTicket++;
  mChanged.wait(lock, [&] {
    return ticket == mServing && (mPieces == 0 || mHeld + bytes <= mBudget);
  });
  mHeld += bytes;
  ++mPieces;
  ++mServing;
  lock.unlock();
  // The next request may fit beside this one.
  mChanged.notify_all();
  return Share(this, bytes);
}

MemoryBudget::Share MemoryBudget::Take(int64_t bytes) {
  bytes = std::max<int64_t>(bytes, 0);
  std::lock_guard lock(mMutex);
  mHeld += bytes;
  ++mPieces;
  return Share(this, bytes);
}

int64_t MemoryBudget::Held() const {
  std::lock_guard lock(mMutex);
  return mHeld;
}

int32_t MemoryBudget::Waiting() const {
  std::lock_guard lock(mMutex);
  return static_cast<int32_t>(mNextTicket - mServing);
}

void MemoryBudget::giveBack(int64_t bytes) {
  {
    std::lock_guard lock(mMutex);
    mHeld -= bytes;
    --mPieces;
  }
  mChanged.notify_all();
}

}  // namespace fw
