#include "framework/core/HelperProcess.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#if defined(__SANITIZE_THREAD__)
extern "C" int __clone(int (*function)(void*), void* stack, int flags, void* argument, ...);
#endif

namespace fw {

namespace {

// What of the program's environment a child gets: only what the loader needs to find the
// program's own libraries and, in the sanitizers' builds, the sanitizers' own options. A
// variable of the user's (a plug-in path, the C library's tunables, a preloaded library)
// is no business of a decoder's and could make it load code of anyone's.
constexpr const char* kPassedVariables[] = {
    "LD_LIBRARY_PATH",
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS", "TSAN_OPTIONS",
#endif
};

// ThreadSanitizer's clone takes every clone for a fork and remakes its own state in the
// child, which here shares the program's memory and would change that state under the
// program: its builds call the C library's own entry, which its clone stands in front of.
#if defined(__SANITIZE_THREAD__)
constexpr auto* kClone = &__clone;
#else
constexpr auto* kClone = &::clone;
#endif

// Room for the child's few system calls until its exec; the program's stack is not to be
// shared with it.
constexpr size_t kChildStackBytes = 64 << 10;

// The kernel's set of signals (64 of them), as its own calls take it.
constexpr unsigned long kSignalSetBytes = 8;
constexpr int kLastSignal = 64;

// The system reaps a child by itself while SIGCHLD is ignored (a setting a process inherits
// through exec) or a handler asked it not to wait (SA_NOCLDWAIT): the id would then be free
// for another process while the program still limits, ends and waits for its helper by it.
// A handler of the program's own stays.
void keepChildrenUntilReaped() {
  struct sigaction current {};
  if (::sigaction(SIGCHLD, nullptr, &current) != 0) return;
  const bool ignored = current.sa_handler == SIG_IGN;
  if (!ignored && (current.sa_flags & SA_NOCLDWAIT) == 0) return;
  if (ignored) {
    current = {};
    current.sa_handler = SIG_DFL;
  }
  current.sa_flags &= ~SA_NOCLDWAIT;
  ::sigaction(SIGCHLD, &current, nullptr);
}

// A descriptor the child is handed, moved above the numbers it takes there (0 to
// kSocketDescriptor): at one of those it would be replaced before it was handed on, and a
// dup onto its own number would keep its close-at-exec mark. Marked close-at-exec itself.
UniqueDescriptor aboveTheChildsOwn(UniqueDescriptor descriptor) {
  if (!descriptor.Valid() || descriptor.Get() > HelperProcess::kSocketDescriptor) return descriptor;
  return UniqueDescriptor(::fcntl(descriptor.Get(), F_DUPFD_CLOEXEC, HelperProcess::kSocketDescriptor + 1));
}

// Where /proc cannot be read, the child learns how far its own table of descriptors reaches
// (every descriptor it holds lies below that) and closes the numbers below one by one; not
// up to its limit on descriptors, which some container runtimes set to 2^30: a billion
// closes, with the program's thread waiting in the clone meanwhile. The table is as large
// as the program's highest descriptor ever needed, rounded up to a power of two, and never
// smaller than 64.
constexpr long kLeastDescriptorTable = 64;
constexpr long kBitsPerWord = 64;

// Everything the child needs, made ready by the program, as the child can make nothing
// itself; the child writes only `failed` and one bit of `probe` at a time.
struct ChildStart {
  const char* executable = nullptr;
  char* const* arguments = nullptr;
  char* const* environment = nullptr;
  int socket = -1;
  int nullInput = -1;
  int nullOutput = -1;
  bool errorOutput = false;
  pid_t parent = 0;
  // All zeros: SIG_DFL, no flags, nothing masked, whatever the kernel's layout.
  unsigned long defaultAction[8] = {};
  unsigned long noSignals = 0;
  // How far it may look for the end of its table: no further than `probe` reaches.
  long mostClosedOneByOne = HelperProcess::kMostClosedOneByOne;
  // A set of descriptors as select takes it, large enough for every number the child looks
  // at, all clear between its looks.
  uint64_t probe[HelperProcess::kMostClosedOneByOne / kBitsPerWord + 1] = {};
  bool failed = false;
};

// The kernel's entry of a folder as getdents64 writes it.
struct FolderEntry {
  uint64_t inode;
  int64_t next;
  unsigned short length;
  unsigned char type;
  char name[1];
};

// The number a name of /proc/self/fd stands for, or -1 for "." and "..".
[[gnu::no_sanitize("address", "thread", "undefined")]] long descriptorNamed(const char* name) {
  long number = 0;
  for (; *name >= '0' && *name <= '9'; ++name) number = number * 10 + (*name - '0');
  return *name == '\0' && number > 0 ? number : -1;
}

// Whether the child's table of descriptors ends at or below `number`, which the child has
// just closed: select takes a set only as far as the table reaches and refuses (EBADF) a
// number within it that is not open, so a closed number it passes over in silence lies past
// the table. Any other answer (select refused by a system-call list) tells nothing: false.
[[gnu::no_sanitize("address", "thread", "undefined")]] bool tableEndsBy(ChildStart& start, long number) {
  const struct {
    long seconds;
    long nanoseconds;
  } noWait{};
  uint64_t& word = start.probe[number / kBitsPerWord];
  const uint64_t bit = uint64_t{1} << (number % kBitsPerWord);
  word |= bit;
  const long ready = ::syscall(SYS_pselect6, number + 1, start.probe, nullptr, nullptr, &noWait, nullptr);
  word &= ~bit;
  return ready == 0;
}

// What close_range does, for the kernels before it (5.9) and the container system-call lists
// that predate it (answering ENOSYS or EPERM): the descriptors the child holds above `last`
// closed one by one, as /proc names them, and where /proc cannot be read every number below
// the end of the child's table, where that is no more than the start's most closed one by
// one. False where the child cannot be sure it holds none. As in the child: system calls
// only, and a buffer on its own stack.
[[gnu::no_sanitize("address", "thread", "undefined")]] bool closeEveryDescriptorAbove(ChildStart& start, int last) {
  constexpr long kFailed = -1;
  const long folder = ::syscall(SYS_openat, AT_FDCWD, "/proc/self/fd", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder != kFailed) {
    alignas(FolderEntry) char entries[1024];
    long read = 0;
    while ((read = ::syscall(SYS_getdents64, folder, entries, sizeof entries)) > 0) {
      for (long offset = 0; offset < read;) {
        const auto* entry = reinterpret_cast<const FolderEntry*>(entries + offset);
        const long descriptor = descriptorNamed(entry->name);
        // Its own to the end, as the rest of its entries are still to be read.
        if (descriptor > last && descriptor != folder) ::syscall(SYS_close, descriptor);
        offset += entry->length;
      }
    }
    ::syscall(SYS_close, folder);
    if (read == 0) return true;
  }
  // Each number looked at is closed first: it is above `last`, the child's to close anyway.
  long end = kLeastDescriptorTable;
  for (; end <= start.mostClosedOneByOne; end *= 2) {
    ::syscall(SYS_close, end);
    if (tableEndsBy(start, end)) break;
  }
  if (end > start.mostClosedOneByOne) return false;
  for (long descriptor = last + 1; descriptor < end; ++descriptor) ::syscall(SYS_close, descriptor);
  return true;
}

// The child, on a stack of its own, sharing the program's memory while the program's thread
// waits for its exec: nothing but system calls made directly, as the C library's wrappers
// and, in their builds, the sanitizers' keep state of the program's that the child would
// change under it; nothing written but `failed` and its probe. Every signal is blocked until
// the program's handlers are gone from the child.
[[gnu::no_sanitize("address", "thread", "undefined")]] int startChild(void* argument) {
  auto& start = *static_cast<ChildStart*>(argument);
  constexpr long kFailed = -1;
  // It ends with the program's thread from now on, through its exec. A program that ended
  // before has handed the child to another parent, and nothing would end it.
  bool ready = ::syscall(SYS_prctl, PR_SET_PDEATHSIG, SIGKILL, 0, 0, 0) != kFailed &&
               ::syscall(SYS_getppid) == start.parent;
  ready = ready && ::syscall(SYS_setsid) != kFailed && ::syscall(SYS_chdir, "/") != kFailed;
  // Its socket, /dev/null as standard input and output, the program's error output (marked
  // close-at-exec or not, so that no file the child opens takes its number) or /dev/null
  // where the program has none, and nothing else of the program's, whether marked
  // close-at-exec or not: a descriptor some library of the program opened without the mark
  // is no business of a decoder's.
  ready = ready && ::syscall(SYS_dup3, start.socket, HelperProcess::kSocketDescriptor, 0) != kFailed &&
          ::syscall(SYS_dup3, start.nullInput, STDIN_FILENO, 0) != kFailed &&
          ::syscall(SYS_dup3, start.nullOutput, STDOUT_FILENO, 0) != kFailed &&
          (start.errorOutput ? ::syscall(SYS_fcntl, STDERR_FILENO, F_SETFD, 0)
                             : ::syscall(SYS_dup3, start.nullOutput, STDERR_FILENO, 0)) != kFailed &&
          (::syscall(SYS_close_range, HelperProcess::kSocketDescriptor + 1, ~0U, 0) != kFailed ||
           closeEveryDescriptorAbove(start, HelperProcess::kSocketDescriptor));
  if (ready) {
    // Every signal as the system has it, the C library's own among them, and none blocked:
    // what the program ignores, handles or blocks must not keep the child from being ended by
    // it. SIGKILL and SIGSTOP refuse, being at their default already.
    for (int signal = 1; signal <= kLastSignal; ++signal)
      ::syscall(SYS_rt_sigaction, signal, start.defaultAction, nullptr, kSignalSetBytes);
    ::syscall(SYS_rt_sigprocmask, SIG_SETMASK, &start.noSignals, nullptr, kSignalSetBytes);
    ::syscall(SYS_execve, start.executable, start.arguments, start.environment);
  }
  start.failed = true;
  return 127;
}

// The child's stack, given back once the child has left it by its exec or its end.
class ChildStack {
public:
  ChildStack()
      : mBase(::mmap(nullptr, kChildStackBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1,
                     0)) {}
  ~ChildStack() {
    if (Valid()) ::munmap(mBase, kChildStackBytes);
  }
  ChildStack(const ChildStack&) = delete;
  ChildStack& operator=(const ChildStack&) = delete;

