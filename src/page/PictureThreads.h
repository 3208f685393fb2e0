#pragma once

#include <cstdint>
#include <memory>

#include "framework/core/WorkerPool.h"

// The threads that open and fit pictures ahead of the loads, the renders and the outputs,
// which take what they made in their own order on the event loop.
class PictureThreads {
public:
  // As many as fw::WorkerPool::ConfiguredWorkers().
  PictureThreads();

  const std::shared_ptr<fw::WorkerPool>& Pool() const { return mPool; }
  // From now on `count` threads. A series running meanwhile keeps the threads it started
  // with until its end.
  void Use(int32_t count);
  // How many pictures a series of them may have opened or fitted ahead of the one the event
  // loop takes: a few per thread, so none waits while the loop draws, and a folder of
  // thousands of entries holds no more pictures than that.
  int32_t Ahead() const;

private:
  std::shared_ptr<fw::WorkerPool> mPool;
};
