#include "framework/core/TemporaryFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "framework/core/RuntimeException.h"
#include "framework/core/SystemServices.h"

namespace fw {

namespace {
// Leaves room for the random part within the 255 bytes a file name may have.
constexpr size_t kLongestSuffix = 200;
}  // namespace

std::unique_ptr<TemporaryFile> TemporaryFile::Create(const std::string& suffix) {
  if (suffix.size() > kLongestSuffix ||
      suffix.find_first_of(std::string_view("/\0", 2)) != std::string::npos) {
    return nullptr;
  }
  std::filesystem::path folder;
  try {
    folder = SystemServices::Current().TemporaryFolder();
  } catch (const RuntimeException&) {
    return nullptr;
  }
  std::string pattern = (folder / "bildseite-XXXXXX").string() + suffix;
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  // mkostemps picks a random name, creates it with O_EXCL and mode 0600.
  int descriptor = ::mkostemps(name.data(), static_cast<int>(suffix.size()), O_CLOEXEC);
  if (descriptor < 0) return nullptr;
  ::close(descriptor);
  return std::unique_ptr<TemporaryFile>(new TemporaryFile(std::filesystem::path(name.data())));
}

TemporaryFile::~TemporaryFile() { ::unlink(mItem.Path().c_str()); }

}  // namespace fw
