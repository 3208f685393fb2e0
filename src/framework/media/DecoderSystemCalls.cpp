#include "framework/media/DecoderSystemCalls.h"

#include <fcntl.h>
#include <sched.h>
#include <seccomp.h>
#include <sys/mman.h>
#include <sys/personality.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <initializer_list>

namespace fw {

namespace {

// An argument the system passes as a 32-bit int: its upper half is no part of it.
constexpr scmp_datum_t kInt = 0xFFFFFFFFu;

scmp_arg_cmp intIs(unsigned argument, scmp_datum_t value) { return {argument, SCMP_CMP_MASKED_EQ, kInt, value}; }
scmp_arg_cmp isNot(unsigned argument, scmp_datum_t value) { return {argument, SCMP_CMP_NE, value, 0}; }
scmp_arg_cmp bitsClear(unsigned argument, scmp_datum_t bits) { return {argument, SCMP_CMP_MASKED_EQ, bits, 0}; }
scmp_arg_cmp bitsSet(unsigned argument, scmp_datum_t bits) { return {argument, SCMP_CMP_MASKED_EQ, bits, bits}; }

class Filter {
public:
  explicit Filter(uint32_t otherwise) : mContext(seccomp_init(otherwise)) {}
  ~Filter() {
    if (mContext != nullptr) seccomp_release(mContext);
  }
  Filter(const Filter&) = delete;
  Filter& operator=(const Filter&) = delete;

  // A list that lacks a rule is not loaded: once one cannot be added, Load refuses.
  void Add(uint32_t action, int call, std::initializer_list<scmp_arg_cmp> conditions = {}) {
    if (mContext == nullptr || mFailed) return;
    mFailed = seccomp_rule_add_array(mContext, action, call, static_cast<unsigned>(conditions.size()),
                                     conditions.begin()) != 0;
  }
  void Allow(int call, std::initializer_list<scmp_arg_cmp> conditions = {}) {
    Add(SCMP_ACT_ALLOW, call, conditions);
  }

