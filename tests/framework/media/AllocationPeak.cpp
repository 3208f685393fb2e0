/*
 * Tracks how many heap bytes the process holds and the most it has held at once, in three relaxed
 * atomic counters shared by every allocating thread. Each allocation passes its size to added(),
 * which raises the held count and then lifts the peak by compare-and-swap. Each release passes its
 * size to removed(). Under a sanitizer the sizes come from the sanitizer's malloc and free hooks;
 * otherwise this file defines the C malloc family itself, forwarding to the C library's internal
 * functions and counting each block by its usable size. Start() takes the current held count as
 * the base that Peak() and Held() subtract.
 */
#include "framework/media/AllocationPeak.h"

#include <malloc.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdlib>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define ALLOCATION_PEAK_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ALLOCATION_PEAK_SANITIZED 1
#endif

#ifdef ALLOCATION_PEAK_SANITIZED
// The sanitizers' allocator interface (GCC installs no header for it).
extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*onAllocate)(const volatile void*, size_t),
                                              void (*onFree)(const volatile void*));
size_t __sanitizer_get_allocated_size(const volatile void* pointer);
}
#endif

namespace {

// Bytes held now, counted from the first allocation seen, not only from Start().
std::atomic<int64_t> held{0};
std::atomic<int64_t> peak{0};
// Held count at the last Start(); zero until Start() is called.
std::atomic<int64_t> base{0};

void added(size_t bytes) {
  const int64_t now = held.fetch_add(static_cast<int64_t>(bytes), std::memory_order_relaxed) +
                      static_cast<int64_t>(bytes);
  int64_t most = peak.load(std::memory_order_relaxed);
  // Retries only while this thread's total still beats the stored peak; a failed exchange reloads
  // `most`, so a larger peak stored by another thread ends the loop.
  while (now > most && !peak.compare_exchange_weak(most, now, std::memory_order_relaxed)) {
  }
}

void removed(size_t bytes) { held.fetch_sub(static_cast<int64_t>(bytes), std::memory_order_relaxed); }

#ifdef ALLOCATION_PEAK_SANITIZED
void onAllocate(const volatile void* /*pointer*/, size_t size) { added(size); }
void onFree(const volatile void* pointer) {
  if (pointer) removed(__sanitizer_get_allocated_size(pointer));
}
// Runs during static initialisation, so the hooks count allocations made before main().
const bool hooked = [] {
  __sanitizer_install_malloc_and_free_hooks(onAllocate, onFree);
  return true;
}();
#endif

}  // namespace

#ifndef ALLOCATION_PEAK_SANITIZED
// In front of the C library's allocator; its own functions stay reachable under their
// internal names.
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* pointer, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* pointer);

static void* counted(void* pointer) {
  // A failed allocation returns null and changes no count.
  if (pointer) added(malloc_usable_size(pointer));
  return pointer;
}

void* malloc(size_t size) { return counted(__libc_malloc(size)); }
void* calloc(size_t count, size_t size) { return counted(__libc_calloc(count, size)); }
void free(void* pointer) {
  if (pointer) removed(malloc_usable_size(pointer));
  __libc_free(pointer);
}
void* realloc(void* pointer, size_t size) {
  // Measured before the call, because after a successful realloc the old block may already be
  // gone.
  const size_t before = pointer ? malloc_usable_size(pointer) : 0;
  void* moved = __libc_realloc(pointer, size);
  if (moved) {
    removed(before);
    added(malloc_usable_size(moved));
  } else if (size == 0) {
    removed(before);
  }
  return moved;
}
void* memalign(size_t alignment, size_t size) { return counted(__libc_memalign(alignment, size)); }
void* aligned_alloc(size_t alignment, size_t size) { return counted(__libc_memalign(alignment, size)); }
int posix_memalign(void** out, size_t alignment, size_t size) {
  void* pointer = counted(__libc_memalign(alignment, size));
  // On failure `*out` is left untouched.
  if (!pointer) return ENOMEM;
  *out = pointer;
  return 0;
}
void* valloc(size_t size) { return counted(__libc_memalign(4096, size)); }
// Rounds the size up to whole 4096-byte pages, e.g. 5000 becomes (5000 + 4095) / 4096 * 4096 =
// 8192.
void* pvalloc(size_t size) { return counted(__libc_memalign(4096, (size + 4095) / 4096 * 4096)); }
}
#endif

namespace allocationpeak {

// Peak is reset to the held count, so a later Peak() of 0 means nothing was held above the base.
void Start() {
  const int64_t now = held.load();
  base.store(now);
  peak.store(now);
}

// Can be negative if Held() falls below the base and no new peak was reached; Peak() itself never
// falls below 0 after Start().
int64_t Peak() { return peak.load() - base.load(); }

int64_t Held() { return held.load() - base.load(); }

}  // namespace allocationpeak
