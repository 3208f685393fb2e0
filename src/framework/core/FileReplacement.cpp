#include "framework/core/FileReplacement.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <system_error>

namespace fw {

namespace {

constexpr int kNameAttempts = 100;
// Keeps the new file's name within the 255 bytes a file name may have.
constexpr size_t kLongestTargetNamePart = 200;

// A new file is named ".<target>.<random part>.new".
constexpr char kRandomDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
constexpr size_t kRandomLength = 12;
constexpr std::string_view kNewFileEnd = ".new";

std::string randomPart() {
  std::random_device source;
  std::uniform_int_distribution<size_t> pick(0, sizeof kRandomDigits - 2);
  std::string part;
  for (size_t i = 0; i < kRandomLength; ++i) part += kRandomDigits[pick(source)];
  return part;
}

// The target of a file named as a new file is, or nothing for any other name.
std::optional<std::string_view> targetOfNewFile(std::string_view name) {
  if (name.size() < 1 + 1 + 1 + kRandomLength + kNewFileEnd.size() || name.front() != '.' ||
      !name.ends_with(kNewFileEnd))
    return std::nullopt;
  name.remove_prefix(1);
  name.remove_suffix(kNewFileEnd.size());
  const std::string_view random = name.substr(name.size() - kRandomLength);
  if (random.find_first_not_of(std::string_view(kRandomDigits, sizeof kRandomDigits - 1)) != std::string_view::npos)
    return std::nullopt;
  name.remove_suffix(kRandomLength);
  if (!name.ends_with('.')) return std::nullopt;
  name.remove_suffix(1);
  if (name.empty() || name.size() > kLongestTargetNamePart) return std::nullopt;
  return name;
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
bool takesName(int at, const std::filesystem::path& folder, const std::filesystem::path& target) {
  if (target.native().size() >= PATH_MAX) return false;
  const long longestName =
      at == AT_FDCWD ? ::pathconf(folder.c_str(), _PC_NAME_MAX) : ::fpathconf(at, _PC_NAME_MAX);
  return longestName < 0 || target.filename().native().size() <= static_cast<size_t>(longestName);
}

bool writtenStraightThrough(mode_t mode) { return S_ISFIFO(mode) || S_ISCHR(mode); }

// What an entry of the program's own folder may be for a new file to take its place.
bool replaceableEntry(mode_t mode) { return S_ISREG(mode) || S_ISLNK(mode); }

// Whether the entry as it stands is the regular file that was stamped, every time in the
// stamp included: a write that put the modification time back still moved the change time.
bool stillAsRead(int at, const std::filesystem::path& entry, const FolderItem::ContentStamp& read) {
  struct stat status {};
  return ::fstatat(at, entry.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(status.st_mode) &&
         FolderItem::ContentStamp::Of(status) == read;
}

// Whether a file renamed out of an entry is the regular file that was stamped. Renaming it
// moved its change time, so only the times of its content are compared.
bool displacedAsRead(int at, const std::filesystem::path& displaced, const FolderItem::ContentStamp& read) {
  struct stat status {};
  if (::fstatat(at, displaced.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(status.st_mode)) return false;
  FolderItem::ContentStamp stamp = FolderItem::ContentStamp::Of(status);
  stamp.changedNanoseconds = read.changedNanoseconds;
  return stamp == read;
}

bool displacedReplaceable(int at, const std::filesystem::path& displaced) {
  struct stat status {};
  return ::fstatat(at, displaced.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 && replaceableEntry(status.st_mode);
}

// An entry that appears between a look and a rename is looked at again, a few times.
constexpr int kEntryAttempts = 3;

// The rename itself lives in the folder; without this it may not survive a power cut.
void syncFolder(int at, const std::filesystem::path& folder) {
  int descriptor = ::openat(at, folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return;
  ::fsync(descriptor);
  ::close(descriptor);
}

std::filesystem::path folderOf(const std::filesystem::path& path) {
  return path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path();
}

// Removes the new files named in RemoveLeftovers from the open folder `descriptor`, and closes it.
void removeLeftoversIn(int descriptor, const std::function<bool(std::string_view target)>& ofTarget) {
  if (descriptor < 0) return;
  // The entries are looked at and removed inside the folder that was opened, never through
  // a name that could meanwhile lead elsewhere.
  DIR* entries = ::fdopendir(descriptor);
  if (entries == nullptr) {
    ::close(descriptor);
    return;
  }
  const uid_t user = ::geteuid();
  while (const dirent* entry = ::readdir(entries)) {
    const std::optional<std::string_view> target = targetOfNewFile(entry->d_name);
    if (!target || !ofTarget(*target)) continue;
    struct stat status {};
    if (::fstatat(descriptor, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(status.st_mode) ||
        status.st_uid != user)
      continue;
    ::unlinkat(descriptor, entry->d_name, 0);
  }
  ::closedir(entries);
}

}  // namespace

FileReplacement::FileReplacement(std::filesystem::path target, std::filesystem::path newFile,
                                 int descriptor, Durability durability)
    : mTarget(std::move(target)),
      mNewFile(std::move(newFile)),
      mStream(std::make_unique<BinaryStream>(descriptor)),
      mDurability(durability) {}

std::unique_ptr<FileReplacement> FileReplacement::Begin(const FolderItem& target, Durability durability,
                                                        int* errorNumber) {
  if (errorNumber) *errorNumber = 0;
  const std::optional<std::filesystem::path> named = followLinks(target.Path());
  if (!named) return nullptr;
  struct stat status {};
  if (::lstat(named->c_str(), &status) != 0)
    return beginNewFile(*named, durability, /*followed=*/true, errorNumber);
  if (writtenStraightThrough(status.st_mode)) return beginStraightThrough(*named);
  // A folder is left to the rename, which cannot put a file in its place.
  if (!S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode)) return nullptr;
  return beginNewFile(*named, durability, /*followed=*/true, errorNumber);
}

std::unique_ptr<FileReplacement> FileReplacement::BeginEntry(const FolderItem& entry, Durability durability,
                                                             int* errorNumber) {
  return beginEntry({}, entry.Path(), durability, errorNumber);
}

std::unique_ptr<FileReplacement> FileReplacement::BeginEntry(const PrivateFolder& folder, const std::string& name,
                                                             Durability durability, int* errorNumber) {
  if (errorNumber) *errorNumber = 0;
  if (name.find('/') != std::string::npos) return nullptr;
  // A descriptor of its own: the replacement may outlive the folder's object.
  UniqueDescriptor held(::fcntl(folder.Descriptor(), F_DUPFD_CLOEXEC, 0));
  if (!held.Valid()) {
    if (errorNumber) *errorNumber = errno;
    return nullptr;
  }
  return beginEntry(std::move(held), name, durability, errorNumber);
}

std::unique_ptr<FileReplacement> FileReplacement::beginEntry(UniqueDescriptor folder,
                                                             const std::filesystem::path& entry,
                                                             Durability durability, int* errorNumber) {
  if (errorNumber) *errorNumber = 0;
  const int at = folder.Valid() ? folder.Get() : AT_FDCWD;
  struct stat status {};
  if (::fstatat(at, entry.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
    if (!replaceableEntry(status.st_mode)) return nullptr;
  } else if (errno != ENOENT) {
    // An entry that cannot be looked at is refused for no fault of its own: the system
    // said why.
    if (errorNumber) *errorNumber = errno;
    return nullptr;
  }
  auto replacement = beginNewFile(entry, durability, /*followed=*/false, errorNumber, std::move(folder));
  if (replacement) replacement->mEntryItself = true;
  return replacement;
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
                                                               Durability durability, bool followed,
                                                               int* errorNumber, UniqueDescriptor heldFolder) {
  const int at = heldFolder.Valid() ? heldFolder.Get() : AT_FDCWD;
  std::string targetName = targetPath.filename().string();
  if (targetName.empty() || targetName == "." || targetName == "..") return nullptr;
  std::filesystem::path folder = targetPath.parent_path();
  if (folder.empty()) folder = ".";
  if (!takesName(at, folder, targetPath)) return nullptr;

  std::string namePart = ".";
  namePart.append(targetName, 0, kLongestTargetNamePart);
  namePart.append(".");
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    std::filesystem::path newFile = folder / (namePart + randomPart() + std::string(kNewFileEnd));
    int descriptor = ::openat(at, newFile.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (descriptor < 0) {
      if (errno == EEXIST) continue;
      if (errorNumber) *errorNumber = errno;
      return nullptr;
    }
    // A replaced file keeps who may read it; a private file must not become readable. A
    // link's target is not the entry's own file: its permissions are none of the entry's.
    struct stat status {};
    const int looked = ::fstatat(at, targetPath.c_str(), &status, followed ? 0 : AT_SYMLINK_NOFOLLOW);
    if (looked == 0 && S_ISREG(status.st_mode)) ::fchmod(descriptor, status.st_mode & 0777);
    struct stat created {};
    if (::fstat(descriptor, &created) != 0) {
      const int examined = errno;
      ::close(descriptor);
      ::unlinkat(at, newFile.c_str(), 0);
      if (errorNumber) *errorNumber = examined;
      return nullptr;
    }
    auto replacement =
        std::unique_ptr<FileReplacement>(new FileReplacement(targetPath, newFile, descriptor, durability));
    replacement->mNewDevice = static_cast<uint64_t>(created.st_dev);
    replacement->mNewInode = static_cast<uint64_t>(created.st_ino);
    replacement->mFolder = std::move(heldFolder);
    return replacement;
  }
  return nullptr;
}

bool FileReplacement::Commit() {
  if (mFinished) return false;
  mFinished = true;
  // Neither a pipe nor a device can be synced, and neither was renamed.
  if (mNewFile.empty()) return mStream->Close();
  if (mEntryItself) return replaceEntry(std::nullopt);
  if (!finishWriting()) {
    giveUp(mStream->WriteErrorNumber());
    return false;
  }
  return renameOver();
}

bool FileReplacement::CommitOver(const FolderItem::ContentStamp& read) {
  if (mFinished) return false;
  mFinished = true;
  // A file reached by following links was never read as the entry's own.
  if (!mEntryItself) {
    discard();
    return false;
  }
  return replaceEntry(read);
}

bool FileReplacement::finishWriting() {
  bool written = mDurability != Durability::Kept || !mStream->IsOpen() || mStream->Sync();
  return mStream->Close() && written;
}

int FileReplacement::at() const { return mFolder.Valid() ? mFolder.Get() : AT_FDCWD; }

void FileReplacement::giveUp(int errorNumber) {
  mErrorNumber = errorNumber;
  ::unlinkat(at(), mNewFile.c_str(), 0);
}

// The entry is judged on what the exchange took out of its place, not on a look before
// it: whatever came there between a look and a rename would otherwise be replaced unseen.
bool FileReplacement::replaceEntry(const std::optional<FolderItem::ContentStamp>& read) {
  // The change time is only to be seen before the exchange, which moves it.
  if (!finishWriting()) {
    giveUp(mStream->WriteErrorNumber());
    return false;
  }
  if (read && !stillAsRead(at(), mTarget, *read)) {
    ::unlinkat(at(), mNewFile.c_str(), 0);
    return false;
  }
  for (int attempt = 0; attempt < kEntryAttempts; ++attempt) {
    if (::renameat2(at(), mNewFile.c_str(), at(), mTarget.c_str(), RENAME_EXCHANGE) == 0) {
      if (read ? !displacedAsRead(at(), mNewFile, *read) : !displacedReplaceable(at(), mNewFile)) {
        putBack();
        return false;
      }
      // The displaced entry's own name goes: a link's target and a hard link's other
      // names stay as they were.
      ::unlinkat(at(), mNewFile.c_str(), 0);
      if (mDurability == Durability::Kept) syncFolder(at(), folderOf(mTarget));
      return true;
    }
    if (errno == EINVAL && !read) return replaceEntryAfterALook();
    if (errno != ENOENT || read) break;
    if (::renameat2(at(), mNewFile.c_str(), at(), mTarget.c_str(), RENAME_NOREPLACE) == 0) {
      if (mDurability == Durability::Kept) syncFolder(at(), folderOf(mTarget));
      return true;
    }
    // The kernel answers a missing entry's exchange itself, before the file system is
    // asked; one that takes no flags at all (NFS, 9p, FUSE without rename2) only refuses
    // this second rename.
    if (errno == EINVAL) return replaceEntryAfterALook();
    if (errno != EEXIST) break;
  }
  // A refusal of what stands in the entry is no fault of the disk's.
  giveUp(errno == ENOENT || errno == EEXIST ? 0 : errno);
  return false;
}

// A file system that cannot exchange two entries leaves only a look before the rename,
// which cannot see an entry that comes between them; the rename itself still never writes
// through anything. A stamped file is never replaced this way.
bool FileReplacement::replaceEntryAfterALook() {
  struct stat status {};
  const bool replaceable = ::fstatat(at(), mTarget.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0
                               ? replaceableEntry(status.st_mode)
                               : errno == ENOENT;
  if (!replaceable) {
    ::unlinkat(at(), mNewFile.c_str(), 0);
    return false;
  }
  return renameOver();
}

bool FileReplacement::renameOver() {
  if (::renameat(at(), mNewFile.c_str(), at(), mTarget.c_str()) != 0) {
    giveUp(errno);
    return false;
  }
  if (mDurability == Durability::Kept) syncFolder(at(), folderOf(mTarget));
  return true;
}

void FileReplacement::putBack() {
  if (::renameat2(at(), mNewFile.c_str(), at(), mTarget.c_str(), RENAME_EXCHANGE) != 0) return;
  // Whatever a third party put in the entry meanwhile came out under the new file's name:
  // only the program's own file is removed.
  struct stat status {};
  if (::fstatat(at(), mNewFile.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
      static_cast<uint64_t>(status.st_dev) == mNewDevice && static_cast<uint64_t>(status.st_ino) == mNewInode)
    ::unlinkat(at(), mNewFile.c_str(), 0);
}

void FileReplacement::RemoveLeftovers(const FolderItem& folder,
                                      const std::function<bool(std::string_view target)>& ofTarget) {
  removeLeftoversIn(::open(folder.Path().c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC), ofTarget);
}

void FileReplacement::RemoveLeftovers(const PrivateFolder& folder,
                                      const std::function<bool(std::string_view target)>& ofTarget) {
  // A listing of its own: reading the entries moves the position of the descriptor it reads.
  removeLeftoversIn(::openat(folder.Descriptor(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC), ofTarget);
}

void FileReplacement::discard() {
  mStream->Close();
  if (!mNewFile.empty()) ::unlinkat(at(), mNewFile.c_str(), 0);
}

FileReplacement::~FileReplacement() {
  if (!mFinished) discard();
}

}  // namespace fw
