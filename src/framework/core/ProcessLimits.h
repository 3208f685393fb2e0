#pragma once

#include <cstdint>

namespace fw {

// Limits the operating system holds on the calling process, whatever its code (a decoder
// library's included) then does: past the memory limit an allocation fails, past the CPU
// limit the process is ended (SIGXCPU).
class ProcessLimits {
public:
  // The process's data memory as the memory limit counts it (the heap and every private
  // writable mapping); 0 where it cannot be read.
  static int64_t DataBytes();
  // From now on no more than `bytes` of data memory. Answers whether the limit was set.
  static bool LimitData(int64_t bytes);
  // A process ended by a limit or a crash leaves no core file behind.
  static bool NoCoreFiles();
  // The process is ended once it has used `seconds` more of processor time than so far
  // (rounded up to the next whole second). Answers whether the limit was set.
  static bool LimitProcessorSeconds(int64_t seconds);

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
