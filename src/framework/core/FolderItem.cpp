/*
 * Implements FolderItem's operations with POSIX calls, checking the disk anew at every query, so
 * the item holds nothing but its path. Every listing goes through visitListing, which drops "."
 * and ".." and lets its callback stop early. Count, Item and Entries each sort a fresh listing, so
 * an index from one call matches another only while the folder is unchanged. Files are opened
 * through openRegularFile before a BinaryStream is handed the descriptor, and renaming never
 * overwrites an existing entry.
 */
#include "framework/core/FolderItem.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <limits>
#include <string_view>
#include <system_error>
#include <vector>

#include "framework/core/BinaryStream.h"

namespace fw {

namespace {

// Opens path only if it is a regular file. O_NONBLOCK keeps a FIFO or a device from
// holding the program up in open(); once the file is known to be regular, the descriptor
// is switched back to ordinary blocking reads and writes.
int openRegularFile(const std::filesystem::path& path, int flags) {
  // The mode 0666 matters only when flags hold O_CREAT, and the process umask narrows it.
  int descriptor = ::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  if (descriptor < 0) return -1;
  struct stat status {};
  int statusFlags = -1;
  // The checks run in order and stop at the first that fails, so fcntl is reached only for a
  // regular file. Any failure closes the descriptor: the caller gets -1 or an open, blocking
  // descriptor of a regular file.
  if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) ||
      (statusFlags = ::fcntl(descriptor, F_GETFL)) < 0 ||
      ::fcntl(descriptor, F_SETFL, statusFlags & ~O_NONBLOCK) != 0) {
    ::close(descriptor);
    return -1;
  }
  return descriptor;
}

// Hands the names of the entries of the folder open as `descriptor`, without "." and "..",
// to `visit` until it answers false; the descriptor is closed.
template <class Visit>
void visitListing(int descriptor, Visit&& visit) {
  // On success the DIR takes the descriptor and closedir below closes it. On failure it is still
  // ours, hence the close here.
  DIR* listing = ::fdopendir(descriptor);
  if (listing == nullptr) {
    ::close(descriptor);
    return;
  }
  while (const dirent* entry = ::readdir(listing)) {
    const std::string_view name(entry->d_name);
    if (name == "." || name == "..") continue;
    // A false answer ends the listing at once; HasEntries answers false to stop after the first
    // name.
    if (!visit(name)) break;
  }
  ::closedir(listing);
}

// As visitListing, for the folder at that path. A missing item, a file, an unreadable folder
// or a loop of links has none. The folder is opened without blocking, so that a pipe under
// that name cannot hold the program up.
template <class Visit>
void visitEntryNames(const std::filesystem::path& folder, Visit&& visit) {
  // O_DIRECTORY makes open fail for a file or a missing item, which is how those end up with no
  // names.
  const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor >= 0) visitListing(descriptor, visit);
}

// The names of a folder's entries in byte order.
std::vector<std::string> entryNames(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  visitEntryNames(folder, [&names](std::string_view name) {
    names.emplace_back(name);
    return true;
  });
  // readdir yields the file system's own order, and std::string compares bytes, so "B" sorts
  // before "a".
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

FolderItem::FolderItem(std::filesystem::path path) : mPath(std::move(path)) {}

void FolderItem::VisitEntryNames(int folder, const std::function<bool(std::string_view)>& visit) {
  // The new descriptor is closed by visitListing, so the caller's `folder` stays open and remains
  // the caller's to close.
  const int listed = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listed >= 0) visitListing(listed, visit);
}

bool FolderItem::LeadsElsewhere(const std::string& name) {
  // The two-character view holds '/' and a NUL byte. The literal "/\0" alone would stop at the NUL
  // and search for '/' only.
  return name.empty() || name == "." || name == ".." ||
         name.find_first_of(std::string_view("/\0", 2)) != std::string::npos;
}

