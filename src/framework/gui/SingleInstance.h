#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "framework/core/UniqueDescriptor.h"

class QLocalServer;

namespace fw {

// The one running copy of the program for the user, as a Mac program runs once. The first
// start holds a lock file in the private temporary folder (the installed services'
// TemporaryFolder(), where the picture store lies too) for as long as it runs, and listens
// on a local socket beside it. A later start finds the lock held, asks the running copy to
// bring its window to the front, and ends. The system lets go of the lock however its
// holder ends (a crash, a kill, a log-out), so the next start takes it over.
// The socket is reached through the folder held open, whatever the length of the folder's
// own path: a socket's path holds at most 107 bytes.
class SingleInstance {
public:
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // Makes this start the running copy; nullptr when another running copy holds the lock.
  // Where the private folder cannot take a lock at all, the start runs without one. Where
  // it takes the lock but cannot listen, it runs on and writes why into the lock file.
  static std::unique_ptr<SingleInstance> Claim();
  // For a start that is not the running copy: asks that one to bring its window to the
  // front. Answers whether it answered within about two seconds: a holder of the lock that
  // is stopped (by a debugger, or kill -STOP) never does.
  static bool CallRunning();
  // For a start that is not the running copy: why that one cannot be called, as it wrote
  // it (the socket's place and the system's reason); empty where it listens.
  static std::string RunningCannotListen();
  // For an end that runs no destructor (DisplayLoss): the running copy's socket file is
  // removed and its lock let go at once, so that the next start starts. Waits for no other
  // thread: where the running copy is let go of or goes on another thread right then, the
  // system lets go of the lock with the process.
  static void LetGo();

  // Raised on the event loop when a later start asks for the front.
  std::function<void()> FrontRequested;

private:
  SingleInstance() = default;
  void listen(const std::filesystem::path& folder);
  void recordCannotListen(const std::string& why);

  // The server goes first, while the folder it is reached through is still open.
  UniqueDescriptor mFolder;
  UniqueDescriptor mLock;
  std::unique_ptr<QLocalServer> mServer;
};

}  // namespace fw
