/*
 * Keeps one list of file types for the whole process, found by name without regard to ASCII case,
 * and tests file names against a type's ";"-separated extensions. Register puts a new type of a
 * known name in the old one's place, so the name keeps its position; Find returns the first match
 * in registration order.
 */
#include "framework/gui/FileType.h"

#include <algorithm>
#include <cctype>

namespace fw {

namespace {

std::vector<std::shared_ptr<FileType>>& registeredTypes() {
  static std::vector<std::shared_ptr<FileType>> types;
  return types;
}

// File type names and extensions are plain ASCII words; the program writes them in any case.
bool sameIgnoringCase(const std::string& left, const std::string& right) {
  auto lower = [](char c) { return std::tolower(static_cast<unsigned char>(c)); };
  // The four-iterator form answers false when the lengths differ, so a prefix never counts as the
  // same name.
  return std::equal(left.begin(), left.end(), right.begin(), right.end(),
                    [&](char a, char b) { return lower(a) == lower(b); });
}

// The part of the name after its last dot. A hidden file's leading dot starts its name, not
// an extension.
std::string extensionOf(const std::string& fileName) {
  size_t dot = fileName.rfind('.');
  // "archive.tar.gz" gives "gz"; ".profile" and "notes" give an empty extension.
  if (dot == std::string::npos || dot == 0) return {};
  return fileName.substr(dot + 1);
}

}  // namespace

void FileType::Register(const std::shared_ptr<FileType>& type) {
  if (!type) return;
  auto& types = registeredTypes();
  auto known = std::find_if(types.begin(), types.end(), [&](const auto& registered) {
    return sameIgnoringCase(registered->Name, type->Name);
  });
  if (known == types.end())
    types.push_back(type);
  else
    *known = type;
}

std::shared_ptr<FileType> FileType::Find(const std::string& name) {
  for (const auto& type : registeredTypes())
    if (sameIgnoringCase(type->Name, name)) return type;
  return nullptr;
}

void FileType::UnregisterAll() { registeredTypes().clear(); }

bool FileType::Admits(const std::string& fileName) const {
  std::vector<std::string> extensions = ExtensionList();
  // A list that trims to nothing, such as ";" or " . ", also admits every name.
  if (extensions.empty()) return true;
  std::string extension = extensionOf(fileName);
  // A name without an extension matches no listed one.
  if (extension.empty()) return false;
  return std::any_of(extensions.begin(), extensions.end(), [&](const std::string& admitted) {
    return sameIgnoringCase(admitted, extension);
  });
}

std::vector<std::string> FileType::ExtensionList() const {
  std::vector<std::string> list;
  size_t start = 0;
  // Running while start equals the size reads the last field even after a trailing ";"; for ".jpg;
  // .jpeg" this gives "jpg", then " .jpeg" trimmed to "jpeg", and stops at 12.
  while (start <= Extensions.size()) {
    size_t end = Extensions.find(';', start);
    if (end == std::string::npos) end = Extensions.size();
    std::string entry = Extensions.substr(start, end - start);
    while (!entry.empty() && (entry.front() == ' ' || entry.front() == '.')) entry.erase(0, 1);
    while (!entry.empty() && entry.back() == ' ') entry.pop_back();
    if (!entry.empty()) list.push_back(entry);
    start = end + 1;
  }
  return list;
}

}  // namespace fw
