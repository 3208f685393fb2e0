// The bytes of an AppleDouble sidecar, opened for writing the resource fork of the file
// beside it: with the fork kept or emptied, a few bytes written over its start, and closed.
// Whatever the bytes, either the opening is refused and the sidecar is byte for byte as it
// was, or the new sidecar holds every other entry unchanged and in order, and the fork as
// written over the old one; nothing reads outside its memory.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/core/BinaryStream.h"
#include "framework/core/FolderItem.h"
#include "pdf/fonts/mXFile.h"
#include "support/InputFile.h"

namespace {

constexpr char kWritten[] = "written";

uint32_t bigEndian(std::string_view bytes, size_t at, size_t width) {
  uint32_t value = 0;
  for (size_t k = 0; k < width; ++k) value = (value << 8) | static_cast<unsigned char>(bytes[at + k]);
  return value;
}

// The entries other than the fork, each with its bytes; none when the bytes are no sidecar
// whose entries lie inside it.
std::optional<std::vector<std::pair<uint32_t, std::string>>> otherEntries(std::string_view bytes) {
  if (bytes.size() < 26 || bigEndian(bytes, 0, 4) != 0x00051607) return std::nullopt;
  const size_t count = bigEndian(bytes, 24, 2);
  if (bytes.size() < 26 + 12 * count) return std::nullopt;
  std::vector<std::pair<uint32_t, std::string>> entries;
  for (size_t i = 0; i < count; ++i) {
    const size_t at = 26 + 12 * i;
    const uint32_t id = bigEndian(bytes, at, 4);
    const size_t offset = bigEndian(bytes, at + 4, 4);
    const size_t length = bigEndian(bytes, at + 8, 4);
    if (offset > bytes.size() || length > bytes.size() - offset) return std::nullopt;
    if (id != 2) entries.emplace_back(id, std::string(bytes.substr(offset, length)));
  }
  return entries;
}

std::string contentOf(const fw::FolderItem& item) {
  auto stream = item.OpenAsBinaryFile(false);
  if (!stream) std::abort();
  return stream->Read(stream->Length());
}

std::optional<std::string> forkOf(const std::shared_ptr<fw::FolderItem>& reference) {
  const int32_t fork = mXFile::XFile_OpenResFork(reference, false);
  if (fork == 0) return std::nullopt;
  auto bytes = mXFile::XFile_ReadResFork(fork);
  mXFile::XFile_CloseResFork(fork);
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto file = fuzz::InputFile(data, 0);
  const auto sidecar = fuzz::SidecarBeside(*file, input);
  const auto reference = mXFile::XFile_GetFSRef(std::make_shared<fw::FolderItem>(file->Item()));
  if (!reference) std::abort();
  const std::optional<std::string> oldFork = forkOf(reference);
  const bool truncate = size > 0 && (data[size - 1] & 1) != 0;

  const int32_t fork = mXFile::XFile_OpenResFork(reference, true, truncate);
  if (fork == 0) {
    if (contentOf(*sidecar) != input) std::abort();
  } else {
    // A sidecar the reading refuses is not one the writing takes.
    if (!oldFork) std::abort();
    if (mXFile::XFile_WriteToResFork(fork, kWritten) != 0 || mXFile::XFile_CloseResFork(fork) != 0) std::abort();
    std::string expected = kWritten;
    if (!truncate && oldFork->size() > expected.size()) expected += oldFork->substr(expected.size());
    if (forkOf(reference) != expected) std::abort();
    const auto before = otherEntries(input);
    const auto after = otherEntries(contentOf(*sidecar));
    if (!before || !after || *before != *after) std::abort();
  }
  sidecar->Delete();
  return 0;
}
