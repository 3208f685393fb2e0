#pragma once

#include <filesystem>
#include <memory>

#include "framework/core/BinaryStream.h"
#include "framework/core/Durability.h"
#include "framework/core/FolderItem.h"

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
class FileReplacement {
public:
  // Creates the new file under a unique name in the named file's folder (mode 0666 less the
  // umask; the permissions of an existing file are kept), or opens a FIFO or character
  // device for writing. nullptr when that cannot be done, for a name or path longer than
  // the target's file system takes (the rename would fail), for links that lead in a
  // circle, for a FIFO that nobody reads (waiting for a reader would hang), and for a socket
  // or a block device.
  static std::unique_ptr<FileReplacement> Begin(const FolderItem& target,
                                                 Durability durability = Durability::Kept);

  BinaryStream& Stream() { return *mStream; }

  // Closes the stream, checking every error, puts the bytes on the disk (for a file Kept)
  // and renames the new file over the target. False on any failure; the new file is then
  // gone and the target untouched. A second Commit answers False. For a FIFO or a device:
  // closes the stream and answers whether it took every byte.
  bool Commit();

  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

private:
  FileReplacement(std::filesystem::path target, std::filesystem::path newFile, int descriptor,
                  Durability durability);
  static std::unique_ptr<FileReplacement> beginNewFile(const std::filesystem::path& target, Durability durability);
  static std::unique_ptr<FileReplacement> beginStraightThrough(const std::filesystem::path& target);
  void discard();

  std::filesystem::path mTarget;
  // Empty when the bytes go straight to the target.
  std::filesystem::path mNewFile;
  std::unique_ptr<BinaryStream> mStream;
  Durability mDurability;
  bool mFinished = false;
};

}  // namespace fw