bool FolderItem::RenameWithoutReplacing(int folder, const std::filesystem::path& from,
                                        const std::filesystem::path& to) {
  // With RENAME_NOREPLACE the kernel itself fails with EEXIST when `to` exists.
  if (::renameat2(folder, from.c_str(), folder, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  // EINVAL or ENOSYS mean the file system or kernel lacks the flag. Any other error, EEXIST
  // included, is a refusal.
  if (errno != EINVAL && errno != ENOSYS) return false;
  struct stat status {};
  // AT_SYMLINK_NOFOLLOW makes even a dangling link at `to` count as taken. Any stat error other
  // than ENOENT also refuses, as the name cannot be shown to be free.
  if (::fstatat(folder, to.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT) return false;
  return ::renameat(folder, from.c_str(), folder, to.c_str()) == 0;
}

std::string FolderItem::Name() const {
  std::filesystem::path path = mPath;
  // "photos/" names the folder "photos".
  if (!path.has_filename() && path.has_relative_path()) path = path.parent_path();
  return path.filename().string();
}

std::string FolderItem::NativePath() const { return mPath.string(); }

std::string FolderItem::AbsolutePath() const {
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(mPath, error);
  // When the absolute path cannot be formed, the path is returned as given, possibly relative.
  return error ? mPath.string() : absolute.string();
}

bool FolderItem::Exists() const {
  struct stat status {};
  // stat follows links, so a link whose target is missing counts as not existing.
  return ::stat(mPath.c_str(), &status) == 0;
}

bool FolderItem::Directory() const {
  struct stat status {};
  return ::stat(mPath.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

int64_t FolderItem::Length() const {
  struct stat status {};
  // Only regular files report a size; a folder, pipe or device gives 0.
  if (::stat(mPath.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return 0;
  return status.st_size;
}

FolderItem::ContentStamp FolderItem::ContentStamp::Of(const struct stat& status) {
  constexpr int64_t kNanosecondsPerSecond = 1'000'000'000;
  const auto nanoseconds = [](const struct timespec& time) {
    // Seconds are scaled in 64 bits before the nanoseconds are added: 1 s and 5 ns become
    // 1000000005.
    return static_cast<int64_t>(time.tv_sec) * kNanosecondsPerSecond + static_cast<int64_t>(time.tv_nsec);
  };
  ContentStamp stamp;
  stamp.device = static_cast<uint64_t>(status.st_dev);
  stamp.entry = static_cast<uint64_t>(status.st_ino);
  stamp.size = static_cast<int64_t>(status.st_size);
  stamp.modifiedNanoseconds = nanoseconds(status.st_mtim);
  stamp.changedNanoseconds = nanoseconds(status.st_ctim);
  return stamp;
}

std::optional<FolderItem::ContentStamp> FolderItem::Stamp() const {
  struct stat status {};
  // stat follows a link, so the stamp describes its target.
  if (::stat(mPath.c_str(), &status) != 0) return std::nullopt;
  return ContentStamp::Of(status);
}

bool FolderItem::Delete() const { return std::remove(mPath.c_str()) == 0; }

std::shared_ptr<FolderItem> FolderItem::Child(const std::string& name) const {
  if (LeadsElsewhere(name)) return nullptr;
  return std::make_shared<FolderItem>(mPath / name);
}

std::shared_ptr<FolderItem> FolderItem::Parent() const {
  std::error_code error;
  std::filesystem::path path = std::filesystem::absolute(mPath, error);
  if (error) return nullptr;
  path = path.lexically_normal();
  // Normalizing keeps a trailing slash, leaving an empty filename. "/home/u/photos/" first becomes
  // "/home/u/photos", so its parent is "/home/u".
  if (!path.has_filename()) path = path.parent_path();
  // "/" and "/.." both normalize to the root, which has no parent.
  if (path == path.root_path()) return nullptr;
  return std::make_shared<FolderItem>(path.parent_path());
}

// mkdir fails when anything already has the name; umask narrows 0777.
bool FolderItem::CreateAsFolder() const { return ::mkdir(mPath.c_str(), 0777) == 0; }

int32_t FolderItem::Count() const {
  const size_t count = entryNames(mPath).size();
  // Clamping makes a folder with more than 2147483647 entries report that number rather than wrap
  // negative.
  return static_cast<int32_t>(std::min<size_t>(count, std::numeric_limits<int32_t>::max()));
}

bool FolderItem::HasEntries() const {
  bool found = false;
  visitEntryNames(mPath, [&found](std::string_view) {
    found = true;
    return false;
  });
  return found;
}

std::shared_ptr<FolderItem> FolderItem::Item(int32_t index) const {
  if (index < 1) return nullptr;
  const std::vector<std::string> names = entryNames(mPath);
  if (static_cast<size_t>(index) > names.size()) return nullptr;
  // Counting from 1: index 1 is names[0].
  return std::make_shared<FolderItem>(mPath / names[static_cast<size_t>(index) - 1]);
}

std::vector<std::shared_ptr<FolderItem>> FolderItem::Entries() const {
  std::vector<std::shared_ptr<FolderItem>> entries;
  for (const std::string& name : entryNames(mPath))
    entries.push_back(std::make_shared<FolderItem>(mPath / name));
  return entries;
}

bool FolderItem::Name(const std::string& newName) {
  // The new name is checked before anything on disk is touched.
  if (LeadsElsewhere(newName)) return false;
  std::filesystem::path entry = mPath;
  if (!entry.has_filename() && entry.has_relative_path()) entry = entry.parent_path();
  // A path such as "/" or "x/.." has no plain last name, so it is refused.
  if (LeadsElsewhere(entry.filename().string())) return false;
  const std::filesystem::path renamed = entry.parent_path() / newName;
  // Without this step, RENAME_NOREPLACE would refuse, since the target is the source itself; the
  // same name succeeds only if the entry exists.
  if (newName == entry.filename().string()) return Exists();
  // AT_FDCWD makes relative paths resolve against the current directory, as the other calls here
  // do.
  if (!RenameWithoutReplacing(AT_FDCWD, entry, renamed)) return false;
  // mPath changes only after the rename succeeds, and without a trailing slash.
  mPath = renamed;
  return true;
}

std::shared_ptr<BinaryStream> FolderItem::CreateBinaryFile(const std::string& /*fileType*/) const {
  // Emptied only after it is known to be a regular file.
  int descriptor = openRegularFile(mPath, O_RDWR | O_CREAT);
  if (descriptor < 0) return nullptr;
  // No stream owns the descriptor yet, so a failed truncation closes it here.
  if (::ftruncate(descriptor, 0) != 0) {
    ::close(descriptor);
    return nullptr;
  }
  return std::make_shared<BinaryStream>(descriptor);
}

std::shared_ptr<BinaryStream> FolderItem::OpenAsBinaryFile(bool writeable) const {
  // Without O_CREAT, a missing file makes the open fail, which gives nullptr.
  int descriptor = openRegularFile(mPath, writeable ? O_RDWR : O_RDONLY);
  if (descriptor < 0) return nullptr;
  return std::make_shared<BinaryStream>(descriptor);
}

}  // namespace fw
