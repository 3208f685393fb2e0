#pragma once

#include <sys/resource.h>

#include <vector>

namespace testsupport {

// Allocations beyond the address space left fail, as they do on a machine short of memory.
// The sanitizers reserve their shadow memory up front, so a test using this skips itself
// under them.
class AddressSpaceLimit {
public:
  // Room for `bytes` more than the process holds now. What this thread's heap keeps of
  // freed memory for reuse is taken first and held while the limit lives, so that it does
  // not add to the room: a picture freed by an earlier test would otherwise be there to be
  // taken again, however small the room.
  explicit AddressSpaceLimit(rlim_t bytes);
  ~AddressSpaceLimit();
  AddressSpaceLimit(const AddressSpaceLimit&) = delete;
  AddressSpaceLimit& operator=(const AddressSpaceLimit&) = delete;

private:
  rlimit mPrevious{};
  std::vector<void*> mKeptMemory;
};

}  // namespace testsupport
