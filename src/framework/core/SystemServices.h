#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>

namespace fw {

class PrivateFolder;

// A moment of the local calendar and clock, as the system reports it.
struct LocalDateTime {
  int32_t Year = 0;
  int32_t Month = 0;  // 1 to 12
  int32_t Day = 0;    // 1 to 31
  int32_t Hour = 0;
  int32_t Minute = 0;
  int32_t Second = 0;
};

// The one door to the world outside the program (clock, temporary folder, ...). The base
// class is the real implementation; a test derives from it, overrides what it needs and
// installs its version, so everything else keeps working for real.
class SystemServices {
public:
  virtual ~SystemServices();

  // The local date and time of the system clock.
  virtual LocalDateTime Now();
  // A folder only the current user can enter: "bildseite-<uid>" in $XDG_RUNTIME_DIR, $TMPDIR
  // or /tmp, created with mode 0700. Raises RuntimeException when that name is taken by a
  // symbolic link, something other than a folder, or a folder of another user (a
  // FolderRefused, which says which, or that the folder cannot be made and why).
  // Only the first answer takes a folder that stands there already; the services hold it
  // open from then on and answer its path only while it still names that very folder.
  // Whatever stands there instead is refused (Cause::Replaced for a folder of the user's)
  // and left as it is; where nothing stands any more, a new folder is made there.
  virtual std::filesystem::path TemporaryFolder();
  // Where TemporaryFolder makes its folder, whether or not it can: for naming it.
  static std::filesystem::path TemporaryFolderPlace();
  // The folder made with mode 0700 when it does not exist, and held to what TemporaryFolder
  // asks of its own: a folder (not a link to one) of the current user's, made private when
  // it is not. Raises FolderRefused (a RuntimeException) with the cause when it is not
  // such a folder.
  static void MakePrivateFolder(const std::filesystem::path& folder);
  // The tick counter: kTicksPerSecond ticks a second since an arbitrary start, never going
  // backwards.
  static constexpr int64_t kTicksPerSecond = 60;
  virtual int64_t Ticks();
  // The application's resource folder: the child "Resources" of the parent of the folder
  // that holds the running executable. Empty when there is no such folder.
  virtual std::filesystem::path ResourceFolder();
  // The resource folder of an executable at that path (X/bin/program has X/Resources);
  // empty unless it is an existing folder.
  static std::filesystem::path ResourceFolderOf(const std::filesystem::path& executable);
  // Where ResourceFolder looks for the folder, whether or not it is there: for naming it.
  // Empty where the program cannot know its own folder.
  static std::filesystem::path ResourceFolderPlace();

  static SystemServices& Current();
  // Puts a replacement in place and answers the one it replaces. Installing nullptr brings
  // back the real services.
  static std::unique_ptr<SystemServices> Install(std::unique_ptr<SystemServices> replacement);

  // Installs a replacement for the lifetime of a scope (a test) and restores the previous
  // services on every way out.
  class Scope {
  public:
    explicit Scope(std::unique_ptr<SystemServices> replacement)
        : mPrevious(Install(std::move(replacement))) {}
    ~Scope() { Install(std::move(mPrevious)); }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

  private:
    std::unique_ptr<SystemServices> mPrevious;
  };

private:
  // TemporaryFolder is asked from any thread.
  std::mutex mTemporaryMutex;
  std::shared_ptr<PrivateFolder> mTemporary;
};

}  // namespace fw
