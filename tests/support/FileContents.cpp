/*
 * Reads files and folder listings whole, so a test can compare them before and after a step.
 */
#include "support/FileContents.h"

#include <fstream>
#include <iterator>

namespace testsupport {

std::string BytesOf(const std::filesystem::path& file) {
  // A file that cannot be opened leaves the stream failed, and its iterator then yields nothing.
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::map<std::filesystem::path, std::string> FilesBelow(const std::filesystem::path& folder) {
  std::map<std::filesystem::path, std::string> files;
  // Recursion does not follow symlinked folders; a missing folder throws out to the test.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    files[entry.path()] = entry.is_regular_file() ? BytesOf(entry.path()) : std::string("(not a file)");
  return files;
}

std::set<std::string> NamesIn(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

}  // namespace testsupport
