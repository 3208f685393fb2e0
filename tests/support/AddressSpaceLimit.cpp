#include "support/AddressSpaceLimit.h"

#include <malloc.h>
#include <unistd.h>

#include <fstream>

namespace testsupport {

namespace {

rlim_t mappedBytes() {
  std::ifstream statm("/proc/self/statm");
  rlim_t pages = 0;
  statm >> pages;
  return pages * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
}

}  // namespace

AddressSpaceLimit::AddressSpaceLimit(rlim_t bytes) {
  malloc_trim(0);
  getrlimit(RLIMIT_AS, &mPrevious);
  rlimit limit = mPrevious;
  limit.rlim_cur = mappedBytes() + bytes;
  setrlimit(RLIMIT_AS, &limit);
}

AddressSpaceLimit::~AddressSpaceLimit() { setrlimit(RLIMIT_AS, &mPrevious); }

}  // namespace testsupport
