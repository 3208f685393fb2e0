#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

namespace fw {

// A regular file's bytes mapped read-only into memory, unmapped when this goes: read
// where they lie, without a copy and without memory of the process's own. A file cut
// short by someone else while mapped ends the process at the first read past its new end
// (SIGBUS): only for a process whose end costs nothing but that file.
class MappedFile {
public:
  // The open file's first `length` bytes, where it is a regular file of exactly that
  // length; nullptr otherwise.
  static std::unique_ptr<MappedFile> Map(int descriptor, int64_t length);
  ~MappedFile();
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  std::string_view Bytes() const { return {static_cast<const char*>(mAddress), mLength}; }

private:
  MappedFile(void* address, size_t length) : mAddress(address), mLength(length) {}
  void* mAddress;
  size_t mLength;
};

}  // namespace fw
