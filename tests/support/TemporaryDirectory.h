#pragma once

#include <filesystem>

namespace testsupport {

// A new private directory under the system's temporary folder, or under `within`, removed
// with everything in it when the object goes.
class TemporaryDirectory {
public:
  TemporaryDirectory();
  explicit TemporaryDirectory(const std::filesystem::path& within);
  ~TemporaryDirectory();
  TemporaryDirectory(const TemporaryDirectory&) = delete;
  TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

  const std::filesystem::path& Path() const { return mPath; }
  // A path for an entry of the directory; nothing is created.
  std::filesystem::path operator/(const std::filesystem::path& name) const { return mPath / name; }

private:
  std::filesystem::path mPath;
};

}  // namespace testsupport
