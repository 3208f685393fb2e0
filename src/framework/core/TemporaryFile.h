#pragma once

#include <memory>
#include <string>

#include "framework/core/FolderItem.h"

namespace fw {

// A new, empty file of a unique name in the user's private temporary folder, deleted again
// when this object goes, on every path out of its scope.
class TemporaryFile {
public:
  // The file is created exclusively with mode 0600; the name ends in suffix (".jpg").
  // nullptr when it cannot be created, or when the suffix contains "/".
  static std::unique_ptr<TemporaryFile> Create(const std::string& suffix);

  const FolderItem& Item() const { return mItem; }

  ~TemporaryFile();
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

private:
  explicit TemporaryFile(std::filesystem::path path) : mItem(std::move(path)) {}

  FolderItem mItem;
};

}  // namespace fw
