#pragma once

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "framework/core/HelperProcess.h"

namespace fw {

// The one thread a set of helper processes is started from, whichever thread needs one,
// living as long as its owner: the system ends a helper when the thread that started it
// ends (its death signal is tied to that thread, not to the process), and the thread that
// needs a helper may end long before the helper should.
class HelperLauncher {
public:
  HelperLauncher();
  // Whoever still waits gets no helper; the helpers already started stay their owners'.
  ~HelperLauncher();
  HelperLauncher(const HelperLauncher&) = delete;
  HelperLauncher& operator=(const HelperLauncher&) = delete;

  // The helper started on the launcher's thread, the caller waiting for its start alone
  // (not for the helper to get ready); nullptr when it cannot be started or the launcher
  // has stopped.
  std::unique_ptr<HelperProcess> Start(const std::filesystem::path& executable, std::vector<std::string> arguments);

private:
  struct Request {
    std::filesystem::path executable;
    std::vector<std::string> arguments;
    std::unique_ptr<HelperProcess> helper;
    bool done = false;
  };

  void run(std::stop_token stop);

  std::mutex mMutex;
  std::condition_variable_any mChanged;
  std::deque<Request*> mWaiting;
  // Last: started once the rest is there, and stopped and joined before the rest goes.
  std::jthread mThread;
};

}  // namespace fw
