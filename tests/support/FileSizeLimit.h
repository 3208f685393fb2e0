#pragma once

#include <sys/resource.h>

#include <cstdint>

namespace testsupport {

// Files of the size limit and beyond cannot be written while it lives: a write that
// reaches the limit fails (EFBIG) instead of ending the program.
class FileSizeLimit {
public:
  explicit FileSizeLimit(uint64_t bytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
  rlimit mPrevious{};
  void (*mPreviousHandler)(int) = nullptr;
};

}  // namespace testsupport
