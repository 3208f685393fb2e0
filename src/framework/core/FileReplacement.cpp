#include "framework/core/FileReplacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <system_error>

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

// As many links as the system itself follows in one path.
constexpr int kMostLinks = 40;

// The path a write through `path` reaches: every symbolic link replaced by the path it
// holds, a relative one taken from the link's own folder. Nothing for links that lead in
// a circle or cannot be read.
std::optional<std::filesystem::path> followLinks(std::filesystem::path path) {
  for (int link = 0; link <= kMostLinks; ++link) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return path;
    std::error_code error;
    const std::filesystem::path text = std::filesystem::read_symlink(path, error);
    if (error) return std::nullopt;
    path = text.is_absolute() ? text : path.parent_path() / text;
  }
  return std::nullopt;
}

// Whether the folder's file system can give the target its name. The new file's own name is
// kept short, so a name too long would fail only at the final rename, after every byte was
// written: the writer would have used up what it wrote from for nothing.
bool takesName(const std::filesystem::path& folder, const std::filesystem::path& target) {
  if (target.native().size() >= PATH_MAX) return false;
  const long longestName = ::pathconf(folder.c_str(), _PC_NAME_MAX);
  return longestName < 0 || target.filename().native().size() <= static_cast<size_t>(longestName);
}

bool writtenStraightThrough(mode_t mode) { return S_ISFIFO(mode) || S_ISCHR(mode); }

// The rename itself lives in the folder; without this it may not survive a power cut.
void syncFolder(const std::filesystem::path& folder) {
  int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return;
  ::fsync(descriptor);
  ::close(descriptor);
}

}  // namespace

FileReplacement::FileReplacement(std::filesystem::path target, std::filesystem::path newFile,
                                 int descriptor, Durability durability)
    : mTarget(std::move(target)),
      mNewFile(std::move(newFile)),
      mStream(std::make_unique<BinaryStream>(descriptor)),
      mDurability(durability) {}

std::unique_ptr<FileReplacement> FileReplacement::Begin(const FolderItem& target, Durability durability) {
  const std::optional<std::filesystem::path> named = followLinks(target.Path());
  if (!named) return nullptr;
  struct stat status {};
  if (::lstat(named->c_str(), &status) != 0) return beginNewFile(*named, durability);
  if (writtenStraightThrough(status.st_mode)) return beginStraightThrough(*named);
  // A folder is left to the rename, which cannot put a file in its place.
  if (!S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode)) return nullptr;
  return beginNewFile(*named, durability);
}

std::unique_ptr<FileReplacement> FileReplacement::beginStraightThrough(const std::filesystem::path& target) {
  // A FIFO without a reader fails here at once instead of blocking the open for good.
  const int descriptor = ::open(target.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) return nullptr;
  // What was opened may have changed since it was looked at; a regular file opened without
  // truncation would keep the tail of its old content.
  struct stat status {};
  const int flags = ::fcntl(descriptor, F_GETFL);
  // The writes themselves wait for the reader, as any writer into a pipe does.
  if (::fstat(descriptor, &status) != 0 || !writtenStraightThrough(status.st_mode) || flags < 0 ||
      ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    ::close(descriptor);
    return nullptr;
  }
  return std::unique_ptr<FileReplacement>(new FileReplacement(target, {}, descriptor, Durability::Scratch));
}

std::unique_ptr<FileReplacement> FileReplacement::beginNewFile(const std::filesystem::path& targetPath,
                                                               Durability durability) {
  std::string targetName = targetPath.filename().string();
  if (targetName.empty() || targetName == "." || targetName == "..") return nullptr;
  std::filesystem::path folder = targetPath.parent_path();
  if (folder.empty()) folder = ".";
  if (!takesName(folder, targetPath)) return nullptr;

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
    return std::unique_ptr<FileReplacement>(new FileReplacement(targetPath, newFile, descriptor, durability));
  }
  return nullptr;
}

bool FileReplacement::Commit() {
  if (mFinished) return false;
  mFinished = true;
  // Neither a pipe nor a device can be synced, and neither was renamed.
  if (mNewFile.empty()) return mStream->Close();
  const bool kept = mDurability == Durability::Kept;
  bool written = !kept || !mStream->IsOpen() || mStream->Sync();
  written = mStream->Close() && written;
  if (!written || std::rename(mNewFile.c_str(), mTarget.c_str()) != 0) {
    ::unlink(mNewFile.c_str());
    return false;
  }
  if (kept) syncFolder(mTarget.parent_path().empty() ? std::filesystem::path(".") : mTarget.parent_path());
  return true;
}

void FileReplacement::discard() {
  mStream->Close();
  if (!mNewFile.empty()) ::unlink(mNewFile.c_str());
}

FileReplacement::~FileReplacement() {
  if (!mFinished) discard();
}

}  // namespace fw
