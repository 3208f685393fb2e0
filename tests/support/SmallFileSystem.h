#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>

namespace testsupport {

// A disk that is full, out of files or read-only as the system makes it, without root: the running test
// is run again by its own program, in a user and mount namespace of its own where a small
// tmpfs is mounted at a folder. The test opens with
//     const auto small = SmallFileSystem::ForThisTest({...});
//     if (!small) return;
// and does its work in *small.
class SmallFileSystem {
public:
  struct Size {
    int64_t bytes = 0;
    bool readOnly = false;
    // The most files and folders it holds, its own root included; 0 for the system's own
    // bound.
    int64_t inodes = 0;
  };

  // Inside the run again: the folder the small file system is mounted at. Outside: nothing,
  // once the test was run again on one of that size, ended when it took longer than
  // `patience`, and that run checked; the test is skipped where this system makes no user
  // namespace.
  static std::optional<std::filesystem::path> ForThisTest(const Size& size,
                                                          std::chrono::seconds patience = std::chrono::seconds(60));

private:
  static std::optional<std::filesystem::path> inside();
  static void runThisTest(const Size& size, std::chrono::seconds patience);
};

}  // namespace testsupport
