#pragma once

#include <sys/resource.h>

namespace testsupport {

// Allocations beyond the address space left fail, as they do on a machine short of memory.
// The sanitizers reserve their shadow memory up front, so a test using this skips itself
// under them.
class AddressSpaceLimit {
public:
  // Room for `bytes` more than the process holds now. What the allocator keeps of freed
  // memory for reuse is given back first, so that it does not add to the room.
  explicit AddressSpaceLimit(rlim_t bytes);
  ~AddressSpaceLimit();
  AddressSpaceLimit(const AddressSpaceLimit&) = delete;
  AddressSpaceLimit& operator=(const AddressSpaceLimit&) = delete;

private:
  rlimit mPrevious{};
};

}  // namespace testsupport
