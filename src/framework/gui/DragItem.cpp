/*
 * Walks a drop's items with a cursor that starts at the first and stops on the last; an empty drop
 * gives nullptr.
 */
#include "framework/gui/DragItem.h"

namespace fw {

DragItem::DragItem(std::vector<std::shared_ptr<fw::FolderItem>> files) : mFiles(std::move(files)) {}

std::shared_ptr<fw::FolderItem> DragItem::FolderItem() const {
  return mCurrent < mFiles.size() ? mFiles[mCurrent] : nullptr;
}

bool DragItem::NextItem() {
  if (mCurrent + 1 >= mFiles.size()) return false;
  ++mCurrent;
  return true;
}

}  // namespace fw
