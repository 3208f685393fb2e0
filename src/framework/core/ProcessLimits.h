#pragma once

#include <cstdint>
#include <optional>

namespace fw {

// Limits the operating system holds on a process, whatever its code (a decoder library's
// included) then does: past the memory limit an allocation fails, past the processor time
// limit the process is ended. A process is the caller itself (kSelf) or one of the same
// user, as the program sets them on its helpers: a hard limit it lowers there, the helper
// can never raise again without the system's privilege, whatever its code does.
class ProcessLimits {
public:
  static constexpr int kSelf = 0;

  // The process's data memory as the memory limit counts it (the heap and every private
  // writable mapping); 0 where it cannot be read.
  static int64_t DataBytes(int process = kSelf);
  // Every mapping of the process, its code, stacks and files mapped among them, as the
  // address space limit counts it; 0 where it cannot be read.
  static int64_t AddressSpaceBytes(int process = kSelf);
  // The memory the process holds in fact, shared mappings among them, which the data limit
  // does not count; 0 where it cannot be read.
  static int64_t ResidentBytes(int process = kSelf);
  // What the process holds now, read at once: its resident memory, how much of that is
  // shared anonymous memory (shared mappings of no file, System V or POSIX shared memory),
  // and its threads. Nothing where it cannot be read (the process is gone).
  struct Holdings {
    int64_t ResidentBytes = 0;
    int64_t SharedBytes = 0;
    int64_t Threads = 0;
  };
  static std::optional<Holdings> HoldingsOf(int process = kSelf);
  // From now on no more than `soft` bytes of data memory and, where `hard` is given, for
  // good no more than `hard`: the process itself may raise its soft limit up to the hard
  // one, but never the hard one. A soft limit above the hard one is lowered to it. Answers
  // whether the limits were set.
  static bool LimitData(int process, int64_t soft, std::optional<int64_t> hard = std::nullopt);
  // As LimitData for the whole address space: held even where the data limit is not
  // (shared mappings, which a process can make and fill at will).
  static bool LimitAddressSpace(int process, int64_t soft, std::optional<int64_t> hard = std::nullopt);
  // As LimitData for the processor time the process has used since it started, in whole
  // seconds: at the soft limit the system ends it (SIGXCPU, where it does not handle that),
  // at the hard one in any case (SIGKILL).
  static bool LimitProcessorSeconds(int process, int64_t soft, std::optional<int64_t> hard = std::nullopt);
  // A process ended by a limit or a crash leaves no core file behind; for good.
  static bool NoCoreFiles(int process = kSelf);

  // Neither the process nor anything it starts gains a privilege by exec (a set-user-id
  // program runs as the caller). Answers whether that holds.
  static bool NoNewPrivileges();
  // No other process of the user's may attach to the process or read its memory, and it
  // leaves no core file.
  static bool NotDumpable();
  // The process is killed when the thread that started it ends (the system ties the signal
  // to that thread, not to its process). False when `parent`, which started it, is already
  // gone: the process was handed on to another and nothing would end it.
  static bool EndWithParent(int parent);
};

}  // namespace fw
