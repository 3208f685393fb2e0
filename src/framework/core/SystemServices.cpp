#include "framework/core/SystemServices.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ratio>
#include <system_error>
#include <ctime>
#include <optional>
#include <string>

#include "framework/core/PrivateFolder.h"

namespace fw {

namespace {

std::unique_ptr<SystemServices>& installedServices() {
  static std::unique_ptr<SystemServices> services = std::make_unique<SystemServices>();
  return services;
}

// The first of the usual places for temporary files that is an existing folder.
std::filesystem::path temporaryBase() {
  for (const char* variable : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
    const char* value = std::getenv(variable);
    if (value == nullptr || value[0] != '/') continue;
    struct stat status {};
    if (::stat(value, &status) == 0 && S_ISDIR(status.st_mode)) return value;
  }
  return "/tmp";
}

// The running executable's path; empty without /proc.
std::filesystem::path ownExecutable() {
  std::error_code error;
  std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : executable;
}

std::filesystem::path resourceFolderPlaceOf(const std::filesystem::path& executable) {
  if (!executable.is_absolute() || !executable.has_filename()) return {};
  // As in an application bundle, the resources lie beside the executable's folder.
  return executable.parent_path().parent_path() / "Resources";
}

}  // namespace

SystemServices::~SystemServices() = default;

LocalDateTime SystemServices::Now() {
  std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm local {};
  ::localtime_r(&now, &local);
  return LocalDateTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                       local.tm_hour,        local.tm_min,     local.tm_sec};
}

std::filesystem::path SystemServices::TemporaryFolder() {
  const std::lock_guard<std::mutex> lock(mTemporaryMutex);
  if (!mTemporary) {
    mTemporary = PrivateFolder::Open(TemporaryFolderPlace());
    return mTemporary->Path();
  }
  if (mTemporary->InPlace()) return mTemporary->Path();
  // Opening the place again would take whatever was put there meanwhile (a folder of the
  // user's made private and written into); only a folder the program makes itself, where
  // nothing stands, may follow the one it held.
  if (std::optional<FolderRefused> taken = mTemporary->TakenBy()) throw *taken;
  mTemporary = mTemporary->MadeAnew();
  return mTemporary->Path();
}

std::filesystem::path SystemServices::TemporaryFolderPlace() {
  return temporaryBase() / ("bildseite-" + std::to_string(::geteuid()));
}

void SystemServices::MakePrivateFolder(const std::filesystem::path& folder) { PrivateFolder::Open(folder); }

int64_t SystemServices::Ticks() {
  using Ticks60 = std::chrono::duration<int64_t, std::ratio<1, kTicksPerSecond>>;
  // The counter starts at the first question; only differences between ticks matter.
  static const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
  return std::chrono::duration_cast<Ticks60>(std::chrono::steady_clock::now() - start).count();
}

std::filesystem::path SystemServices::ResourceFolder() { return ResourceFolderOf(ownExecutable()); }

std::filesystem::path SystemServices::ResourceFolderOf(const std::filesystem::path& executable) {
  const std::filesystem::path folder = resourceFolderPlaceOf(executable);
  struct stat status {};
  if (folder.empty() || ::stat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) return {};
  return folder;
}

std::filesystem::path SystemServices::ResourceFolderPlace() { return resourceFolderPlaceOf(ownExecutable()); }

SystemServices& SystemServices::Current() { return *installedServices(); }

std::unique_ptr<SystemServices> SystemServices::Install(std::unique_ptr<SystemServices> replacement) {
  if (!replacement) replacement = std::make_unique<SystemServices>();
  installedServices().swap(replacement);
  return replacement;
}

}  // namespace fw
