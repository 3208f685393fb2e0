#include "pictures/ProjectPictures.h"

#include <filesystem>
#include <map>
#include <string>

#include "framework/core/FolderItem.h"
#include "framework/core/SystemServices.h"

namespace ProjectPictures {

namespace {

// The pictures read so far, by file name.
std::map<std::string, std::shared_ptr<fw::Picture>, std::less<>>& loaded() {
  static std::map<std::string, std::shared_ptr<fw::Picture>, std::less<>> pictures;
  return pictures;
}

}  // namespace

// Only a successful load is kept: a file that is missing now may be put in place later.
std::shared_ptr<fw::Picture> Load(std::string_view fileName) {
  auto& pictures = loaded();
  if (auto found = pictures.find(fileName); found != pictures.end()) return found->second;
  const std::filesystem::path folder = fw::SystemServices::Current().ResourceFolder();
  if (folder.empty()) return nullptr;
  const auto file = fw::FolderItem(folder).Child(std::string(fileName));
  if (!file) return nullptr;
  auto picture = fw::Picture::Open(*file);
  if (picture) pictures.emplace(std::string(fileName), picture);
  return picture;
}

std::optional<Unavailable> FirstUnavailable() {
  const std::filesystem::path folder = fw::SystemServices::Current().ResourceFolder();
  for (const std::string_view fileName : kFiles) {
    if (Load(fileName)) continue;
    const std::filesystem::path file = folder / fileName;
    // A link that leads nowhere is as missing as its target.
    return Unavailable{file, !fw::FolderItem(file).Exists()};
  }
  return std::nullopt;
}

void ForgetAll() { loaded().clear(); }

}  // namespace ProjectPictures
