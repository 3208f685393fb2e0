#pragma once

#include <sys/types.h>

#include <filesystem>

namespace testsupport {

// Another running copy of the program as the system sees it: a process of its own that
// holds the instance lock of a private folder (flock on its instance.lock) and, where asked,
// listens on the instance.socket beside it, never taking a call. Killed and reaped when it
// goes.
class LockHolder {
public:
  enum class Socket { kNone, kListening };

  LockHolder(const std::filesystem::path& folder, Socket socket);
  ~LockHolder();
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;

  // Whether the process took the lock, and the socket where asked.
  bool Holding() const { return mHolding; }
  // As a debugger or kill -STOP stops it: the system still queues a call to its socket.
  void Stop();
  // As a crash or kill -KILL ends it: the system lets go of its lock; its files stay.
  void Kill();

private:
  pid_t mProcess = -1;
  bool mHolding = false;
};

}  // namespace testsupport
