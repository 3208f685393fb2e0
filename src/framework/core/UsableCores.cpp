/*
 * Works out how many cores the process may use. It counts the CPU affinity set, or falls back to
 * the hardware thread count, and then narrows that by every CPU quota found on the process's
 * control groups and the groups above them. OfProcess drives the path: OfProcCgroup splits
 * /proc/self/cgroup into the v2 and v1 cpu paths, and for each one groupsUpward walks from the
 * deepest group to the mount root. At each group the code parses either cpu.max or the cfs quota
 * and period files. tighter keeps the smallest limit and treats a missing one as no limit, so an
 * unreadable or malformed source is simply passed by.
 */
#include "framework/core/UsableCores.h"

#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <fstream>
#include <iterator>
#include <system_error>
#include <thread>
#include <vector>

namespace fw {

namespace {

namespace fs = std::filesystem;

// A machine with more cores than this is not met; the affinity read gives up beyond it.
constexpr int kMostCoresAsked = 1 << 16;

// Strips only blanks, tabs and line ends from both ends; the files read here end in "\n", which
// from_chars would otherwise leave behind as unparsed rest.
std::string_view trimmed(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

std::optional<int64_t> wholeNumber(std::string_view text) {
  text = trimmed(text);
  int64_t value = 0;
  const auto [rest, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // A trailing character, as in "12x", leaves rest short of the end, and "max" fails outright, so
  // either gives nullopt rather than a partial number.
  if (error != std::errc() || rest != text.data() + text.size() || text.empty())
    return std::nullopt;
  return value;
}

std::optional<int32_t> wholeCores(std::optional<int64_t> quota, std::optional<int64_t> period) {
  // Zero or negative values cover cgroup v1's -1, which means no quota.
  if (!quota || !period || *quota <= 0 || *period <= 0) return std::nullopt;
  // Integer division drops the fraction: 150000 over 100000 gives 1. A quota below one period,
  // such as 50000 over 100000, gives 0, which the clamp lifts to 1.
  const int64_t cores = *quota / *period;
  return static_cast<int32_t>(std::clamp<int64_t>(cores, 1, kMostCoresAsked));
}

// The whole of a small file, or nullopt when it cannot be read.
std::optional<std::string> fileText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return text;
}

// The group at `path` below `root` and every group above it, deepest first.
std::vector<fs::path> groupsUpward(const fs::path& root, std::string_view path) {
  std::vector<fs::path> groups{root};
  fs::path group = root;
  size_t start = 0;
  // The `<=` lets the part after the final slash be handled. For "/a/b" the parts are "", "a" and
  // "b", giving root, root/a and root/a/b, which are then reversed. An empty path yields just the
  // root.
  while (start <= path.size()) {
    const size_t end = std::min(path.find('/', start), path.size());
    const std::string_view part = path.substr(start, end - start);
    // A group outside the namespace shows as "..": only the root is ours to read then.
    if (part == "..") return {root};
    if (!part.empty() && part != ".") {
      group /= std::string(part);
      groups.push_back(group);
    }
    start = end + 1;
  }
  std::reverse(groups.begin(), groups.end());
  return groups;
}

std::optional<int32_t> tighter(std::optional<int32_t> a, std::optional<int32_t> b) {
  if (!a) return b;
  if (!b) return a;
  return std::min(*a, *b);
}

}  // namespace

std::optional<int32_t> UsableCores::OfAffinity() {
  for (int asked = CPU_SETSIZE; asked <= kMostCoresAsked; asked *= 2) {
    cpu_set_t* set = CPU_ALLOC(static_cast<size_t>(asked));
    if (set == nullptr) return std::nullopt;
    const size_t size = CPU_ALLOC_SIZE(static_cast<size_t>(asked));
    CPU_ZERO_S(size, set);
    const int answer = sched_getaffinity(0, size, set);
    // Saved at once, so that CPU_COUNT_S and CPU_FREE cannot change it before it is tested.
    const int error = errno;
    const int count = answer == 0 ? CPU_COUNT_S(size, set) : 0;
    CPU_FREE(set);
    // A read that succeeds with an empty set answers nullopt, which lets OfProcess fall back to
    // the hardware count.
    if (answer == 0) return count > 0 ? std::optional<int32_t>(count) : std::nullopt;
    // Too small a set for the kernel's: ask again with a larger one.
    if (error != EINVAL) return std::nullopt;
  }
  // Beyond kMostCoresAsked the search gives up.
  return std::nullopt;
}

std::optional<int32_t> UsableCores::OfCpuMax(std::string_view cpuMax) {
  cpuMax = trimmed(cpuMax);
  const size_t space = cpuMax.find(' ');
  if (space == std::string_view::npos) return std::nullopt;
  // The text before the first blank is the quota and the text after it is the period; "max 100000"
  // fails in wholeNumber and so means no limit.
  return wholeCores(wholeNumber(cpuMax.substr(0, space)), wholeNumber(cpuMax.substr(space + 1)));
}

std::optional<int32_t> UsableCores::OfCfsQuota(std::string_view quota, std::string_view period) {
  return wholeCores(wholeNumber(quota), wholeNumber(period));
}

UsableCores::CgroupPaths UsableCores::OfProcCgroup(std::string_view procSelfCgroup) {
  CgroupPaths paths;
  while (!procSelfCgroup.empty()) {
    const size_t lineEnd = std::min(procSelfCgroup.find('\n'), procSelfCgroup.size());
    const std::string_view line = procSelfCgroup.substr(0, lineEnd);
    // The min keeps remove_prefix within the view when the last line has no newline.
    procSelfCgroup.remove_prefix(std::min(lineEnd + 1, procSelfCgroup.size()));
    // "ID:CONTROLLERS:PATH"; the path may hold colons of its own.
    const size_t first = line.find(':');
    if (first == std::string_view::npos) continue;
    const size_t second = line.find(':', first + 1);
    if (second == std::string_view::npos) continue;
    const std::string_view id = line.substr(0, first);
    const std::string_view controllers = line.substr(first + 1, second - first - 1);
    const std::string path(line.substr(second + 1));
    // The unified hierarchy's line has id 0 and no controllers, as in "0::/user.slice".
    if (id == "0" && controllers.empty()) {
      paths.unified = path;
      continue;
    }
    // Controllers form a comma list such as "cpu,cpuacct"; only an exact "cpu" entry counts, so a
    // line with only "cpuset" does not set cpuV1.
    for (size_t start = 0; start <= controllers.size();) {
      const size_t end = std::min(controllers.find(',', start), controllers.size());
      if (controllers.substr(start, end - start) == "cpu") paths.cpuV1 = path;
      start = end + 1;
    }
  }
  return paths;
}

std::optional<int32_t> UsableCores::OfCgroupV2(const fs::path& root, std::string_view path) {
  std::optional<int32_t> cores;
  for (const fs::path& group : groupsUpward(root, path)) {
    // A group with no readable cpu.max is skipped, and one holding "max" leaves the result
    // unchanged.
    if (const auto text = fileText(group / "cpu.max")) cores = tighter(cores, OfCpuMax(*text));
  }
  return cores;
}

std::optional<int32_t> UsableCores::OfCgroupV1(const fs::path& root, std::string_view path) {
  std::optional<int32_t> cores;
  for (const fs::path& group : groupsUpward(root, path)) {
    const auto quota = fileText(group / "cpu.cfs_quota_us");
    const auto period = fileText(group / "cpu.cfs_period_us");
    // Both files must be readable; a quota of -1 gives nullopt, which tighter ignores.
    if (quota && period) cores = tighter(cores, OfCfsQuota(*quota, *period));
  }
  return cores;
}

int32_t UsableCores::OfProcess() {
  std::optional<int32_t> cores = OfAffinity();
  if (!cores) {
    // hardware_concurrency answers 0 when it cannot tell; the cap keeps the cast in range.
    const auto hardware = static_cast<int32_t>(std::min(std::thread::hardware_concurrency(), 1024u));
    if (hardware > 0) cores = hardware;
  }
  if (const auto text = fileText("/proc/self/cgroup")) {
    const CgroupPaths paths = OfProcCgroup(*text);
    const fs::path mounts = "/sys/fs/cgroup";
    if (paths.unified) cores = tighter(cores, OfCgroupV2(mounts, *paths.unified));
    if (paths.cpuV1) {
      // The first of the two names that exists as a directory is read, and break keeps it from
      // being read twice. The error_code keeps is_directory from throwing.
      for (const char* hierarchy : {"cpu", "cpu,cpuacct"}) {
        std::error_code error;
        if (!fs::is_directory(mounts / hierarchy, error)) continue;
        cores = tighter(cores, OfCgroupV1(mounts / hierarchy, *paths.cpuV1));
        break;
      }
    }
  }
  // When no source could be read, the answer is 1.
  return std::max(cores.value_or(1), 1);
}

}  // namespace fw
