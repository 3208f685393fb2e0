#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "framework/core/BinaryStream.h"
#include "framework/core/Durability.h"
#include "framework/core/FolderItem.h"
#include "framework/core/PrivateFolder.h"
#include "framework/core/UniqueDescriptor.h"

namespace fw {

// Writes a new file next to a target and puts it in the target's place only when all of
// it was written. Until then, and whenever anything fails, the target stays as it was and
// the new file is removed.
//
// A symbolic link is followed, through any number of links, to the file it names (which
// need not exist yet); that file is replaced in its own folder and the links stay. A FIFO
// or a character device is someone's pipe or device: it is never replaced, the bytes go
// straight to it, and what a failed write sent before it failed has reached it. Any other
// kind of file (a socket, a block device) is refused.
//
// BeginEntry instead replaces one entry of a folder the program owns as it stands: a link
// there is replaced as an entry, its target never touched, and anything that is neither a
// regular file nor a link is neither written through nor replaced. Given a PrivateFolder,
// every step is taken inside the folder held open, whatever its path names meanwhile.
class FileReplacement {
public:
  // Creates the new file under a unique name in the named file's folder (mode 0666 less the
  // umask; the permissions of an existing file are kept), or opens a FIFO or character
  // device for writing. nullptr when that cannot be done, for a name or path longer than
  // the target's file system takes (the rename would fail), for links that lead in a
  // circle, for a FIFO that nobody reads (waiting for a reader would hang), and for a socket
  // or a block device; then `errorNumber`, when given, is the system's answer to the new
  // file's creation (EROFS, EACCES, ENOSPC, ...), or 0 when the target was refused for
  // what it is.
  static std::unique_ptr<FileReplacement> Begin(const FolderItem& target,
                                                 Durability durability = Durability::Kept,
                                                 int* errorNumber = nullptr);
  // Creates the new file beside the entry, which may be missing, a regular file or a
  // symbolic link (mode 0666 less the umask; a regular file's permissions are kept).
  // nullptr for a FIFO, a device, a socket or a folder, and where Begin answers nullptr
  // for a file that cannot be created; then `errorNumber`, when given, is the system's
  // answer to the look at the entry or to the new file's creation and the look at it
  // (ENOSPC on a full disk), or 0 when the entry was refused for what it is.
  static std::unique_ptr<FileReplacement> BeginEntry(const FolderItem& entry,
                                                      Durability durability = Durability::Kept,
                                                      int* errorNumber = nullptr);
  // As BeginEntry, for the entry `name` of the folder held open: the new file is made, looked
  // at and renamed inside that folder alone. nullptr for a name that leads out of it.
  static std::unique_ptr<FileReplacement> BeginEntry(const PrivateFolder& folder, const std::string& name,
                                                      Durability durability = Durability::Kept,
                                                      int* errorNumber = nullptr);

  BinaryStream& Stream() { return *mStream; }

  // Closes the stream, checking every error, puts the bytes on the disk (for a file Kept)
  // and renames the new file over the target. False on any failure; the new file is then
  // gone and the target untouched. A second Commit answers False. For a FIFO or a device:
  // closes the stream and answers whether it took every byte.
  //
  // After BeginEntry the new file takes the entry's place only while that is missing, a
  // regular file or a link, decided on what the rename actually replaced: anything else
  // found there then is put back.
  bool Commit();
  // After BeginEntry: as Commit, but only over the very regular file that was stamped
  // `read` (its entry as it stands, a link not followed): a link or any other file there
  // keeps its place, a missing entry stays missing, and the new file is removed. After
  // Begin it writes nothing and answers False.
  bool CommitOver(const FolderItem::ContentStamp& read);
  // After a Commit or CommitOver that answered False: the system's error number of the
  // write, sync, close or rename that failed (ENOSPC, EDQUOT, EIO, ...), or 0 when the
  // target was refused for what stood there.
  int ErrorNumber() const { return mErrorNumber; }

  // Removes the new files that replacements in the folder left when their process ended
  // before the commit (a kill -9 during a write): regular files of the current user's,
  // named exactly as a new file is named, for the targets `ofTarget` accepts. A folder that
  // is a link removes nothing.
  static void RemoveLeftovers(const FolderItem& folder, const std::function<bool(std::string_view target)>& ofTarget);
  // As RemoveLeftovers, inside the folder held open.
  static void RemoveLeftovers(const PrivateFolder& folder,
                              const std::function<bool(std::string_view target)>& ofTarget);

  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

private:
  FileReplacement(std::filesystem::path target, std::filesystem::path newFile, int descriptor,
                  Durability durability);
  // `folder`, where it holds one, is the folder the target's path is relative to.
  static std::unique_ptr<FileReplacement> beginNewFile(const std::filesystem::path& target, Durability durability,
                                                       bool followed, int* errorNumber = nullptr,
                                                       UniqueDescriptor folder = {});
  static std::unique_ptr<FileReplacement> beginEntry(UniqueDescriptor folder, const std::filesystem::path& entry,
                                                     Durability durability, int* errorNumber);
  // The folder the paths are relative to: the one held open, or the working folder.
  int at() const;
  static std::unique_ptr<FileReplacement> beginStraightThrough(const std::filesystem::path& target);
  // Closes the stream and syncs it as the durability asks; false when a byte was lost.
  bool finishWriting();
  // The new file is removed after the system refused with that error number.
  void giveUp(int errorNumber);
  // Puts the new file in the entry's place as Commit or CommitOver (with `read`) say.
  bool replaceEntry(const std::optional<FolderItem::ContentStamp>& read);
  bool replaceEntryAfterALook();
  // Renames the new file over the target, or gives up; then syncs the folder as the
  // durability asks.
  bool renameOver();
  // Exchanges the new file back out of the entry it took, and removes it.
  void putBack();
  void discard();

  // Where it holds one, mTarget and mNewFile are relative to this folder.
  UniqueDescriptor mFolder;
  std::filesystem::path mTarget;
  // Empty when the bytes go straight to the target.
  std::filesystem::path mNewFile;
  std::unique_ptr<BinaryStream> mStream;
  Durability mDurability;
  // Set by BeginEntry: the target is the entry itself, whatever it is.
  bool mEntryItself = false;
  // Which file the new one is, so that only it is removed once it was renamed back.
  uint64_t mNewDevice = 0;
  uint64_t mNewInode = 0;
  bool mFinished = false;
  int mErrorNumber = 0;
};

}  // namespace fw
