#pragma once

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace benchsupport {

// Runs one of the programs a benchmark is compared with, as testsupport::RunProgram does.
// A failure skips the benchmark with what the program said and naming the Debian package
// that brings it, so a machine without it reports why instead of a time; the answer is
// whether the program succeeded.
bool RunComparedProgram(benchmark::State& state, const std::string& program,
                        const std::vector<std::string>& arguments, const std::string& package);

}  // namespace benchsupport
