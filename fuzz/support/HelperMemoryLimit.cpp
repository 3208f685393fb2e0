/*
 * Every allocation of the process's malloc family passes through allowed() before it reaches the
 * sanitizer's own function, and a refused one answers null (ENOMEM for posix_memalign). The limit
 * is kUnlimited outside a HelperMemoryLimit's life, so the wrappers then pass straight through.
 * The constructor starts allocationpeak's count under the fixed state's limit, Grant raises it,
 * and the destructor lifts it again.
 */
#include "support/HelperMemoryLimit.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <algorithm>
#include <atomic>
#include <limits>

#include <sanitizer/lsan_interface.h>

#include "framework/media/AllocationPeak.h"
#include "framework/media/Picture.h"
#include "framework/media/PictureHelperService.h"

// The sanitizer's allocation functions under their own names; its malloc, calloc, ... are
// weak aliases of these, which the definitions below take the place of.
extern "C" {
void* __interceptor_malloc(size_t size);
void* __interceptor_calloc(size_t count, size_t size);
void* __interceptor_realloc(void* pointer, size_t size);
void* __interceptor_memalign(size_t alignment, size_t size);
void* __interceptor_aligned_alloc(size_t alignment, size_t size);
int __interceptor_posix_memalign(void** out, size_t alignment, size_t size);
void* __interceptor_valloc(size_t size);
void* __interceptor_pvalloc(size_t size);
size_t __sanitizer_get_allocated_size(const volatile void* pointer);
}

namespace {

// The sentinel at which allowed() checks nothing.
constexpr int64_t kUnlimited = std::numeric_limits<int64_t>::max();
constexpr size_t kPageBytes = 4096;

std::atomic<int64_t> limit{kUnlimited};
std::atomic<bool> refused{false};

// Whether `more` bytes may be taken now; a refusal is remembered.
bool allowed(size_t more) {
  const int64_t bytes = limit.load(std::memory_order_relaxed);
  if (bytes == kUnlimited) return true;
  // Held() <= bytes - more is used in place of Held() + more <= bytes so that no sum overflows,
  // and the first test keeps more from turning negative in the cast; with a limit of 1000 and 900
  // held, 100 more passes and 101 is refused.
  if (more <= static_cast<size_t>(kUnlimited) &&
      allocationpeak::Held() <= bytes - static_cast<int64_t>(more))
    return true;
  refused.store(true, std::memory_order_relaxed);
  errno = ENOMEM;
  return false;
}

}  // namespace

extern "C" {
void* malloc(size_t size) { return allowed(size) ? __interceptor_malloc(size) : nullptr; }
void* calloc(size_t count, size_t size) {
  size_t total = 0;
  // An overflowing product is not counted and goes to the sanitizer's calloc as asked.
  if (__builtin_mul_overflow(count, size, &total)) return __interceptor_calloc(count, size);
  return allowed(total) ? __interceptor_calloc(count, size) : nullptr;
}
void* realloc(void* pointer, size_t size) {
  const size_t before = pointer ? __sanitizer_get_allocated_size(pointer) : 0;
  // Only growth is counted: 100 bytes grown to 150 asks allowed(50), a shrink passes unchecked,
  // and a null pointer counts as 0 bytes held, so it is checked as malloc is.
  return size <= before || allowed(size - before) ? __interceptor_realloc(pointer, size) : nullptr;
}
void* memalign(size_t alignment, size_t size) {
  return allowed(size) ? __interceptor_memalign(alignment, size) : nullptr;
}
void* aligned_alloc(size_t alignment, size_t size) {
  return allowed(size) ? __interceptor_aligned_alloc(alignment, size) : nullptr;
}
int posix_memalign(void** out, size_t alignment, size_t size) {
  return allowed(size) ? __interceptor_posix_memalign(out, alignment, size) : ENOMEM;
}
void* valloc(size_t size) { return allowed(size) ? __interceptor_valloc(size) : nullptr; }
void* pvalloc(size_t size) {
  // pvalloc hands out whole pages, so the size is counted rounded up: 5000 bytes count as 8192.
  return allowed((size + kPageBytes - 1) / kPageBytes * kPageBytes) ? __interceptor_pvalloc(size) : nullptr;
}
}

namespace fuzz {

HelperMemoryLimit::HelperMemoryLimit() {
  __lsan_disable();
  allocationpeak::Start();
  refused.store(false);
  limit.store(fw::PictureHelperService::kFixedStateBytes);
}

HelperMemoryLimit::~HelperMemoryLimit() {
  limit.store(kUnlimited);
  __lsan_enable();
}

bool HelperMemoryLimit::Grant(int64_t memory, int64_t fileBytes) {
  // A larger estimate is refused and the limit is left as it was; with memory 500 and fileBytes
  // 200 the limit becomes the fixed state plus 300, and with fileBytes 600 just the fixed state.
  if (memory > fw::Picture::kLargestDecodeMemory) return false;
  // The program's grant never falls below the file's bytes, which it holds from the start.
  limit.store(fw::PictureHelperService::kFixedStateBytes + std::max<int64_t>(memory - fileBytes, 0));
  return true;
}

int64_t HelperMemoryLimit::Bytes() const { return limit.load(); }

int64_t HelperMemoryLimit::Peak() const { return allocationpeak::Peak(); }

int64_t HelperMemoryLimit::Held() const { return allocationpeak::Held(); }

bool HelperMemoryLimit::Refused() const { return refused.load(); }

}  // namespace fuzz
