#pragma once

#include <sys/resource.h>

#include <vector>

namespace testsupport {

// A limit the system holds the process to while this lives; the earlier one comes back after
// it. RLIMIT_FSIZE: files of `bytes` and beyond cannot be written, a write that reaches the
// limit failing (EFBIG) instead of ending the program. RLIMIT_AS: allocations beyond `bytes`
// more than the process holds now fail, as they do on a machine short of memory; the
// sanitizers reserve their shadow memory up front, so a test of that skips itself under them.
class ResourceLimit {
public:
  ResourceLimit(int resource, rlim_t bytes);
  ~ResourceLimit();
  ResourceLimit(const ResourceLimit&) = delete;
  ResourceLimit& operator=(const ResourceLimit&) = delete;

private:
  // What this thread's heap keeps of freed memory for reuse is taken first and held while an
  // address space limit lives, so that it does not add to the room: a picture freed by an
  // earlier test would otherwise be there to be taken again, however small the room.
  void keepTheHeapsFreeMemory();

  int mResource;
  rlimit mPrevious{};
  void (*mPreviousHandler)(int) = nullptr;
  std::vector<void*> mKeptMemory;
};

}  // namespace testsupport
