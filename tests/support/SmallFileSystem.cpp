/*
 * Runs the current googletest test again as a child of its own executable, in new user and mount
 * namespaces where a size-limited tmpfs is mounted on an empty temporary folder, and judges the
 * child's exit code from outside. The two runs tell themselves apart by kInsideVariable:
 * ForThisTest returns the folder where it is set. Otherwise runThisTest forks, and the child maps
 * its own user and group ids, mounts the tmpfs and execs /proc/self/exe filtered to the one test.
 * The parent gathers the child's combined output until it closes or the patience runs out, then
 * kills the child if needed and reaps it.
 */
#include "support/SmallFileSystem.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "support/TemporaryDirectory.h"

extern char** environ;

namespace testsupport {

namespace {

// Carries the mount folder to the run inside; where it is set, a run is the inside one.
constexpr const char* kInsideVariable = "BILDSEITE_TEST_SMALL_FILE_SYSTEM";
// The exit code of a run that could not make its namespace.
constexpr int kNoNamespace = 125;

// What the run inside left: its exit code (0 when the test passed, -1 when it was ended at
// the deadline or by a signal) and its output.
struct Run {
  int exitCode = -1;
  std::string output;
};

// Between fork and exec only system calls: the parent's other threads are gone there.
bool writeFile(const char* path, const std::string& text) {
  // No O_CREAT: the /proc files already exist. A short write counts as failure.
  const int descriptor = ::open(path, O_WRONLY | O_CLOEXEC);
  if (descriptor < 0) return false;
  const bool written = ::write(descriptor, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  ::close(descriptor);
  return written;
}

// Output and error share the pipe, so the parent sees one stream. "deny" goes to setgroups before
// gid_map, as the kernel requires in an unprivileged user namespace. Making / recursively private
// keeps the tmpfs mount from spreading to the outside's namespace. Any failed step, or a failed
// exec, exits with kNoNamespace.
[[noreturn]] void runInside(const std::filesystem::path& at, bool readOnly, const std::string& userMap,
                            const std::string& groupMap, const std::string& options, char* const* arguments,
                            char* const* environment, int output) {
  ::dup2(output, 1);
  ::dup2(output, 2);
  if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0 || !writeFile("/proc/self/setgroups", "deny") ||
      !writeFile("/proc/self/uid_map", userMap) || !writeFile("/proc/self/gid_map", groupMap) ||
      ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
      ::mount("bildseite-test", at.c_str(), "tmpfs", MS_NOSUID | MS_NODEV | (readOnly ? MS_RDONLY : 0),
              options.c_str()) != 0)
    ::_exit(kNoNamespace);
  ::execve("/proc/self/exe", arguments, environment);
  ::_exit(kNoNamespace);
}

// Returns at end of file with ended set, or with ended false once the deadline passes or poll
// fails. The time left is recomputed on each turn, so the total wait stays within the deadline; a
// remainder under one millisecond counts as passed.
std::string readUntil(int from, std::chrono::steady_clock::time_point deadline, bool& ended) {
  std::string output;
  char buffer[4096];
  ended = false;
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return output;
    pollfd wait{from, POLLIN, 0};
    const int ready = ::poll(&wait, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return output;
    const ssize_t got = ::read(from, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      ended = true;
      return output;
    }
    output.append(buffer, static_cast<size_t>(got));
  }
}

// The current test run again with a small file system of that size mounted at `at`, an
// existing empty folder (which the outside sees empty all along). Nothing when this system
// makes no user namespace.
std::optional<Run> runAgain(const std::filesystem::path& at, const SmallFileSystem::Size& size,
                            std::chrono::seconds patience) {
  // Called outside a running test, there is nothing to run again.
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  if (test == nullptr) return std::nullopt;
  // Everything the child needs is made before the fork.
  std::vector<std::string> argumentTexts{"/proc/self/exe",
                                         std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name()};
  // The marker comes first, and every inherited variable whose text begins with its name is
  // dropped, so the child sees only this one.
  std::vector<std::string> environmentTexts{std::string(kInsideVariable) + "=" + at.string()};
  for (char** variable = environ; *variable != nullptr; ++variable)
    if (!std::string_view(*variable).starts_with(kInsideVariable)) environmentTexts.emplace_back(*variable);
  std::vector<char*> arguments;
  for (auto& text : argumentTexts) arguments.push_back(text.data());
  arguments.push_back(nullptr);
  std::vector<char*> environment;
  for (auto& text : environmentTexts) environment.push_back(text.data());
  environment.push_back(nullptr);
  // Maps the effective user id to itself alone: uid 1000 gives "1000 1000 1".
  const std::string userMap = std::to_string(::geteuid()) + " " + std::to_string(::geteuid()) + " 1";
  const std::string groupMap = std::to_string(::getegid()) + " " + std::to_string(::getegid()) + " 1";
  // With bytes 65536 and inodes 0 this is "size=65536,mode=0700"; with inodes 0, nr_inodes is left
  // out and the system's own bound applies.
  std::string options = "size=" + std::to_string(size.bytes) + ",mode=0700";
  if (size.inodes > 0) options += ",nr_inodes=" + std::to_string(size.inodes);

  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return std::nullopt;
  const pid_t child = ::fork();
  if (child == 0)
    runInside(at, size.readOnly, userMap, groupMap, options, arguments.data(), environment.data(), ends[1]);
  ::close(ends[1]);
  if (child < 0) {
    ::close(ends[0]);
    return std::nullopt;
  }
  Run run;
  bool ended = false;
  run.output = readUntil(ends[0], std::chrono::steady_clock::now() + patience, ended);
  ::close(ends[0]);
  // The deadline passed: the child is killed, and exitCode stays -1.
  if (!ended) ::kill(child, SIGKILL);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // An exit with kNoNamespace is read as a system without user namespaces, and the caller skips
  // the test.
  if (WIFEXITED(status) && WEXITSTATUS(status) == kNoNamespace) return std::nullopt;
  // The exit code is kept only when the output ended and the child exited normally.
  if (ended && WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
  return run;
}

}  // namespace

std::optional<std::filesystem::path> SmallFileSystem::ForThisTest(const Size& size, std::chrono::seconds patience) {
  // Inside, the folder goes back to the test body; outside, nothing is returned once the child has
  // run, so the caller returns.
  if (auto folder = inside()) return folder;
  runThisTest(size, patience);
  return std::nullopt;
}

std::optional<std::filesystem::path> SmallFileSystem::inside() {
  const char* folder = std::getenv(kInsideVariable);
  if (folder == nullptr || folder[0] == '\0') return std::nullopt;
  return std::filesystem::path(folder);
}

void SmallFileSystem::runThisTest(const Size& size, std::chrono::seconds patience) {
  // Created in the outside's namespace and removed when this returns; the outside only ever sees
  // it empty.
  TemporaryDirectory mountPoint;
  const auto run = runAgain(mountPoint.Path(), size, patience);
  // GTEST_SKIP returns from runThisTest and marks the current test skipped.
  if (!run) GTEST_SKIP() << "this system makes no user namespace";
  EXPECT_EQ(run->exitCode, 0) << run->output;
}

}  // namespace testsupport
