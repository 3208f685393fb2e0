#pragma once

#include <memory>
#include <vector>

#include "framework/core/FolderItem.h"

namespace fw {

// What a drop brought: its items in the order the drag source listed them. The drop
// event hands it positioned on the first item.
class DragItem {
public:
  explicit DragItem(std::vector<std::shared_ptr<fw::FolderItem>> files);

  // The file or folder of the current item; nullptr when the item is no local file.
  std::shared_ptr<fw::FolderItem> FolderItem() const;
  // Moves to the next item; False when there is none, and the last item stays current.
  bool NextItem();
  int32_t ItemCount() const { return static_cast<int32_t>(mFiles.size()); }

private:
  std::vector<std::shared_ptr<fw::FolderItem>> mFiles;
  size_t mCurrent = 0;
};

}  // namespace fw
