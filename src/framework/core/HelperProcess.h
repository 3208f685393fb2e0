#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/core/MessageSocket.h"

namespace fw {

// A child process of the program's own that serves it over one socket (descriptor
// kSocketDescriptor in the child): started from an executable, ended and reaped when this
// goes, whatever state it is in. The child gets no other descriptor of the program's: its
// standard input and output are /dev/null, its error output is the program's. It runs in a
// session of its own, away from the program's terminal and process group, with every
// signal as the system has it by default and none blocked, in the root folder, with none of
// the user's environment: only what the loader needs to find the program's libraries
// (LD_LIBRARY_PATH) and, in the sanitizers' builds, their options. It is killed when the
// thread that started it ends, from before its exec on, so that a child stopped at once
// cannot outlive the program.
class HelperProcess {
public:
  static constexpr int kSocketDescriptor = 3;
  // Where neither close_range nor /proc is there, the child closes every number its table of
  // descriptors reaches, which it learns by looking; a table reaching past this many numbers
  // is not walked, and the start fails.
  static constexpr long kMostClosedOneByOne = 1 << 16;

  // nullptr when the process cannot be started, its executable run included. The program's
  // SIGCHLD is set back to the system's default first where it was ignored: the system would
  // otherwise reap the child by itself and give its id to another process while the program
  // still limits and ends it by that id. A test may set a lower most closed one by one, as a
  // program's table of descriptors may not grow past the real one where it runs.
  static std::unique_ptr<HelperProcess> Start(const std::filesystem::path& executable,
                                              const std::vector<std::string>& arguments = {},
                                              long mostClosedOneByOne = kMostClosedOneByOne);
  ~HelperProcess();
  HelperProcess(const HelperProcess&) = delete;
  HelperProcess& operator=(const HelperProcess&) = delete;

  MessageSocket& Socket() { return mSocket; }
  // The process's id, for the system's tools and the tests.
  int Id() const { return mId; }
  // The processor time the process has used so far, in the system's clock ticks; nullopt
  // once it is gone or where the system does not say.
  std::optional<int64_t> ProcessorTicks() const;

private:
  HelperProcess(int id, MessageSocket socket) : mId(id), mSocket(std::move(socket)) {}

  int mId;
  MessageSocket mSocket;
};

}  // namespace fw
