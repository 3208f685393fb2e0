/*
 * Tests UsableCores across four sources of a core count. It parses cgroup v2 cpu.max text and v1
 * quota/period pairs into whole cores. It reads which groups /proc/self/cgroup names, and walks a
 * cgroup tree up to its root for the tightest quota. Quota parsers round down, raise the result to
 * at least one, and give no value for an unlimited, zero or malformed entry. The affinity test
 * reads on a thread pinned by onCores, so the process's own affinity is left alone.
 */
#include "framework/core/UsableCores.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "support/TemporaryDirectory.h"

namespace {

namespace fs = std::filesystem;

struct QuotaCase {
  const char* text;
  std::optional<int32_t> cores;
};

TEST(UsableCoresTest, ACgroupV2QuotaGivesItsWholeCoresAtLeastOne) {
  // Cores are quota over period, rounded down: 150000/100000 gives 1, 800000/50000 gives 16, and
  // 50000/100000 is raised from 0 to 1. Surrounding spaces are allowed. A missing, zero or
  // negative field, a third field or exponent notation gives no value.
  const QuotaCase cases[] = {
      {"max 100000\n", std::nullopt},  {"200000 100000\n", 2}, {"150000 100000", 1},
      {"50000 100000\n", 1},           {"800000 50000\n", 16}, {"  300000   100000 \n", 3},
      {"", std::nullopt},              {"max", std::nullopt},  {"100000\n", std::nullopt},
      {"0 100000\n", std::nullopt},    {"-5 100000", std::nullopt},
      {"100000 0\n", std::nullopt},    {"1e5 100000", std::nullopt},
      {"200000 100000 7", std::nullopt}};
  for (const QuotaCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(fw::UsableCores::OfCpuMax(c.text), c.cores);
  }
}

TEST(UsableCoresTest, ACgroupV1QuotaGivesItsWholeCoresAtLeastOne) {
  struct V1Case {
    const char* quota;
    const char* period;
    std::optional<int32_t> cores;
  };
  // A quota of -1 means no limit, 250000/100000 rounds down to 2, and a zero period gives nothing.
  const V1Case cases[] = {{"-1\n", "100000\n", std::nullopt}, {"400000\n", "100000\n", 4},
                          {"25000\n", "100000\n", 1},         {"250000", "100000", 2},
                          {"400000\n", "0\n", std::nullopt},  {"x\n", "100000\n", std::nullopt},
                          {"", "", std::nullopt}};
  for (const V1Case& c : cases) {
    SCOPED_TRACE(std::string(c.quota) + "/" + c.period);
    EXPECT_EQ(fw::UsableCores::OfCfsQuota(c.quota, c.period), c.cores);
  }
}

TEST(UsableCoresTest, TheProcessCgroupFileNamesTheUnifiedGroupAndTheOneOfTheCpuController) {
  struct CgroupCase {
    const char* text;
    std::optional<std::string> unified;
    std::optional<std::string> cpuV1;
  };
  // Lines are id:controllers:path, split at the first two colons only, so a colon inside the path
  // stays. The unified group is id 0 with an empty list, and the cpu group needs cpu exactly among
  // the comma-separated controllers.
  const CgroupCase cases[] = {
      {"0::/user.slice/user-1000.slice/session-2.scope\n",
       "/user.slice/user-1000.slice/session-2.scope", std::nullopt},
      {"0::/\n", "/", std::nullopt},
      {"12:cpu,cpuacct:/docker/abc\n11:memory:/docker/abc\n0::/docker/abc\n", "/docker/abc",
       "/docker/abc"},
      {"2:cpuacct:/a\n1:cpu:/b\n", std::nullopt, "/b"},
      // cpuset and cpuacct are not cpu.
      {"3:cpuset:/c\n2:cpuacct:/d\n", std::nullopt, std::nullopt},
      {"1:name=systemd:/e\n", std::nullopt, std::nullopt},
      {"0::/odd:name\n", "/odd:name", std::nullopt},
      {"garbage\n\n0:/x\n", std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt}};
  for (const CgroupCase& c : cases) {
    SCOPED_TRACE(c.text);
    const auto paths = fw::UsableCores::OfProcCgroup(c.text);
    EXPECT_EQ(paths.unified, c.unified);
    EXPECT_EQ(paths.cpuV1, c.cpuV1);
  }
}

void writeFile(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file) << text;
}

