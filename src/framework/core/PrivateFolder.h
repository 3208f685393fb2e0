#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "framework/core/FolderItem.h"
#include "framework/core/FolderRefused.h"
#include "framework/core/UniqueDescriptor.h"

namespace fw {

// A folder the program keeps for itself alone, held open as it was made and checked. Its
// path names it to the user and serves reading; what the program changes in it is done
// relative to the open folder, as a desktop's file operations hold a directory open
// instead of trusting its name twice: whatever takes its place later (a link to a folder
// of the user's, a folder of another user's) is never written into.
class PrivateFolder : public FolderItem {
public:
  // The folder made with mode 0700 when it does not exist, opened and held to what the
  // temporary folder asks of its own: a folder (not a link to one) of the current user's,
  // made private when it is not. Raises FolderRefused (a RuntimeException) with the cause
  // when it is not such a folder.
  static std::shared_ptr<PrivateFolder> Open(const std::filesystem::path& folder);

  // Whether its path still names the very folder that was opened, not a link to it.
  bool InPlace() const;
  // What stands at its place where that is not the folder that was opened, as the start
  // would refuse it there: a link, a file, a folder of another user's, or any other folder
  // (Cause::Replaced). None where nothing stands there, or the folder itself does.
  std::optional<FolderRefused> TakenBy() const;

  // The open folder, for the framework's writes relative to it; it stays open as long as
  // this object lives.
  int Descriptor() const { return mOpen.Get(); }

  // Whether the open folder has an entry of that name (a link counts by its target, as
  // FolderItem::Exists).
  bool HasEntry(const std::string& name) const;
  // Removes the entry of that name from the open folder, a file or an empty folder (a link
  // itself, never its target); answers success.
  bool RemoveEntry(const std::string& name) const;
  // Renames an entry inside the open folder, never replacing one of the new name.
  bool RenameEntry(const std::string& from, const std::string& to) const;
  // Removes the folder itself where it is empty and still in its place; answers success.
  bool RemoveIfEmpty() const;
  // Renames the folder where it lies, only while its place holds the folder itself, never
  // replacing an entry of the new name: the folder under its new name, or nullptr when it
  // was not renamed. This object keeps naming the old place.
  std::shared_ptr<FolderItem> RenamedAside(const std::string& newName) const;

private:
  PrivateFolder(std::filesystem::path path, UniqueDescriptor open);
  // Whether the entry `status` describes is the folder that was opened.
  bool isThisFolder(const struct stat& status) const;

  UniqueDescriptor mOpen;
  uint64_t mDevice = 0;
  uint64_t mInode = 0;
};

}  // namespace fw
