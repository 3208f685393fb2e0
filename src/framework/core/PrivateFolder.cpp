#include "framework/core/PrivateFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace fw {

namespace {

// What stands at the folder's place that the open refused: a link, something else than a
// folder, or (nothing there, or no way in) a folder that could not be had.
FolderRefused::Cause refusedStanding(const std::filesystem::path& folder) {
  struct stat status {};
  if (::lstat(folder.c_str(), &status) != 0) return FolderRefused::Cause::NotMade;
  if (S_ISLNK(status.st_mode)) return FolderRefused::Cause::ALink;
  if (!S_ISDIR(status.st_mode)) return FolderRefused::Cause::NotAFolder;
  return FolderRefused::Cause::NotMade;
}

[[noreturn]] void refuse(const std::filesystem::path& folder, FolderRefused::Cause cause, int errorNumber = 0) {
  throw FolderRefused(folder, cause, errorNumber);
}

}  // namespace

PrivateFolder::PrivateFolder(std::filesystem::path path, UniqueDescriptor open)
    : FolderItem(std::move(path)), mOpen(std::move(open)) {}

std::shared_ptr<PrivateFolder> PrivateFolder::Open(const std::filesystem::path& folder) {
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) refuse(folder, FolderRefused::Cause::NotMade, errno);

  // Everything is checked on the opened folder itself, so that the name cannot be swapped
  // between the check and the use. O_NOFOLLOW refuses a symbolic link planted in its place.
  UniqueDescriptor open(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!open.Valid()) {
    const int error = errno;
    refuse(folder, refusedStanding(folder), error);
  }
  struct stat status {};
  if (::fstat(open.Get(), &status) != 0) refuse(folder, FolderRefused::Cause::NotMade, errno);
  if (status.st_uid != ::geteuid()) refuse(folder, FolderRefused::Cause::OtherUsers);
  if ((status.st_mode & 07777) != 0700 && ::fchmod(open.Get(), 0700) != 0)
    refuse(folder, FolderRefused::Cause::NotPrivate, errno);
  std::shared_ptr<PrivateFolder> held(new PrivateFolder(folder, std::move(open)));
  held->mDevice = static_cast<uint64_t>(status.st_dev);
  held->mInode = static_cast<uint64_t>(status.st_ino);
  return held;
}

bool PrivateFolder::isThisFolder(const struct stat& status) const {
  return S_ISDIR(status.st_mode) && static_cast<uint64_t>(status.st_dev) == mDevice &&
         static_cast<uint64_t>(status.st_ino) == mInode;
}

bool PrivateFolder::InPlace() const {
  struct stat status {};
  return ::lstat(Path().c_str(), &status) == 0 && isThisFolder(status);
}

std::optional<FolderRefused> PrivateFolder::TakenBy() const {
  struct stat status {};
  if (::lstat(Path().c_str(), &status) != 0) {
    if (errno == ENOENT) return std::nullopt;
    return FolderRefused(Path(), FolderRefused::Cause::NotMade, errno);
  }
  if (S_ISLNK(status.st_mode)) return FolderRefused(Path(), FolderRefused::Cause::ALink);
  if (!S_ISDIR(status.st_mode)) return FolderRefused(Path(), FolderRefused::Cause::NotAFolder);
  if (isThisFolder(status)) return std::nullopt;
  if (status.st_uid != ::geteuid()) return FolderRefused(Path(), FolderRefused::Cause::OtherUsers);
  return FolderRefused(Path(), FolderRefused::Cause::Replaced);
}

bool PrivateFolder::HasEntry(const std::string& name) const {
  struct stat status {};
  return !LeadsElsewhere(name) && ::fstatat(mOpen.Get(), name.c_str(), &status, 0) == 0;
}

bool PrivateFolder::RemoveEntry(const std::string& name) const {
  if (LeadsElsewhere(name)) return false;
  if (::unlinkat(mOpen.Get(), name.c_str(), 0) == 0) return true;
  return errno == EISDIR && ::unlinkat(mOpen.Get(), name.c_str(), AT_REMOVEDIR) == 0;
}

bool PrivateFolder::RenameEntry(const std::string& from, const std::string& to) const {
  if (LeadsElsewhere(from) || LeadsElsewhere(to)) return false;
  return RenameWithoutReplacing(mOpen.Get(), from, to);
}

bool PrivateFolder::RemoveIfEmpty() const {
  // rmdir never removes a link, nor a file.
  return InPlace() && ::rmdir(Path().c_str()) == 0;
}

std::shared_ptr<FolderItem> PrivateFolder::RenamedAside(const std::string& newName) const {
  if (!InPlace()) return nullptr;
  auto renamed = std::make_shared<FolderItem>(Path());
  if (!renamed->Name(newName)) return nullptr;
  struct stat status {};
  if (::lstat(renamed->Path().c_str(), &status) == 0 && isThisFolder(status)) return renamed;
  // What took its place between the look and the rename goes back where it stood.
  renamed->Name(Name());
  return nullptr;
}

}  // namespace fw