  bool Load() {
    // Qt's pool threads run already: the list is for them as well. A call of another
    // numbering ends the whole process, not the thread that made it alone: a pool thread
    // gone so would leave the helper waiting on it for good.
    return mContext != nullptr && !mFailed && seccomp_attr_set(mContext, SCMP_FLTATR_CTL_TSYNC, 1) == 0 &&
           seccomp_attr_set(mContext, SCMP_FLTATR_ACT_BADARCH, SCMP_ACT_KILL_PROCESS) == 0 &&
           seccomp_load(mContext) == 0;
  }

private:
  scmp_filter_ctx mContext;
  bool mFailed = false;
};

// The descriptors the helper holds: read, write, its socket's messages, waiting for them.
void allowDescriptors(Filter& filter) {
  for (int call : {SCMP_SYS(read), SCMP_SYS(pread64), SCMP_SYS(write), SCMP_SYS(writev), SCMP_SYS(lseek),
                   SCMP_SYS(close), SCMP_SYS(fstat), SCMP_SYS(recvmsg), SCMP_SYS(sendmsg), SCMP_SYS(poll)})
    filter.Allow(call);
  // The C library's fstat; the name it is given is not seen, so any name would pass, to
  // tell a file's size and dates at most.
  filter.Allow(SCMP_SYS(newfstatat), {bitsSet(3, AT_EMPTY_PATH)});
}

// Memory, never executable: nothing a file brings along is run as code.
void allowMemory(Filter& filter) {
  for (int call : {SCMP_SYS(munmap), SCMP_SYS(mremap), SCMP_SYS(brk), SCMP_SYS(madvise)}) filter.Allow(call);
  filter.Allow(SCMP_SYS(mmap), {bitsClear(2, PROT_EXEC)});
  filter.Allow(SCMP_SYS(mprotect), {bitsClear(2, PROT_EXEC)});
}

// Threads, time and the helper's own end and limits.
void allowThreadsAndTime(Filter& filter) {
  for (int call : {SCMP_SYS(futex), SCMP_SYS(sched_yield), SCMP_SYS(clock_nanosleep), SCMP_SYS(clock_gettime),
                   SCMP_SYS(getpid), SCMP_SYS(gettid), SCMP_SYS(getrusage), SCMP_SYS(getrandom),
                   SCMP_SYS(rt_sigreturn), SCMP_SYS(restart_syscall), SCMP_SYS(exit),
                   SCMP_SYS(exit_group)})
    filter.Allow(call);
  // No new thread: every thread an honest decode uses, Qt's pool's, is started before the
  // list (PictureHelperService::LoadDecoders), and a thread each costs the machine a process
  // id and kernel memory, which a decoder gone wrong would start by the thousand in a
  // second. A thread asked for is refused as the system refuses one past its limits, so
  // that the caller goes on without it. The C library asks clone3 first, whose flags lie in
  // memory no rule can read; told it is missing, it asks clone, whose flags are seen.
  filter.Add(SCMP_ACT_ERRNO(EAGAIN), SCMP_SYS(clone), {bitsSet(0, CLONE_THREAD)});
  filter.Add(SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(clone3));
  // What a thread started before the list asks as it begins, should it be slow to begin: a
  // thread of Qt's makes an eventfd to be woken by (a counter, no file).
  for (int call : {SCMP_SYS(set_robust_list), SCMP_SYS(rseq), SCMP_SYS(eventfd2)}) filter.Allow(call);
  // Its own limits read, never changed: the program sets them from outside, and a helper
  // running with the system's privilege could otherwise raise even the hard ones.
  filter.Allow(SCMP_SYS(prlimit64), {intIs(0, 0), {2, SCMP_CMP_EQ, 0, 0}});
  // abort() and raise() signal the calling thread.
  filter.Allow(SCMP_SYS(tgkill), {intIs(0, static_cast<scmp_datum_t>(::getpid()))});
}

// What no decoder asks honestly: a process started, another process reached, a socket.
void endOnProcessesAndSockets(Filter& filter) {
  for (int call : {SCMP_SYS(execve), SCMP_SYS(execveat), SCMP_SYS(fork), SCMP_SYS(vfork), SCMP_SYS(ptrace),
                   SCMP_SYS(process_vm_readv), SCMP_SYS(process_vm_writev), SCMP_SYS(kill), SCMP_SYS(tkill),
                   SCMP_SYS(pidfd_open), SCMP_SYS(pidfd_send_signal), SCMP_SYS(pidfd_getfd), SCMP_SYS(socket),
                   SCMP_SYS(socketpair), SCMP_SYS(connect)})
    filter.Add(SCMP_ACT_KILL_PROCESS, call);
  filter.Add(SCMP_ACT_KILL_PROCESS, SCMP_SYS(clone), {bitsClear(0, CLONE_THREAD)});
  filter.Add(SCMP_ACT_KILL_PROCESS, SCMP_SYS(tgkill), {isNot(0, static_cast<scmp_datum_t>(::getpid()))});
}

}  // namespace

bool DecoderSystemCalls::NoExecutableReads() {
  constexpr unsigned long kAsked = 0xFFFFFFFF;
  const int personality = ::personality(kAsked);
  if (personality == -1) return false;
  return (personality & READ_IMPLIES_EXEC) == 0 ||
         ::personality(static_cast<unsigned long>(personality & ~READ_IMPLIES_EXEC)) != -1;
}

bool DecoderSystemCalls::AllowOnly() {
  // The rules allow mmap and mprotect without PROT_EXEC; under READ_IMPLIES_EXEC the system
  // would add it to every readable mapping they let through.
  if (!NoExecutableReads()) return false;
  Filter filter(SCMP_ACT_ERRNO(EPERM));
  allowDescriptors(filter);
  allowMemory(filter);
  allowThreadsAndTime(filter);
  endOnProcessesAndSockets(filter);
  return filter.Load();
}

}  // namespace fw
