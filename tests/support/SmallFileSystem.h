#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace testsupport {

// A disk that is full, out of files or read-only as the system makes it, without root: the running test
// is run again by its own program, in a user and mount namespace of its own where a small
// tmpfs is mounted at a folder. The test asks Inside() first: outside it calls RunThisTest
// and checks that run; inside it does its work on the small file system.
class SmallFileSystem {
public:
  struct Mount {
    // An existing empty folder, which the outside sees empty all along.
    std::filesystem::path at;
    int64_t bytes = 0;
    bool readOnly = false;
    // The most files and folders it holds, its own root included; 0 for the system's own
    // bound.
    int64_t inodes = 0;
  };

  // What the run inside left: its exit code (0 when the test passed, -1 when it was ended
  // at the deadline or by a signal) and its output.
  struct Run {
    int exitCode = -1;
    std::string output;
  };

  // Inside: the folder the small file system is mounted at; outside: nothing.
  static std::optional<std::filesystem::path> Inside();
  // The current test run again on the small file system, ended when it takes longer than
  // `patience`. Nothing when this system makes no user namespace (the test then cannot
  // be run here).
  static std::optional<Run> RunThisTest(const Mount& mount,
                                        std::chrono::seconds patience = std::chrono::seconds(60));
};

}  // namespace testsupport
