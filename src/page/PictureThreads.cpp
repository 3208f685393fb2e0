#include "page/PictureThreads.h"

#include "framework/core/PictureMemory.h"

namespace {

// One picture being made on each thread and two waiting for the event loop to take them.
constexpr int32_t kPicturesAheadPerWorker = 3;

// Every render reads and fits every store picture again, one after another; the heap's
// settings for that are made before the picture threads take their first memory.
std::shared_ptr<fw::WorkerPool> newPicturePool() {
  fw::KeepPictureMemoryForReuse();
  return std::make_shared<fw::WorkerPool>(fw::WorkerPool::ConfiguredWorkers());
}

}  // namespace

PictureThreads::PictureThreads() : mPool(newPicturePool()) {}

void PictureThreads::Use(int32_t count) { mPool = std::make_shared<fw::WorkerPool>(count); }

int32_t PictureThreads::Ahead() const { return mPool->Workers() * kPicturesAheadPerWorker; }
