#include "support/ResourceLimit.h"

#include <malloc.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

#include "support/ProcStatus.h"

namespace testsupport {

namespace {

// The blocks the heap's free memory is taken in: smaller than any picture a test makes
// fail, so what is left over after them satisfies none.
constexpr size_t kKeptBlock = size_t{1} << 20;
// Beyond any heap a test leaves behind; only a guard against a heap that never says no.
constexpr int kMostKeptBlocks = 16384;

// The address space the process has mapped, which its limit counts.
rlim_t mappedBytes() { return static_cast<rlim_t>(StatusNumber(::getpid(), "VmSize:")) * 1024; }

}  // namespace

ResourceLimit::ResourceLimit(int resource, rlim_t bytes) : mResource(resource) {
  if (resource == RLIMIT_FSIZE) mPreviousHandler = std::signal(SIGXFSZ, SIG_IGN);
  if (resource == RLIMIT_AS) {
    keepTheHeapsFreeMemory();
    bytes += mappedBytes();
  }
  getrlimit(resource, &mPrevious);
  rlimit limit = mPrevious;
  limit.rlim_cur = bytes;
  setrlimit(resource, &limit);
}

ResourceLimit::~ResourceLimit() {
  setrlimit(mResource, &mPrevious);
  if (mResource == RLIMIT_FSIZE) std::signal(SIGXFSZ, mPreviousHandler);
  for (void* block : mKeptMemory) std::free(block);
}

void ResourceLimit::keepTheHeapsFreeMemory() {
  malloc_trim(0);
  // The heap hands out its free memory without mapping more; the first block it must map
  // anew shows that nothing is left to reuse. That block is held too: it is mapped now.
  mKeptMemory.reserve(kMostKeptBlocks);
  for (int i = 0; i < kMostKeptBlocks; ++i) {
    const rlim_t before = mappedBytes();
    void* block = std::malloc(kKeptBlock);
    if (block == nullptr) break;
    mKeptMemory.push_back(block);
    if (mappedBytes() > before) break;
  }
}

}  // namespace testsupport
