// The bytes of a resource fork, read as a Mac resource map, and the same bytes as the
// AppleDouble sidecar through which a file's resource fork is reached. Whatever the bytes,
// every resource the map lists answers its data or none, and nothing reads outside memory.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "framework/core/BinaryStream.h"
#include "framework/core/FolderItem.h"
#include "pdf/fonts/MacResourceMap.h"
#include "pdf/fonts/mXFile.h"
#include "support/InputFile.h"

namespace {

// Data is looked up by ID through the type's whole list; the first references and the last
// suffice to reach every kind of data offset without making the run quadratic.
constexpr int32_t kDataLookups = 64;
// A Mac Roman byte becomes at most three bytes of UTF-8, and a name has at most 255.
constexpr size_t kLongestName = 3 * 255;

void readMap(std::string bytes) {
  const size_t size = bytes.size();
  const auto map = MacResourceMap::Read(std::move(bytes));
  if (!map) return;
  for (const char* type : {"sfnt", "FOND", "NFNT"}) {
    const int32_t count = map->ResourceCount(type);
    for (int32_t i = 0; i < count; ++i) {
      const auto id = map->ResourceID(type, i);
      if (!id) std::abort();
      const std::string name = map->ResourceName(type, i);
      if (name.size() > kLongestName || name != map->ResourceName(type, i)) std::abort();
      if (i >= kDataLookups && i != count - 1) continue;
      if (const auto data = map->GetResource(type, *id); data && data->size() > size) std::abort();
    }
    if (map->ResourceID(type, count)) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  readMap(std::string(reinterpret_cast<const char*>(data), size));

  // The input as the sidecar "._NAME" beside an empty file NAME.
  const auto file = fuzz::InputFile(data, 0);
  const auto sidecar = fuzz::SidecarBeside(*file, std::string_view(reinterpret_cast<const char*>(data), size));
  auto reference = mXFile::XFile_GetFSRef(std::make_shared<fw::FolderItem>(file->Item()));
  if (const int32_t fork = mXFile::XFile_OpenResFork(reference, false)) {
    if (auto bytes = mXFile::XFile_ReadResFork(fork)) {
      if (bytes->size() > size) std::abort();
      readMap(std::move(*bytes));
    }
    mXFile::XFile_CloseResFork(fork);
  }
  sidecar->Delete();
  return 0;
}