TEST(UsableCoresTest, TheTightestQuotaOnTheWayUpToTheRootCounts) {
  testsupport::TemporaryDirectory root;
  const fs::path v2 = root.Path() / "v2";
  writeFile(v2 / "cpu.max", "max 100000\n");
  writeFile(v2 / "outer" / "cpu.max", "300000 100000\n");
  writeFile(v2 / "outer" / "inner" / "cpu.max", "max 100000\n");
  writeFile(v2 / "outer" / "inner" / "own" / "cpu.max", "500000 100000\n");
  fs::create_directories(v2 / "free" / "own");
  // own allows 5, inner none, outer 3 and the root none, so the smallest limit on the way up, 3,
  // wins from own and from inner alike.
  EXPECT_EQ(fw::UsableCores::OfCgroupV2(v2, "/outer/inner/own"), 3);
  EXPECT_EQ(fw::UsableCores::OfCgroupV2(v2, "/outer/inner"), 3);
  EXPECT_EQ(fw::UsableCores::OfCgroupV2(v2, "/free/own"), std::nullopt);
  EXPECT_EQ(fw::UsableCores::OfCgroupV2(v2, "/"), std::nullopt);
  // A group the file names but this mount does not show (another namespace's path): the
  // groups above it that the mount does show still count.
  EXPECT_EQ(fw::UsableCores::OfCgroupV2(v2, "/outer/gone/away"), 3);
  // Outside the namespace: only the mount's root is read.
  writeFile(v2 / "cpu.max", "100000 100000\n");
  EXPECT_EQ(fw::UsableCores::OfCgroupV2(v2, "/../../elsewhere"), 1);

  const fs::path v1 = root.Path() / "v1";
  writeFile(v1 / "cpu.cfs_quota_us", "-1\n");
  writeFile(v1 / "cpu.cfs_period_us", "100000\n");
  writeFile(v1 / "docker" / "abc" / "cpu.cfs_quota_us", "200000\n");
  writeFile(v1 / "docker" / "abc" / "cpu.cfs_period_us", "100000\n");
  // A quota without its period says nothing.
  writeFile(v1 / "docker" / "cpu.cfs_quota_us", "100000\n");
  // abc's 2 counts and docker's quota without a period is skipped; the mount root's -1 means no
  // limit.
  EXPECT_EQ(fw::UsableCores::OfCgroupV1(v1, "/docker/abc"), 2);
  EXPECT_EQ(fw::UsableCores::OfCgroupV1(v1, "/"), std::nullopt);
  EXPECT_EQ(fw::UsableCores::OfCgroupV1(root.Path() / "none", "/docker/abc"), std::nullopt);
}

// Runs `read` on a thread held to the first `cores` cores of the calling thread's
// affinity, as taskset holds a process (the affinity is each thread's, and a new thread
// takes its maker's).
template <class Read>
auto onCores(int cores, Read read) {
  // Value-initialised outside the thread, so a failed ASSERT, which only returns from the lambda,
  // leaves the default answer. join makes the write visible before it is returned.
  decltype(read()) answer{};
  std::thread held([&] {
    cpu_set_t now;
    CPU_ZERO(&now);
    ASSERT_EQ(sched_getaffinity(0, sizeof now, &now), 0);
    cpu_set_t chosen;
    CPU_ZERO(&chosen);
    int taken = 0;
    // Takes the first CPUs set in the current affinity rather than CPU numbers 0 to cores-1, which
    // might not be allowed.
    for (int cpu = 0; cpu < CPU_SETSIZE && taken < cores; ++cpu) {
      if (!CPU_ISSET(cpu, &now)) continue;
      CPU_SET(cpu, &chosen);
      ++taken;
    }
    ASSERT_EQ(taken, cores) << "the machine has fewer cores for this test";
    ASSERT_EQ(pthread_setaffinity_np(pthread_self(), sizeof chosen, &chosen), 0);
    answer = read();
  });
  held.join();
  return answer;
}

TEST(UsableCoresTest, TheCoresFollowTheAffinity) {
  // Counts above what the current affinity allows are skipped rather than failed.
  const int available = fw::UsableCores::OfAffinity().value_or(1);
  for (int cores : {1, 2}) {
    if (cores > available) continue;
    SCOPED_TRACE(cores);
    EXPECT_EQ(onCores(cores, [] { return fw::UsableCores::OfAffinity(); }), cores);
    // No quota here can raise them; one might lower them.
    const int32_t ofProcess = onCores(cores, [] { return fw::UsableCores::OfProcess(); });
    EXPECT_GE(ofProcess, 1);
    EXPECT_LE(ofProcess, cores);
  }
}

}  // namespace
