#include "framework/core/ProcessLimits.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <limits>
#include <string>

namespace fw {

namespace {

bool setSoftLimit(int resource, int64_t value) {
  rlimit limit{};
  if (::getrlimit(resource, &limit) != 0) return false;
  const auto wanted = static_cast<rlim_t>(std::max<int64_t>(value, 0));
  limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? wanted : std::min(wanted, limit.rlim_max);
  return ::setrlimit(resource, &limit) == 0;
}

}  // namespace

int64_t ProcessLimits::DataBytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmData:", 0) != 0) continue;
    try {
      return std::stoll(line.substr(7)) * 1024;
    } catch (const std::exception&) {
      return 0;
    }
  }
  return 0;
}

bool ProcessLimits::LimitData(int64_t bytes) { return setSoftLimit(RLIMIT_DATA, bytes); }

bool ProcessLimits::NoCoreFiles() {
  const rlimit none{0, 0};
  return ::setrlimit(RLIMIT_CORE, &none) == 0;
}

bool ProcessLimits::LimitProcessorSeconds(int64_t seconds) {
  rusage used{};
  if (::getrusage(RUSAGE_SELF, &used) != 0) return false;
  const int64_t spent = used.ru_utime.tv_sec + used.ru_stime.tv_sec + 1;
  return setSoftLimit(RLIMIT_CPU, spent + seconds);
}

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
