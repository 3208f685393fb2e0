#include "framework/core/PictureMemory.h"

#include <cstdint>
#include <cstdlib>
#include <mutex>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace fw {

namespace {

#if defined(__GLIBC__)
// Blocks below this come from the heap and are reused there: the output picture (1680 x
// 2376 at 4 bytes, 16 MB) and every store picture lie below it. It is the largest
// threshold the C library would move to by itself.
constexpr int kLargestReusedBlock = 32 << 20;
// Free memory at the heap's end is given back once it exceeds this: a few pictures' worth
// stays for the next ones.
constexpr int kKeptFreeMemory = 64 << 20;
// Each heap of its own a thread takes keeps its freed blocks for that thread, so with one
// per picture thread the memory kept grew with the core count (32 threads held 1.4 times
// what 8 did). Picture threads allocate few, large blocks, so a few heaps shared among them
// cost no speed.
constexpr int kMostHeaps = 4;
#endif

// A huge page of x86-64 and most 64-bit ARM kernels. Smaller blocks are not worth the
// rounding up.
constexpr size_t kHugePage = size_t{2} << 20;
constexpr size_t kSmallestHugePageBlock = 4 * kHugePage;

}  // namespace

void* AllocatePictureMemory(size_t bytes) {
  if (bytes < kSmallestHugePageBlock) return std::malloc(bytes);
  if (bytes > SIZE_MAX - kHugePage) return nullptr;
  const size_t wholePages = (bytes + kHugePage - 1) / kHugePage * kHugePage;
  void* block = std::aligned_alloc(kHugePage, wholePages);
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  // Only advice: where the kernel has no huge pages to give, the block stays in small ones.
  if (block != nullptr) madvise(block, wholePages, MADV_HUGEPAGE);
#endif
  return block;
}

void FreePictureMemory(void* block) { std::free(block); }

void KeepPictureMemoryForReuse() {
  static std::once_flag once;
  std::call_once(once, [] {
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, kLargestReusedBlock);
    mallopt(M_TRIM_THRESHOLD, kKeptFreeMemory);
    mallopt(M_ARENA_MAX, kMostHeaps);
#endif
  });
}

}  // namespace fw
