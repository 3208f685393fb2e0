#pragma once

namespace fw {

// Reading a picture takes a few megabytes for a moment (the file's bytes, the decoded
// pixels, the fitted copy) and gives them back. With the C library's default thresholds
// those blocks are handed back to the system after every picture, and the next picture's
// are new pages again, each cleared by the kernel at its first touch: on a virtual machine
// that costs more than decoding the picture. Kept in the heap, the next picture reuses
// them. Takes effect once per process; where the C library has no such setting, nothing
// changes.
void KeepPictureMemoryForReuse();

}  // namespace fw
