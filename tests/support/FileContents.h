#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <string>

namespace testsupport {

// A file's bytes as they stand; empty where it cannot be read.
std::string BytesOf(const std::filesystem::path& file);

// Every entry below the folder with its bytes, "(not a file)" for what is not a regular
// file: compared before and after, it shows that nothing there was written, added or taken.
std::map<std::filesystem::path, std::string> FilesBelow(const std::filesystem::path& folder);

// The names of the folder's own entries: compared with the names a test expects, it shows
// that nothing (a new file a write left) lies beside them.
std::set<std::string> NamesIn(const std::filesystem::path& folder);

}  // namespace testsupport
