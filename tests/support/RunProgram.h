#pragma once

#include <string>
#include <vector>

namespace testsupport {

// What an external program left behind. exitCode is -1 when it could not be started or
// did not exit normally (killed by a signal).
struct ProgramResult {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// Runs the program found on PATH with the arguments as given (no shell, so no quoting
// rules apply), with an empty standard input, and waits for it.
ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& arguments);

}  // namespace testsupport
