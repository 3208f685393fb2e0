#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace testsupport {

// The value of a line of /proc/<id>/status ("NoNewPrivs:", "SigBlk:"), as it stands; empty
// where there is none.
std::string StatusLine(int id, const std::string& key);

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

}  // namespace testsupport