  bool Valid() const { return mBase != MAP_FAILED; }
  void* Top() const { return static_cast<char*>(mBase) + kChildStackBytes; }

private:
  void* mBase;
};

// The child started as a process of its own (not a thread), sharing the program's memory
// until its exec as the C library's posix_spawn does, so that a program of any size starts
// one without copying its page tables. Every signal is blocked on the calling thread
// meanwhile, the C library's own two included (pthread_sigmask leaves those out): no handler
// of the program's may run in the child on the program's memory. The child's id, or -1 when
// it could not be started or not exec.
pid_t startChildProcess(ChildStart& start) {
  ChildStack stack;
  if (!stack.Valid()) return -1;
  const unsigned long allSignals = ~0UL;
  unsigned long before = 0;
  if (::syscall(SYS_rt_sigprocmask, SIG_SETMASK, &allSignals, &before, kSignalSetBytes) != 0) return -1;
  const pid_t id = kClone(startChild, stack.Top(), CLONE_VM | CLONE_VFORK | SIGCHLD, &start);
  ::syscall(SYS_rt_sigprocmask, SIG_SETMASK, &before, nullptr, kSignalSetBytes);
  if (id > 0 && start.failed) {
    int status = 0;
    while (::waitpid(id, &status, 0) < 0 && errno == EINTR) {
    }
    return -1;
  }
  return id;
}

}  // namespace

std::unique_ptr<HelperProcess> HelperProcess::Start(const std::filesystem::path& executable,
                                                    const std::vector<std::string>& arguments,
                                                    long mostClosedOneByOne) {
  keepChildrenUntilReaped();
  auto pair = MessageSocket::NewPair();
  if (!pair) return nullptr;
  pair->Theirs = aboveTheChildsOwn(std::move(pair->Theirs));
  const UniqueDescriptor nullInput = aboveTheChildsOwn(UniqueDescriptor(::open("/dev/null", O_RDONLY | O_CLOEXEC)));
  const UniqueDescriptor nullOutput = aboveTheChildsOwn(UniqueDescriptor(::open("/dev/null", O_WRONLY | O_CLOEXEC)));
  if (!pair->Theirs.Valid() || !nullInput.Valid() || !nullOutput.Valid()) return nullptr;

  std::vector<std::string> words{executable.string()};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  std::vector<std::string> variables;
  for (const char* name : kPassedVariables)
    if (const char* value = std::getenv(name)) variables.push_back(std::string(name) + "=" + value);
  std::vector<char*> envp;
  for (auto& variable : variables) envp.push_back(variable.data());
  envp.push_back(nullptr);

  ChildStart start;
  start.executable = executable.c_str();
  start.arguments = argv.data();
  start.environment = envp.data();
  start.socket = pair->Theirs.Get();
  start.nullInput = nullInput.Get();
  start.nullOutput = nullOutput.Get();
  start.errorOutput = ::fcntl(STDERR_FILENO, F_GETFD) >= 0;
  start.parent = ::getpid();
  start.mostClosedOneByOne = std::min(mostClosedOneByOne, kMostClosedOneByOne);
  const pid_t id = startChildProcess(start);
  if (id <= 0) return nullptr;
  return std::unique_ptr<HelperProcess>(new HelperProcess(id, std::move(pair->Ours)));
}

std::optional<int64_t> HelperProcess::ProcessorTicks() const {
  std::ifstream stat("/proc/" + std::to_string(mId) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return std::nullopt;
  // The name in parentheses may hold spaces; the fields counted follow its closing one:
  // state is the 3rd field of the line, utime the 14th and stime the 15th.
  const auto nameEnd = line.rfind(')');
  if (nameEnd == std::string::npos) return std::nullopt;
  std::istringstream fields(line.substr(nameEnd + 1));
  std::string field;
  int64_t user = 0;
  int64_t system = 0;
  for (int number = 3; number <= 15 && fields >> field; ++number) {
    if (number == 3 && field == "Z") return std::nullopt;
    try {
      if (number == 14) user = std::stoll(field);
      if (number == 15) system = std::stoll(field);
    } catch (const std::exception&) {
      return std::nullopt;
    }
  }
  return user + system;
}

HelperProcess::~HelperProcess() {
  ::kill(mId, SIGKILL);
  int status = 0;
  while (::waitpid(mId, &status, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace fw
