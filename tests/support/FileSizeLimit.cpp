/*
 * Lowers only the soft file-size limit while the object lives and ignores SIGXFSZ, so an oversized
 * write returns EFBIG; the destructor restores both.
 */
#include "support/FileSizeLimit.h"

#include <csignal>

namespace testsupport {

FileSizeLimit::FileSizeLimit(uint64_t bytes) {
  getrlimit(RLIMIT_FSIZE, &mPrevious);
  mPreviousHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit limit = mPrevious;
  limit.rlim_cur = static_cast<rlim_t>(bytes);
  setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit() {
  setrlimit(RLIMIT_FSIZE, &mPrevious);
  std::signal(SIGXFSZ, mPreviousHandler);
}

}  // namespace testsupport
