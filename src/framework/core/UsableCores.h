#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace fw {

// How many processor cores this process may run on at once: the cores of its CPU affinity
// (taskset, a container's cpuset), and no more than a CPU quota of its control group allows
// (a container's or a service's CPU limit). The machine's own core count says nothing of
// either.
class UsableCores {
public:
  // At least 1.
  static int32_t OfProcess();

  // The cores in the calling thread's CPU affinity; nullopt when it cannot be read.
  static std::optional<int32_t> OfAffinity();

  // The whole cores a quota gives, at least 1; nullopt for no quota ("max", -1) or a text
  // that is not one. The part of a core beyond the last whole one is left to the window's
  // thread, which runs from the same quota.
  //   cgroup v2: the text of cpu.max, "QUOTA PERIOD" or "max PERIOD".
  static std::optional<int32_t> OfCpuMax(std::string_view cpuMax);
  //   cgroup v1: the texts of cpu.cfs_quota_us and cpu.cfs_period_us.
  static std::optional<int32_t> OfCfsQuota(std::string_view quota, std::string_view period);

  // Where the process's control groups lie below their hierarchies' roots, from the text of
  // /proc/self/cgroup: the unified (v2) one, and the v1 one holding the cpu controller.
  struct CgroupPaths {
    std::optional<std::string> unified;
    std::optional<std::string> cpuV1;
  };
  static CgroupPaths OfProcCgroup(std::string_view procSelfCgroup);

  // The tightest quota of the group at `path` below `root` and of every group above it up
  // to `root` itself (a limit set on a parent holds for its children); groups without the
  // files, or whose files hold no quota, are passed by. v2 reads cpu.max, v1
  // cpu.cfs_quota_us with cpu.cfs_period_us.
  static std::optional<int32_t> OfCgroupV2(const std::filesystem::path& root,
                                           std::string_view path);
  static std::optional<int32_t> OfCgroupV1(const std::filesystem::path& root,
                                           std::string_view path);
};

}  // namespace fw
