#pragma once

#include <cstddef>

namespace fw {

// Reading a picture takes a few megabytes for a moment (the file's bytes, the decoded
// pixels, the fitted copy) and gives them back. With the C library's default thresholds
// those blocks are handed back to the system after every picture, and the next picture's
// are new pages again, each cleared by the kernel at its first touch: on a virtual machine
// that costs more than decoding the picture. Kept in the heap, the next picture reuses
// them. Takes effect once per process; where the C library has no such setting, nothing
// changes.
void KeepPictureMemoryForReuse();

// Memory for a picture's pixels, answered null when there is none. A large block is laid in
// whole huge pages where the system offers them (Linux's transparent huge pages on request):
// its first touch then costs the kernel one fault per 2 MiB instead of one per 4 KiB page, a
// 64 MB picture 32 faults instead of 16384. Given back with FreePictureMemory alone.
void* AllocatePictureMemory(size_t bytes);
void FreePictureMemory(void* block);

}  // namespace fw
