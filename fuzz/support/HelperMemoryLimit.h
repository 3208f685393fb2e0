#pragma once

#include <cstdint>

namespace fuzz {

// The picture helper's memory limit, held in the fuzzer's own process. The helper runs its
// decode under RLIMIT_DATA, so that what a decoder library asks beyond its grant fails to
// allocate; here the same decode meets the same refusal, so that the search goes down the
// paths the helper's decoders take (their failing allocations included) instead of past
// them into gigabytes.
//
// RLIMIT_DATA itself cannot be used under AddressSanitizer: its allocator ends the process
// ("Failed to mmap") when the system refuses it memory for its small-object regions, even
// where it is allowed to answer null. Instead the malloc family of the process (the one
// the decoder libraries, zlib and Qt's image and array data call) is put in front of the
// sanitizer's, and refuses an allocation that would take what is held, counted by
// allocationpeak from the limit's start, past the limit. The count is of the bytes asked
// for, where the system counts the pages mapped, so the two differ by the allocators'
// rounding and reuse. C++'s operator new is the sanitizer's own and is counted but never
// refused: it would end the process instead of throwing; the decoders' large buffers do not
// come from it.
//
// Qt's readers are not safe on their paths out of memory: std::bad_alloc thrown from a
// string's allocation passes through Qt code built without exceptions, and the strings that
// code had made are lost (its PNG reader's copies of a PNG's texts were such strings, and
// it is therefore no longer handed the texts). Such memory is lost in the helper
// too, until the helper ends, and it is no fault of the code the search steers. So the leak
// checker does not look at what is allocated under the limit; the fuzzers look at Held()
// instead, once everything the decode answered is let go.
class HelperMemoryLimit {
public:
  // Counting starts now, under the helper's limit before its decode is granted memory: its
  // fixed state (PictureHelperService::kFixedStateBytes). The file's bytes, granted with
  // the file in the helper, lie outside the count here. One limit at a time.
  HelperMemoryLimit();
  ~HelperMemoryLimit();
  HelperMemoryLimit(const HelperMemoryLimit&) = delete;
  HelperMemoryLimit& operator=(const HelperMemoryLimit&) = delete;

  // The program's answer to a decode that asks for `memory` (its file's `fileBytes`
  // among them): any estimate up to Picture::kLargestDecodeMemory is granted, and the limit
  // becomes the grant and the fixed state, less the file's bytes.
  bool Grant(int64_t memory, int64_t fileBytes);

  int64_t Bytes() const;
  // The most held at once since the start, refused allocations not included.
  int64_t Peak() const;
  // What is held now above what was held at the start.
  int64_t Held() const;
  // Whether an allocation was refused.
  bool Refused() const;
};

}  // namespace fuzz
