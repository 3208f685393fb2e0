#include "framework/core/PrivateFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <limits>
#include <random>
#include <string_view>
#include <utility>
#include <vector>

namespace fw {

namespace {

[[noreturn]] void refuse(const std::filesystem::path& folder, FolderRefused::Cause cause, int errorNumber = 0) {
  throw FolderRefused(folder, cause, errorNumber);
}

// What stands at the folder's place that the open refused: a link, something else than a
// folder, or (nothing there, or no way in) a folder that could not be had.
FolderRefused::Cause refusedStanding(int enclosing, const std::string& name) {
  struct stat status {};
  if (::fstatat(enclosing, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) return FolderRefused::Cause::NotMade;
  if (S_ISLNK(status.st_mode)) return FolderRefused::Cause::ALink;
  if (!S_ISDIR(status.st_mode)) return FolderRefused::Cause::NotAFolder;
  return FolderRefused::Cause::NotMade;
}

// What stands where a folder was to be made, as TakenBy tells it; NotMade with the system's
// answer where nothing can be seen there.
FolderRefused standingInTheWay(const struct stat* status, const std::filesystem::path& place, int errorNumber) {
  if (status == nullptr) return FolderRefused(place, FolderRefused::Cause::NotMade, errorNumber);
  if (S_ISLNK(status->st_mode)) return FolderRefused(place, FolderRefused::Cause::ALink);
  if (!S_ISDIR(status->st_mode)) return FolderRefused(place, FolderRefused::Cause::NotAFolder);
  if (status->st_uid != ::geteuid()) return FolderRefused(place, FolderRefused::Cause::OtherUsers);
  return FolderRefused(place, FolderRefused::Cause::Replaced);
}

// A name for a folder under construction that nothing else uses: the folder is made under it
// and then renamed to its real name, which it takes only where nothing stands.
std::string unfinishedPrefix(const std::string& name) { return "." + name + ".new-"; }

std::string unusedName(const std::string& name) {
  static std::atomic<uint32_t> made{0};
  static const uint32_t start = std::random_device()();
  char suffix[32];
  std::snprintf(suffix, sizeof suffix, "%d-%08x", static_cast<int>(::getpid()), start + made.fetch_add(1));
  return unfinishedPrefix(name) + suffix;
}

// A new private folder made by the program as the entry `name` of the open folder
// `enclosing`, only where nothing stands: made empty under a name of its own, closed to
// others on its descriptor, and renamed to `name` without replacing anything. Raises
// FolderRefused (naming `place`) with what stands there otherwise.
UniqueDescriptor makeWhereNothingStands(int enclosing, const std::string& name, const std::filesystem::path& place,
                                        struct stat& status) {
  std::string building;
  for (int attempt = 0;; ++attempt) {
    building = unusedName(name);
    if (::mkdirat(enclosing, building.c_str(), 0700) == 0) break;
    if (errno != EEXIST || attempt >= 16) refuse(place, FolderRefused::Cause::NotMade, errno);
  }
  UniqueDescriptor open(::openat(enclosing, building.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  int error = open.Valid() ? 0 : errno;
  if (open.Valid() && ::fstat(open.Get(), &status) != 0) error = errno;
  // A umask of the user's may have taken the owner's own rights away.
  if (open.Valid() && (status.st_mode & 07777) != 0700 && ::fchmod(open.Get(), 0700) != 0) error = errno;
  if (open.Valid() && error == 0 && FolderItem::RenameWithoutReplacing(enclosing, building, name)) return open;
  if (open.Valid() && error == 0) error = errno;
  ::unlinkat(enclosing, building.c_str(), AT_REMOVEDIR);
  struct stat standing {};
  const bool seen = ::fstatat(enclosing, name.c_str(), &standing, AT_SYMLINK_NOFOLLOW) == 0;
  throw standingInTheWay(seen ? &standing : nullptr, place, error);
}

}  // namespace

PrivateFolder::PrivateFolder(Enclosing enclosing, std::string name, UniqueDescriptor open, const struct stat& status)
    : mEnclosing(std::move(enclosing)),
      mPath(mEnclosing.path / name),
      mOpen(std::move(open)),
      mDevice(static_cast<uint64_t>(status.st_dev)),
      mInode(static_cast<uint64_t>(status.st_ino)) {}

std::shared_ptr<PrivateFolder> PrivateFolder::Open(const std::filesystem::path& folder) {
  std::filesystem::path named = folder;
  if (!named.has_filename()) named = named.parent_path();
  Enclosing enclosing;
  enclosing.path = named.parent_path();
  // The folder it lies in is where the caller's path leads, links and all: the start trusts
  // that path once, and holds what it found.
  enclosing.open = UniqueDescriptor(
      ::open(enclosing.path.empty() ? "." : enclosing.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!enclosing.open.Valid()) refuse(folder, FolderRefused::Cause::NotMade, errno);
  struct stat status {};
  if (::fstat(enclosing.open.Get(), &status) != 0) refuse(folder, FolderRefused::Cause::NotMade, errno);
  enclosing.device = static_cast<uint64_t>(status.st_dev);
  enclosing.inode = static_cast<uint64_t>(status.st_ino);
  return openIn(std::move(enclosing), named.filename().string());
}

std::shared_ptr<PrivateFolder> PrivateFolder::openIn(Enclosing enclosing, const std::string& name) {
  const std::filesystem::path folder = enclosing.path / name;
  const int at = enclosing.open.Get();
  if (FolderItem::LeadsElsewhere(name)) refuse(folder, FolderRefused::Cause::NotMade, EINVAL);
  if (::mkdirat(at, name.c_str(), 0700) != 0 && errno != EEXIST) refuse(folder, FolderRefused::Cause::NotMade, errno);

  // Everything is checked on the opened folder itself, so that the name cannot be swapped
  // between the check and the use. O_NOFOLLOW refuses a symbolic link planted in its place.
  UniqueDescriptor open(::openat(at, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!open.Valid()) {
    const int error = errno;
    refuse(folder, refusedStanding(at, name), error);
  }
  struct stat status {};
  if (::fstat(open.Get(), &status) != 0) refuse(folder, FolderRefused::Cause::NotMade, errno);
  if (status.st_uid != ::geteuid()) refuse(folder, FolderRefused::Cause::OtherUsers);
  if ((status.st_mode & 07777) != 0700 && ::fchmod(open.Get(), 0700) != 0)
    refuse(folder, FolderRefused::Cause::NotPrivate, errno);
  return std::shared_ptr<PrivateFolder>(new PrivateFolder(std::move(enclosing), name, std::move(open), status));
}

std::shared_ptr<PrivateFolder> PrivateFolder::MadeAnew() const {
  Enclosing enclosing;
  enclosing.path = mEnclosing.path;
  if (enclosingInPlace()) {
    enclosing.open = UniqueDescriptor(::fcntl(mEnclosing.open.Get(), F_DUPFD_CLOEXEC, 0));
    if (!enclosing.open.Valid()) refuse(mPath, FolderRefused::Cause::NotMade, errno);
    enclosing.device = mEnclosing.device;
    enclosing.inode = mEnclosing.inode;
  } else {
    // The folder it lay in is gone too (a cleaner of temporary files took both): made again
    // the same way, inside the folder its path leads to now. Anything else there is not
    // the program's to use.
    struct stat standing {};
    const bool seen = ::lstat(enclosing.path.c_str(), &standing) == 0;
    if (seen || errno != ENOENT) throw standingInTheWay(seen ? &standing : nullptr, enclosing.path, seen ? 0 : errno);
    const std::filesystem::path outer = enclosing.path.parent_path();
    const UniqueDescriptor around(
        ::open(outer.empty() ? "." : outer.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!around.Valid()) refuse(enclosing.path, FolderRefused::Cause::NotMade, errno);
    struct stat status {};
    enclosing.open = makeWhereNothingStands(around.Get(), enclosing.path.filename().string(), enclosing.path, status);
    enclosing.device = static_cast<uint64_t>(status.st_dev);
    enclosing.inode = static_cast<uint64_t>(status.st_ino);
  }
  struct stat status {};
  const std::string name = Name();
  UniqueDescriptor open = makeWhereNothingStands(enclosing.open.Get(), name, mPath, status);
  std::shared_ptr<PrivateFolder> made(new PrivateFolder(std::move(enclosing), name, std::move(open), status));
  if (made->enclosingInPlace()) return made;
  // The enclosing folder was exchanged meanwhile: the new folder lies wherever that went,
  // and is taken back from there.
  struct stat there {};
  if (::fstatat(made->mEnclosing.open.Get(), name.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 && made->isThisFolder(there))
    ::unlinkat(made->mEnclosing.open.Get(), name.c_str(), AT_REMOVEDIR);
  struct stat standing {};
  const bool seen = ::lstat(made->mEnclosing.path.c_str(), &standing) == 0;
  throw standingInTheWay(seen ? &standing : nullptr, made->mEnclosing.path, seen ? 0 : errno);
}

bool PrivateFolder::isThisFolder(const struct stat& status) const {
  return S_ISDIR(status.st_mode) && static_cast<uint64_t>(status.st_dev) == mDevice &&
         static_cast<uint64_t>(status.st_ino) == mInode;
}

bool PrivateFolder::enclosingInPlace() const {
  struct stat status {};
  return ::stat(mEnclosing.path.empty() ? "." : mEnclosing.path.c_str(), &status) == 0 &&
         static_cast<uint64_t>(status.st_dev) == mEnclosing.device &&
         static_cast<uint64_t>(status.st_ino) == mEnclosing.inode;
}

bool PrivateFolder::InPlace() const {
  struct stat status {};
  return ::lstat(mPath.c_str(), &status) == 0 && isThisFolder(status);
}

std::optional<FolderRefused> PrivateFolder::TakenBy() const {
  struct stat status {};
  if (::lstat(mPath.c_str(), &status) != 0) {
    if (errno == ENOENT) return std::nullopt;
    return FolderRefused(mPath, FolderRefused::Cause::NotMade, errno);
  }
  if (isThisFolder(status)) return std::nullopt;
  return standingInTheWay(&status, mPath, 0);
}

int32_t PrivateFolder::Count() const {
  if (!InPlace()) return 0;
  int32_t count = 0;
  FolderItem::VisitEntryNames(mOpen.Get(), [&count](std::string_view) {
    if (count < std::numeric_limits<int32_t>::max()) ++count;
    return true;
  });
  return count;
}

bool PrivateFolder::HasEntries() const {
  if (!InPlace()) return false;
  bool found = false;
  FolderItem::VisitEntryNames(mOpen.Get(), [&found](std::string_view) {
    found = true;
    return false;
  });
  return found;
}

std::optional<FolderItem::ContentStamp> PrivateFolder::EntryStamp(const std::string& name) const {
  struct stat status {};
  if (FolderItem::LeadsElsewhere(name) || !InPlace() || ::fstatat(mOpen.Get(), name.c_str(), &status, 0) != 0)
    return std::nullopt;
  return FolderItem::ContentStamp::Of(status);
}

bool PrivateFolder::HasFile(const std::string& name) const {
  struct stat status {};
  return !FolderItem::LeadsElsewhere(name) && InPlace() && ::fstatat(mOpen.Get(), name.c_str(), &status, 0) == 0 &&
         !S_ISDIR(status.st_mode);
}

UniqueDescriptor PrivateFolder::OpenEntry(const std::string& name) const {
  if (FolderItem::LeadsElsewhere(name) || !InPlace()) return {};
  // O_NONBLOCK keeps a FIFO or a device from holding the program up in the open; a regular
  // file reads the same either way.
  UniqueDescriptor open(::openat(mOpen.Get(), name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  struct stat status {};
  int flags = -1;
  if (!open.Valid() || ::fstat(open.Get(), &status) != 0 || !S_ISREG(status.st_mode) ||
      (flags = ::fcntl(open.Get(), F_GETFL)) < 0 || ::fcntl(open.Get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
    return {};
  return open;
}

bool PrivateFolder::HasEntry(const std::string& name) const {
  struct stat status {};
  return !FolderItem::LeadsElsewhere(name) && ::fstatat(mOpen.Get(), name.c_str(), &status, 0) == 0;
}

bool PrivateFolder::RemoveEntry(const std::string& name) const {
  if (FolderItem::LeadsElsewhere(name)) return false;
  if (::unlinkat(mOpen.Get(), name.c_str(), 0) == 0) return true;
  return errno == EISDIR && ::unlinkat(mOpen.Get(), name.c_str(), AT_REMOVEDIR) == 0;
}

bool PrivateFolder::RenameEntry(const std::string& from, const std::string& to) const {
  if (FolderItem::LeadsElsewhere(from) || FolderItem::LeadsElsewhere(to)) return false;
  return FolderItem::RenameWithoutReplacing(mOpen.Get(), from, to);
}

std::shared_ptr<FolderItem> PrivateFolder::RenamedAside(const std::string& newName) const {
  const std::string name = Name();
  if (FolderItem::LeadsElsewhere(newName) || !InPlace() || !enclosingInPlace()) return nullptr;
  const int at = mEnclosing.open.Get();
  if (!FolderItem::RenameWithoutReplacing(at, name, newName)) return nullptr;
  struct stat status {};
  if (::fstatat(at, newName.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 && isThisFolder(status))
    return std::make_shared<FolderItem>(mEnclosing.path / newName);
  // What took its place between the look and the rename goes back where it stood.
  FolderItem::RenameWithoutReplacing(at, newName, name);
  return nullptr;
}

bool PrivateFolder::RemoveAside(const std::string& asideName) const {
  if (FolderItem::LeadsElsewhere(asideName)) return false;
  const int at = mEnclosing.open.Get();
  struct stat status {};
  // rmdir removes only an empty folder, never a link nor a file.
  return ::fstatat(at, asideName.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 && isThisFolder(status) &&
         ::unlinkat(at, asideName.c_str(), AT_REMOVEDIR) == 0;
}

bool PrivateFolder::AsideInPlace(const std::string& asideName) const {
  struct stat status {};
  return !FolderItem::LeadsElsewhere(asideName) && enclosingInPlace() &&
         ::lstat((mEnclosing.path / asideName).c_str(), &status) == 0 && isThisFolder(status);
}

void PrivateFolder::RemoveUnfinished() const {
  const int at = mEnclosing.open.Get();
  const std::string prefix = unfinishedPrefix(Name());
  std::vector<std::string> unfinished;
  FolderItem::VisitEntryNames(at, [&](std::string_view name) {
    if (name.starts_with(prefix)) unfinished.emplace_back(name);
    return true;
  });
  // rmdir takes only an empty folder: a file or a folder holding anything is not one of these.
  for (const std::string& name : unfinished) ::unlinkat(at, name.c_str(), AT_REMOVEDIR);
}

}  // namespace fw
