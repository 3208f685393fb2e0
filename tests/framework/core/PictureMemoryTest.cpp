#include "framework/core/PictureMemory.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitizerAllocator = true;
#else
constexpr bool kSanitizerAllocator = false;
#endif

long minorFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

// What reading one store picture holds for a moment: the file's bytes, the decoded pixels
// and a copy, each written whole, then all given back.
void readOnePicture() {
  std::vector<void*> blocks;
  for (size_t size : {size_t{750} << 10, size_t{1000} << 10, size_t{750} << 10}) {
    void* block = std::malloc(size);
    ASSERT_NE(block, nullptr);
    std::memset(block, 1, size);
    blocks.push_back(block);
  }
  for (void* block : blocks) std::free(block);
}

TEST(PictureMemoryTest, TheNextPictureReusesTheMemoryOfTheLastWithoutNewPages) {
  if (kSanitizerAllocator) GTEST_SKIP() << "the sanitizers bring their own allocator";
  fw::KeepPictureMemoryForReuse();
  fw::KeepPictureMemoryForReuse();  // once is enough; again changes nothing
  readOnePicture();
  readOnePicture();
  const long before = minorFaults();
  for (int picture = 0; picture < 10; ++picture) readOnePicture();
  // 2.5 MB a picture are 600 new pages each when the memory goes back to the system in
  // between; reused, hardly any.
  EXPECT_LT(minorFaults() - before, 100);
}

}  // namespace
