#include "framework/core/PictureMemory.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "support/ProcStatus.h"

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

// Whether the kernel lays memory in transparent huge pages at all ("always" or "madvise").
bool hugePagesOffered() {
  std::ifstream setting("/sys/kernel/mm/transparent_hugepage/enabled");
  std::string modes;
  return std::getline(setting, modes) && modes.find("[never]") == std::string::npos;
}

// The kernel's verdict on the mapping holding `address`: may it be laid in huge pages?
int64_t hugePageEligible(const void* address) {
  return testsupport::MappingNumber(::getpid(), address, "THPeligible:");
}

TEST(PictureMemoryTest, ALargePicturesMemoryIsLaidInHugePagesWhereTheSystemHasThem) {
  if (kSanitizerAllocator) GTEST_SKIP() << "the sanitizers bring their own allocator";
  if (!hugePagesOffered()) GTEST_SKIP() << "this kernel offers no transparent huge pages";
  constexpr size_t kPicture = size_t{64} << 20;
  void* block = fw::AllocatePictureMemory(kPicture);
  ASSERT_NE(block, nullptr);
  std::memset(block, 1, kPicture);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % (size_t{2} << 20), 0u);
  EXPECT_EQ(hugePageEligible(block), 1);
  EXPECT_EQ(hugePageEligible(static_cast<char*>(block) + kPicture - 1), 1);
  fw::FreePictureMemory(block);

  // A small block comes from the heap as any other.
  void* small = fw::AllocatePictureMemory(4096);
  ASSERT_NE(small, nullptr);
  std::memset(small, 1, 4096);
  fw::FreePictureMemory(small);
}

}  // namespace
