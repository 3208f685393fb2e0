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

std::ifstream statusOf(int process) {
  return std::ifstream(process == ProcessLimits::kSelf ? std::string("/proc/self/status")
                                                       : "/proc/" + std::to_string(process) + "/status");
}

// The number after a field's name on a line of the status; nothing for another field or
// none.
std::optional<int64_t> fieldValue(const std::string& line, std::string_view field) {
  if (line.rfind(field, 0) != 0) return std::nullopt;
  try {
    return std::stoll(line.substr(field.size()));
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// A size in kB of the process's status, in bytes.
int64_t statusBytes(int process, std::string_view field) {
  std::ifstream status = statusOf(process);
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field, 0) != 0) continue;
    return fieldValue(line, field).value_or(0) * 1024;
  }
  return 0;
}

}  // namespace

int64_t ProcessLimits::DataBytes(int process) { return statusBytes(process, "VmData:"); }

int64_t ProcessLimits::AddressSpaceBytes(int process) { return statusBytes(process, "VmSize:"); }

int64_t ProcessLimits::ResidentBytes(int process) { return statusBytes(process, "VmRSS:"); }

std::optional<ProcessLimits::Holdings> ProcessLimits::HoldingsOf(int process) {
  std::ifstream status = statusOf(process);
  Holdings holdings;
  bool threadsRead = false;
  std::string line;
  while (std::getline(status, line)) {
    if (const auto resident = fieldValue(line, "VmRSS:")) holdings.ResidentBytes = *resident * 1024;
    if (const auto shared = fieldValue(line, "RssShmem:")) holdings.SharedBytes = *shared * 1024;
    if (const auto threads = fieldValue(line, "Threads:")) {
      holdings.Threads = *threads;
      threadsRead = true;
    }
  }
  // Every process has threads; a status without them was not read.
  if (!threadsRead) return std::nullopt;
  return holdings;
}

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
