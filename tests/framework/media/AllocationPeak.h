#pragma once

#include <cstdint>

// The most heap memory held at once, for checking what a decode takes (its decoder
// library's own allocations included, whatever allocator they call). Counted from every
// allocation of the process: under the sanitizers through their allocation hooks,
// otherwise by this program's own malloc family in front of the C library's.
namespace allocationpeak {

// Starts a count: the peak from now on is measured above what is held now.
void Start();
// The most bytes held at once above what was held at Start().
int64_t Peak();
// The bytes held now above what was held at Start().
int64_t Held();

}  // namespace allocationpeak
