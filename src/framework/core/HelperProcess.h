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
// signal as the system has it by default and none blocked.
class HelperProcess {
public:
  static constexpr int kSocketDescriptor = 3;

  // nullptr when the process cannot be started.
  static std::unique_ptr<HelperProcess> Start(const std::filesystem::path& executable,
                                              const std::vector<std::string>& arguments = {});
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
