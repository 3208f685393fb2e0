#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

// What the system shows of a process in /proc: the tests' and the benchmarks' one reader of
// it. A process is named by its id; ::getpid() names this one.
namespace testsupport {

// The value of a line of /proc/<id>/status ("NoNewPrivs:", "SigBlk:"), as it stands; empty
// where there is none.
std::string StatusLine(int id, const std::string& key);

// The number a line of /proc/<id>/status begins with, as "VmHWM:" in kB; -1 where there is
// none (the process gone).
int64_t StatusNumber(int id, const std::string& key);

// Sets this process's peak resident memory ("VmHWM:") back to what it holds now.
void ResetPeakMemory();

// The process's proportional set size (Pss of /proc/<id>/smaps_rollup) in kB: a page shared
// by several processes counts a share in each. -1 once the process is gone.
int64_t ProportionalKiB(int id);

// A process as its line of /proc/<id>/stat shows it.
struct ProcessStat {
  std::string name;
  // 'R', 'S', 'T', 'Z' and the others of proc(5).
  char state = 0;
  int parent = 0;
  int group = 0;
  int session = 0;
  // The processor time it has used, user and system, in clock ticks.
  int64_t ticks = 0;
};

// None once the process is gone (reaped: a process ended and not yet reaped shows 'Z').
std::optional<ProcessStat> StatOf(int id);

// The ids of the processes there are now, those ended and not yet reaped among them.
std::vector<int> ProcessIds();

// The program a process was started with, the first word of its command line; empty once
// it is gone or for one without (a kernel thread).
std::string CommandOf(int id);

// How many threads the process has left; none where they cannot be listed (it is gone).
std::optional<int64_t> ThreadCount(int id);

// Whether a thread of this process (by its id, gettid) is still one of its threads.
bool ThreadOfThisProcessRuns(int thread);

// The descriptors a process holds, each with what it names ("/dev/null", "socket:[...]");
// `error` says why they could not be listed (EACCES for a process that is not dumpable).
std::map<int, std::string> DescriptorsOf(int id, std::error_code& error);

// A limit's soft and hard values as /proc/<id>/limits shows them ("Max address space");
// -1 for "unlimited", -2 where the limit is not shown.
struct ShownLimit {
  int64_t soft = -2;
  int64_t hard = -2;
};
ShownLimit LimitOf(int id, const std::string& name);

// The value of each variable in the environment the process started with.
std::map<std::string, std::string> EnvironmentOf(int id);

// The number of the system call the process is blocked in (/proc/<id>/syscall); none where
// it runs, or cannot be read.
std::optional<long> SystemCallOf(int id);

// Whether the process is blocked in a sleep's system call. A child started through the
// program's Start runs on from its exec before the kernel has laid out its environment and
// closed its descriptors marked close-on-exec, and its program's loader then opens its
// libraries: a `sleep` that has come to its sleep is past all that.
bool Asleep(int id);

// The folder the process works in, and the executable it runs.
std::filesystem::path WorkingFolderOf(int id, std::error_code& error);
std::filesystem::path ExecutableOf(int id, std::error_code& error);

// The user the system shows as the owner of the process's entries: root for a process
// that is not dumpable. None once it is gone.
std::optional<uid_t> EntriesOwner(int id);

// The permissions of the process's mapping that holds `address` ("r--p", "r-xp"); empty
// where none does.
std::string MappingPermissions(int id, const void* address);

// The number a line of /proc/<id>/smaps begins with ("THPeligible:", "Rss:") for the
// mapping that holds `address`; -1 where there is none.
int64_t MappingNumber(int id, const void* address, const std::string& key);

}  // namespace testsupport
