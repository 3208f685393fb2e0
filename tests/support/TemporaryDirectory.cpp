/*
 * Makes a uniquely named directory with mkdtemp, under a given folder or the system's temporary
 * one, and removes it with its contents on destruction, ignoring any error.
 */
#include "support/TemporaryDirectory.h"

#include <stdlib.h>

#include <stdexcept>
#include <string>
#include <system_error>

namespace testsupport {

TemporaryDirectory::TemporaryDirectory() : TemporaryDirectory(std::filesystem::temp_directory_path()) {}

TemporaryDirectory::TemporaryDirectory(const std::filesystem::path& within) {
  std::string pattern = (within / "bildseite-test-XXXXXX").string();
  // mkdtemp fills in the XXXXXX in place, so pattern then holds the new path.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot create a temporary directory");
  mPath = pattern;
}

TemporaryDirectory::~TemporaryDirectory() {
  std::error_code ignored;
  std::filesystem::remove_all(mPath, ignored);
}

}  // namespace testsupport
