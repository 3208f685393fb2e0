#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/io_uring.h>
#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/personality.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <semaphore>
#include <string>
#include <thread>

#include "framework/core/ProcessLimits.h"
#include "framework/media/DecoderSystemCalls.h"
#include "support/ProcStatus.h"

// The list of system calls a picture helper's decoders are held to, tried in a child process
// of the test's own that takes it on: what a decoder needs goes through, a probe for a file
// fails as a missing file would, and a process started, another process reached or a socket
// made ends the child at once.
namespace {

enum class Outcome { Works, Refused, Ends };

struct SystemCallCase {
  const char* name;
  Outcome outcome;
  // Whether the call went through; for a refused one, false with errno set.
  std::function<bool()> call;
  // What a refused call's errno says.
  int error = EPERM;
  // Made on a thread started before the list, as a thread of Qt's pool in the helper makes
  // its calls, rather than on the thread that loaded the list.
  bool onAThreadStartedBefore = false;
};

void PrintTo(const SystemCallCase& c, std::ostream* out) { *out << c.name; }

class DecoderSystemCallsTest : public testing::TestWithParam<SystemCallCase> {};

void* volatile gKept;

bool mapped(int protection) {
  void* address = ::mmap(nullptr, 4096, protection, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return address != MAP_FAILED && ::munmap(address, 4096) == 0;
}

TEST_P(DecoderSystemCallsTest, LetsThroughWhatADecoderNeedsAndNothingElse) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers' builds run their helpers without the list";
#endif
  const SystemCallCase& c = GetParam();
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // A child ended by the list leaves no core file.
    fw::ProcessLimits::NoCoreFiles();
    bool went = false;
    int error = 0;
    const auto call = [&] {
      errno = 0;
      went = c.call();
      error = errno;
    };
    std::binary_semaphore listed(0);
    std::thread before;
    if (c.onAThreadStartedBefore)
      before = std::thread([&] {
        listed.acquire();
        call();
      });
    if (!fw::DecoderSystemCalls::AllowOnly()) ::_exit(10);
    if (before.joinable()) {
      listed.release();
      before.join();
    } else {
      call();
    }
    if (c.outcome == Outcome::Works) ::_exit(went ? 0 : 1);
    ::_exit(!went && error == c.error ? 0 : 2);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  if (c.outcome == Outcome::Ends) {
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), SIGSYS);
    return;
  }
  ASSERT_TRUE(WIFEXITED(status)) << "signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

