#include "framework/core/ProcessLimits.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <string_view>

namespace fw {

namespace {

// glibc names the resources by an enumeration of its own.
bool setLimits(int process, enum __rlimit_resource resource, int64_t soft, std::optional<int64_t> hard) {
  rlimit limit{};
  if (::prlimit(process, resource, nullptr, &limit) != 0) return false;
  if (hard) limit.rlim_max = static_cast<rlim_t>(std::max<int64_t>(*hard, 0));
  const auto wanted = static_cast<rlim_t>(std::max<int64_t>(soft, 0));
  limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? wanted : std::min(wanted, limit.rlim_max);
  return ::prlimit(process, resource, &limit, nullptr) == 0;
}

// A size in kB of the process's status, in bytes.
int64_t statusBytes(int process, std::string_view field) {
  std::ifstream status(process == ProcessLimits::kSelf ? std::string("/proc/self/status")
                                                       : "/proc/" + std::to_string(process) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field, 0) != 0) continue;
    try {
      return std::stoll(line.substr(field.size())) * 1024;
    } catch (const std::exception&) {
      return 0;
    }
  }
  return 0;
}

}  // namespace

int64_t ProcessLimits::DataBytes(int process) { return statusBytes(process, "VmData:"); }

int64_t ProcessLimits::AddressSpaceBytes(int process) { return statusBytes(process, "VmSize:"); }

int64_t ProcessLimits::ResidentBytes(int process) { return statusBytes(process, "VmRSS:"); }

bool ProcessLimits::LimitData(int process, int64_t soft, std::optional<int64_t> hard) {
  return setLimits(process, RLIMIT_DATA, soft, hard);
}

bool ProcessLimits::LimitAddressSpace(int process, int64_t soft, std::optional<int64_t> hard) {
  return setLimits(process, RLIMIT_AS, soft, hard);
}

bool ProcessLimits::LimitProcessorSeconds(int process, int64_t soft, std::optional<int64_t> hard) {
  return setLimits(process, RLIMIT_CPU, soft, hard);
}

bool ProcessLimits::NoCoreFiles(int process) { return setLimits(process, RLIMIT_CORE, 0, 0); }

bool ProcessLimits::NoNewPrivileges() {
  return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && ::prctl(PR_GET_NO_NEW_PRIVS, 0, 0, 0, 0) == 1;
}

bool ProcessLimits::NotDumpable() { return ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) == 0; }

bool ProcessLimits::EndWithParent(int parent) {
  if (::prctl(PR_SET_PDEATHSIG, SIGKILL, 0, 0, 0) != 0) return false;
  // The parent may have ended before the signal was asked for: then it never comes.
  return ::getppid() == parent;
}

}  // namespace fw
