/*
 * Runs a compared program once; a nonzero exit skips the benchmark instead of timing it.
 */
#include "bench/support/RunComparedProgram.h"

#include "support/RunProgram.h"

namespace benchsupport {

bool RunComparedProgram(benchmark::State& state, const std::string& program,
                        const std::vector<std::string>& arguments, const std::string& package) {
  const testsupport::ProgramResult result = testsupport::RunProgram(program, arguments);
  if (result.exitCode == 0) return true;
  // The message names the package to install and ends with the program's error output.
  state.SkipWithError((program + " failed (apt-get install " + package + "): " + result.err).c_str());
  return false;
}

}  // namespace benchsupport
