#include "framework/core/PictureMemory.h"

#include <mutex>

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

}  // namespace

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
