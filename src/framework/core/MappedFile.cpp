/*
 * Maps an open regular file read-only with mmap once fstat shows it is exactly the asked length,
 * hints that it will be read in order, and unmaps it in the destructor; the descriptor is neither
 * kept nor closed here.
 */
#include "framework/core/MappedFile.h"

#include <sys/mman.h>
#include <sys/stat.h>

namespace fw {

std::unique_ptr<MappedFile> MappedFile::Map(int descriptor, int64_t length) {
  struct stat status {};
  // Zero is refused before mmap, which fails on a zero length, and the size must match exactly: a
  // 10-byte file asked for as 8 gives nullptr.
  if (length <= 0 || ::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size != length)
    return nullptr;
  const auto bytes = static_cast<size_t>(length);
  void* address = ::mmap(nullptr, bytes, PROT_READ, MAP_PRIVATE, descriptor, 0);
  if (address == MAP_FAILED) return nullptr;
  // Decoders read their files from the start to the end.
  ::madvise(address, bytes, MADV_SEQUENTIAL);
  return std::unique_ptr<MappedFile>(new MappedFile(address, bytes));
}

MappedFile::~MappedFile() { ::munmap(mAddress, mLength); }

}  // namespace fw
