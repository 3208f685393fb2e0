#include "framework/core/FileReplacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>
#include <string>

namespace fw {

namespace {

constexpr int kNameAttempts = 100;
// Keeps the new file's name within the 255 bytes a file name may have.
constexpr size_t kLongestTargetNamePart = 200;

std::string randomPart() {
  static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::random_device source;
  std::uniform_int_distribution<size_t> pick(0, sizeof kDigits - 2);
  std::string part;
  for (int i = 0; i < 12; ++i) part += kDigits[pick(source)];
  return part;
}

// The rename itself lives in the folder; without this it may not survive a power cut.
void syncFolder(const std::filesystem::path& folder) {
  int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return;
  ::fsync(descriptor);
  ::close(descriptor);
}

}  // namespace

FileReplacement::FileReplacement(std::filesystem::path target, std::filesystem::path newFile,
                                 int descriptor)
    : mTarget(std::move(target)),
      mNewFile(std::move(newFile)),
      mStream(std::make_unique<BinaryStream>(descriptor)) {}

std::unique_ptr<FileReplacement> FileReplacement::Begin(const FolderItem& target) {
  const std::filesystem::path& targetPath = target.Path();
  std::string targetName = targetPath.filename().string();
  if (targetName.empty() || targetName == "." || targetName == "..") return nullptr;
  std::filesystem::path folder = targetPath.parent_path();
  if (folder.empty()) folder = ".";

  std::string namePart = ".";
  namePart.append(targetName, 0, kLongestTargetNamePart);
  namePart.append(".");
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    std::filesystem::path newFile = folder / (namePart + randomPart() + ".new");
    int descriptor =
        ::open(newFile.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (descriptor < 0) {
      if (errno == EEXIST) continue;
      return nullptr;
    }
    // A replaced file keeps who may read it; a private file must not become readable.
    struct stat status {};
    if (::stat(targetPath.c_str(), &status) == 0 && S_ISREG(status.st_mode))
      ::fchmod(descriptor, status.st_mode & 0777);
    return std::unique_ptr<FileReplacement>(new FileReplacement(targetPath, newFile, descriptor));
  }
  return nullptr;
}

bool FileReplacement::Commit() {
  if (mFinished) return false;
  mFinished = true;
  bool written = !mStream->IsOpen() || mStream->Sync();
  written = mStream->Close() && written;
  if (!written || std::rename(mNewFile.c_str(), mTarget.c_str()) != 0) {
    ::unlink(mNewFile.c_str());
    return false;
  }
  syncFolder(mTarget.parent_path().empty() ? std::filesystem::path(".") : mTarget.parent_path());
  return true;
}

void FileReplacement::discard() {
  mStream->Close();
  ::unlink(mNewFile.c_str());
}

FileReplacement::~FileReplacement() {
  if (!mFinished) discard();
}

}  // namespace fw
