#pragma once

#include <memory>
#include <vector>

#include "framework/core/FolderItem.h"

namespace fw {

// A folder's entries in the order a file manager shows them: by name, ignoring case, with
// runs of digits compared as numbers ("Bild2" before "Bild10"), as the user's language
// sorts.
class FileManagerOrder {
public:
  // The folder's entries from one listing, taken once, in that order; empty for a file or
  // a missing item.
  static std::vector<std::shared_ptr<FolderItem>> Entries(const FolderItem& folder);
};

}  // namespace fw
