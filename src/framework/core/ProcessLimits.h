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
};

}  // namespace fw
