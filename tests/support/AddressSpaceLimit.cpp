#include "support/AddressSpaceLimit.h"

#include <malloc.h>
#include <unistd.h>

#include <cstdlib>

#include "support/ProcStatus.h"

namespace testsupport {

namespace {

// The blocks the heap's free memory is taken in: smaller than any picture a test makes
// fail, so what is left over after them satisfies none.
constexpr size_t kKeptBlock = size_t{1} << 20;
// Beyond any heap a test leaves behind; only a guard against a heap that never says no.
constexpr int kMostKeptBlocks = 16384;

// The address space the process has mapped, which the limit counts.
rlim_t mappedBytes() { return static_cast<rlim_t>(StatusNumber(::getpid(), "VmSize:")) * 1024; }

}  // namespace

AddressSpaceLimit::AddressSpaceLimit(rlim_t bytes) {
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
  getrlimit(RLIMIT_AS, &mPrevious);
  rlimit limit = mPrevious;
  limit.rlim_cur = mappedBytes() + bytes;
  setrlimit(RLIMIT_AS, &limit);
}

AddressSpaceLimit::~AddressSpaceLimit() {
  setrlimit(RLIMIT_AS, &mPrevious);
  for (void* block : mKeptMemory) std::free(block);
}

}  // namespace testsupport
