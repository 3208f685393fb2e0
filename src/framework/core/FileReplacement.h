#pragma once

#include <filesystem>
#include <memory>

#include "framework/core/BinaryStream.h"
#include "framework/core/FolderItem.h"

namespace fw {

// Writes a new file next to a target and puts it in the target's place only when all of
// it was written. Until then, and whenever anything fails, the target stays as it was and
// the new file is removed.
class FileReplacement {
public:
  // Creates the new file under a unique name in the target's folder (mode 0666 less the
  // umask; the permissions of an existing target are kept). nullptr when it cannot be
  // created.
  static std::unique_ptr<FileReplacement> Begin(const FolderItem& target);

  BinaryStream& Stream() { return *mStream; }

  // Closes the stream, checking every error, puts the bytes on the disk and renames the new
  // file over the target. False on any failure; the new file is then gone and the target
  // untouched. A second Commit answers False.
  bool Commit();

  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

private:
  FileReplacement(std::filesystem::path target, std::filesystem::path newFile, int descriptor);
  void discard();

  std::filesystem::path mTarget;
  std::filesystem::path mNewFile;
  std::unique_ptr<BinaryStream> mStream;
  bool mFinished = false;
};

}  // namespace fw