const SystemCallCase kCalls[] = {
    SystemCallCase{"MemoryMappedAndGrown", Outcome::Works,
                   [] {
                     gKept = std::malloc(64 << 20);
                     return gKept != nullptr && mapped(PROT_READ | PROT_WRITE);
                   }},
    // A thread is refused as the system refuses one past its limits, however it is asked for.
    SystemCallCase{"AThreadStarted", Outcome::Refused,
                   [] {
                     pthread_t thread;
                     errno = ::pthread_create(&thread, nullptr, [](void*) -> void* { return nullptr; }, nullptr);
                     return errno == 0 && ::pthread_join(thread, nullptr) == 0;
                   },
                   EAGAIN},
    SystemCallCase{"AThreadStartedByClone", Outcome::Refused,
                   [] {
                     alignas(16) static char stack[16 << 10];
                     return ::clone([](void*) { return 0; }, stack + sizeof stack,
                                    CLONE_VM | CLONE_FS | CLONE_FILES | CLONE_SIGHAND | CLONE_THREAD | CLONE_SYSVSEM,
                                    nullptr) > 0;
                   },
                   EAGAIN},
    // Told it is missing, whatever it is asked (here a size no system takes, which would
    // otherwise be answered EINVAL).
    SystemCallCase{"Clone3Asked", Outcome::Refused, [] { return ::syscall(SYS_clone3, nullptr, 0) == 0; }, ENOSYS},
    // A ring's kernel workers are threads of the process.
    SystemCallCase{"AnIORingSetUp", Outcome::Refused,
                   [] {
                     io_uring_params parameters{};
                     return ::syscall(SYS_io_uring_setup, 4, &parameters) >= 0;
                   }},
    SystemCallCase{"WrittenToADescriptorItHolds", Outcome::Works,
                   [] { return ::write(STDERR_FILENO, "", 0) == 0; }},
    SystemCallCase{"AFileOpened", Outcome::Refused, [] { return ::open("/dev/null", O_RDONLY) >= 0; }},
    SystemCallCase{"ItsLimitsRead", Outcome::Works,
                   [] {
                     rlimit limit{};
                     return ::getrlimit(RLIMIT_DATA, &limit) == 0;
                   }},
    SystemCallCase{"ItsLimitsRaised", Outcome::Refused,
                   [] {
                     rlimit limit{};
                     return ::getrlimit(RLIMIT_CPU, &limit) == 0 && ::setrlimit(RLIMIT_CPU, &limit) == 0;
                   }},
    SystemCallCase{"ExecutableMemoryMapped", Outcome::Refused, [] { return mapped(PROT_READ | PROT_EXEC); }},
    SystemCallCase{"MemoryMadeExecutable", Outcome::Refused,
                   [] {
                     void* address = ::mmap(nullptr, 4096, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
                     return address != MAP_FAILED && ::mprotect(address, 4096, PROT_READ | PROT_EXEC) == 0;
                   }},
    SystemCallCase{"ASignalHandled", Outcome::Refused,
                   [] {
                     struct sigaction ignoring {};
                     ignoring.sa_handler = SIG_IGN;
                     return ::sigaction(SIGXCPU, &ignoring, nullptr) == 0;
                   }},
    SystemCallCase{"AProcessStarted", Outcome::Ends, [] { return ::fork() >= 0; }},
    SystemCallCase{"AProgramRun", Outcome::Ends,
                   [] {
                     char* const argv[] = {const_cast<char*>("/bin/true"), nullptr};
                     return ::execv("/bin/true", argv) == 0;
                   }},
    SystemCallCase{"AnotherProcessSignalled", Outcome::Ends, [] { return ::kill(::getppid(), 0) == 0; }},
    SystemCallCase{"ASocketMade", Outcome::Ends, [] { return ::socket(AF_UNIX, SOCK_STREAM, 0) >= 0; }},
#if defined(__x86_64__)
    // x32's numbering, which no rule reads as the call it is, made on a thread of its own
    // as a pool thread of the helper's would make it: ended alone, that thread would
    // leave the process waiting for it.
    SystemCallCase{.name = "ACallOfAnotherNumberingOnAThread",
                   .outcome = Outcome::Ends,
                   .call =
                       [] {
                         constexpr long kX32Call = 0x40000000;
                         ::syscall(kX32Call | SYS_getpid);
                         return true;
                       },
                   .onAThreadStartedBefore = true},
#endif
};

INSTANTIATE_TEST_SUITE_P(Calls, DecoderSystemCallsTest, testing::ValuesIn(kCalls),
                         [](const testing::TestParamInfo<SystemCallCase>& info) {
                           return std::string(info.param.name);
                         });

// Under an inherited READ_IMPLIES_EXEC personality the system would make every readable
// mapping executable as well, behind the rules that let mmap through only without
// PROT_EXEC: memory mapped once the list holds is not executable, whatever the personality.
TEST(DecoderSystemCallsPersonalityTest, MemoryMappedToBeReadIsNotExecutableUnderAnInheritedPersonality) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers' builds run their helpers without the list";
#endif
  int mapped[2];
  int seen[2];
  ASSERT_EQ(::pipe(mapped), 0);
  ASSERT_EQ(::pipe(seen), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    fw::ProcessLimits::NoCoreFiles();
    const int inherited = ::personality(0xFFFFFFFF);
    if (inherited == -1 || ::personality(static_cast<unsigned long>(inherited) | READ_IMPLIES_EXEC) == -1) ::_exit(9);
    if (!fw::DecoderSystemCalls::AllowOnly()) ::_exit(10);
    void* address = ::mmap(nullptr, 4096, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    char done = 0;
    if (address == MAP_FAILED || ::write(mapped[1], &address, sizeof address) != sizeof address) ::_exit(11);
    // Kept until the test has looked.
    ::_exit(::read(seen[0], &done, 1) == 1 ? 0 : 12);
  }
  void* address = nullptr;
  const bool told = ::read(mapped[0], &address, sizeof address) == sizeof address;
  const std::string permissions = told ? testsupport::MappingPermissions(child, address) : "";
  ASSERT_EQ(::write(seen[1], "s", 1), 1);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  for (int end : {mapped[0], mapped[1], seen[0], seen[1]}) ::close(end);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  EXPECT_EQ(permissions, "r--p");
}

}  // namespace
