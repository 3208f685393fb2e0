#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct stat;

namespace fw {

class BinaryStream;

// A path and the framework's file operations on it. The item need not exist.
class FolderItem {
public:
  explicit FolderItem(std::filesystem::path path);

  const std::filesystem::path& Path() const { return mPath; }
  // The last part of the path.
  std::string Name() const;
  std::string NativePath() const;
  std::string AbsolutePath() const;

  bool Exists() const;
  bool Directory() const;
  // The size of a file in bytes; 0 for a folder or a missing item.
  int64_t Length() const;

  // What tells one state of an item from another: which entry of the disk it is, its size
  // and the times its content and its entry last changed. Two equal stamps taken at two
  // moments mean the same bytes as far as the file system can tell.
  struct ContentStamp {
    uint64_t device = 0;
    uint64_t entry = 0;
    int64_t size = 0;
    int64_t modifiedNanoseconds = 0;
    int64_t changedNanoseconds = 0;
    bool operator==(const ContentStamp&) const = default;
    // The stamp of what `stat`, `lstat` or `fstat` found.
    static ContentStamp Of(const struct stat& status);
  };
  // None for a missing item.
  std::optional<ContentStamp> Stamp() const;
  // Removes a file or an empty folder; answers success.
  bool Delete() const;

  // The item of that name inside this folder. nullptr for a name that would lead
  // elsewhere ("", ".", "..", or one with "/" in it), so an outside name stays inside.
  std::shared_ptr<FolderItem> Child(const std::string& name) const;
  // The enclosing folder; nullptr for the root.
  std::shared_ptr<FolderItem> Parent() const;
  bool CreateAsFolder() const;

  // The number of entries of a folder; 0 for a file or a missing item.
  int32_t Count() const;
  // The entries of a folder from one listing, in the order of their names (byte by byte);
  // empty for a file or a missing item. What changes in the folder afterwards leaves the
  // answer as it is.
  std::vector<std::shared_ptr<FolderItem>> Entries() const;
  // Whether a folder has any entry, Count() > 0, found without listing them all.
  bool HasEntries() const;
  // The index-th entry of a folder, counted from 1, in the order of their names (byte by
  // byte); nullptr outside 1 to Count(). Entries are listed afresh at every call.
  std::shared_ptr<FolderItem> Item(int32_t index) const;
  // Renames the entry where it lies; on success this item names the new entry. Refuses a
  // name that would lead elsewhere, as Child does, and one that another entry already has.
  bool Name(const std::string& newName);

  // Creates the file, or empties it when it exists, for reading and writing. nullptr when
  // it cannot be created or is not a regular file. The file type names the kind of file
  // where a platform keeps such a label; Linux keeps none.
  std::shared_ptr<BinaryStream> CreateBinaryFile(const std::string& fileType) const;
  // Opens an existing regular file, read-only unless writeable. nullptr when it cannot
  // be opened or is something else (a folder, a pipe, a device), without waiting on it.
  std::shared_ptr<BinaryStream> OpenAsBinaryFile(bool writeable) const;

  // Whether an entry's name would lead out of its folder ("", ".", "..", or one with "/").
  static bool LeadsElsewhere(const std::string& name);
  // Renames `from` to `to`, both relative to the open folder `folder` (or AT_FDCWD), without
  // replacing an entry of the new name. Where the file system cannot say so atomically,
  // the name is checked first.
  static bool RenameWithoutReplacing(int folder, const std::filesystem::path& from, const std::filesystem::path& to);
  // Hands the names of the entries of the open folder `folder`, without "." and "..", to
  // `visit` until it answers false: a listing of its own, as the position of a descriptor is
  // shared by every copy of it.
  static void VisitEntryNames(int folder, const std::function<bool(std::string_view)>& visit);

private:
  std::filesystem::path mPath;
};

}  // namespace fw
