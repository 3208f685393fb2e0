#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "framework/core/FolderItem.h"
#include "framework/core/FolderRefused.h"
#include "framework/core/UniqueDescriptor.h"

namespace fw {

// A folder the program keeps for itself alone, held open as it was made and checked, with
// the folder it lies in. Its path only names it, to the user: everything the program reads,
// counts or changes in it is done relative to the open folder, as a desktop's file
// operations hold a directory open instead of trusting its name twice. Whatever takes its
// place later (a link to a folder of the user's, a folder of another user's) is never read,
// counted or written into; the folder offers no operation by its path, so that none can
// trust the name again.
class PrivateFolder : public std::enable_shared_from_this<PrivateFolder> {
public:
  // The folder made with mode 0700 when it does not exist, opened and held to what the
  // temporary folder asks of its own: a folder (not a link to one) of the current user's,
  // made private when it is not. Raises FolderRefused (a RuntimeException) with the cause
  // when it is not such a folder. The folder it lies in is held as its path names it now.
  static std::shared_ptr<PrivateFolder> Open(const std::filesystem::path& folder);

  // A new folder of the same name in the folder this one lies in, held open as that was at
  // the open: made by the program itself, private, only where nothing stands, so that it
  // never takes a folder that stands there already. Where that folder was removed meanwhile,
  // it is made again the same way first. Raises FolderRefused with what stands at the place
  // (this one's, or the enclosing folder's where its path names another folder by now).
  std::shared_ptr<PrivateFolder> MadeAnew() const;

  // Where the folder lies, and its name: for naming it to the user.
  const std::filesystem::path& Path() const { return mPath; }
  std::string Name() const { return mPath.filename().string(); }

  // Whether its path still names the very folder that was opened, not a link to it.
  bool InPlace() const;
  // What stands at its place where that is not the folder that was opened, as the start
  // would refuse it there: a link, a file, a folder of another user's, or any other folder
  // (Cause::Replaced). None where nothing stands there, or the folder itself does.
  std::optional<FolderRefused> TakenBy() const;

  // The open folder, for the framework's writes relative to it; it stays open as long as
  // this object lives.
  int Descriptor() const { return mOpen.Get(); }

  // What the folder holds, read in the open folder only while its place still holds it;
  // elsewhere (gone, or something else there) it holds nothing.
  // The number of its entries.
  int32_t Count() const;
  // Whether it has any entry, found without listing them all.
  bool HasEntries() const;
  // The content stamp of the entry of that name (a link inside the folder counts by its
  // target, as FolderItem::Stamp); none where it is missing.
  std::optional<FolderItem::ContentStamp> EntryStamp(const std::string& name) const;
  // Whether the entry of that name is there and no folder (a link counts by its target).
  bool HasFile(const std::string& name) const;
  // The entry of that name opened for reading where it is a regular file (through a link
  // inside the folder, as FolderItem::OpenAsBinaryFile), without waiting on anything else;
  // none otherwise.
  UniqueDescriptor OpenEntry(const std::string& name) const;

  // Whether the open folder has an entry of that name (a link counts by its target, as
  // FolderItem::Exists), wherever the folder is now.
  bool HasEntry(const std::string& name) const;
  // Removes the entry of that name from the open folder, a file or an empty folder (a link
  // itself, never its target); answers success.
  bool RemoveEntry(const std::string& name) const;
  // Renames an entry inside the open folder, never replacing one of the new name.
  bool RenameEntry(const std::string& from, const std::string& to) const;
  // Renames the folder inside the folder it lies in, only while its place holds the folder
  // itself, never replacing an entry of the new name, and only where what was renamed is the
  // folder itself: the folder under its new name, or nullptr when it was not renamed. This
  // object keeps naming the old place.
  std::shared_ptr<FolderItem> RenamedAside(const std::string& newName) const;
  // The folder renamed aside under that name removed, where it is empty, inside the folder
  // it lies in as that is held: never an entry of that name that the enclosing folder's path
  // leads to by now. Answers success.
  bool RemoveAside(const std::string& asideName) const;
  // Whether the path of the folder renamed aside under that name still leads to it: for
  // handing it by its path to what takes paths only (the desktop's Trash).
  bool AsideInPlace(const std::string& asideName) const;
  // The folders that a MadeAnew of a run which ended in its midst left beside this one (made
  // under a name of their own, still empty, not yet given this one's name) removed: for the
  // start. Nothing else of the folder it lies in is touched.
  void RemoveUnfinished() const;

private:
  // The folder that holds this one, held open as its path named it.
  struct Enclosing {
    std::filesystem::path path;
    UniqueDescriptor open;
    uint64_t device = 0;
    uint64_t inode = 0;
  };

  PrivateFolder(Enclosing enclosing, std::string name, UniqueDescriptor open, const struct stat& status);
  // The entry `name` of the folder `enclosing` holds, opened as Open opens it.
  static std::shared_ptr<PrivateFolder> openIn(Enclosing enclosing, const std::string& name);
  // Whether the entry `status` describes is the folder that was opened.
  bool isThisFolder(const struct stat& status) const;
  // Whether the enclosing folder's path still names the folder held.
  bool enclosingInPlace() const;

  Enclosing mEnclosing;
  std::filesystem::path mPath;
  UniqueDescriptor mOpen;
  uint64_t mDevice = 0;
  uint64_t mInode = 0;
};

}  // namespace fw
