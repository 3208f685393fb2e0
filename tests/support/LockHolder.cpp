/*
 * Forks a child that takes an exclusive flock, optionally binds and listens, reports one byte over
 * a pipe and then pauses until killed.
 */
#include "support/LockHolder.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace testsupport {

LockHolder::LockHolder(const std::filesystem::path& folder, Socket socket) {
  // Made before the fork: the child of a process with threads calls only what is safe there.
  const std::string lock = (folder / "instance.lock").string();
  const std::string socketFile = (folder / "instance.socket").string();
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // A socket path too long for sun_path returns before forking, leaving Holding false.
  if (socketFile.size() >= sizeof address.sun_path) return;
  std::memcpy(address.sun_path, socketFile.c_str(), socketFile.size());
  int ready[2];
  if (::pipe2(ready, O_CLOEXEC) != 0) return;
  mProcess = ::fork();
  if (mProcess == 0) {
    const int descriptor = ::open(lock.c_str(), O_RDWR | O_CREAT, 0600);
    // flock waits while another process holds the lock, and the constructor waits with it on the
    // pipe.
    bool holding = descriptor >= 0 && ::flock(descriptor, LOCK_EX) == 0;
    if (holding && socket == Socket::kListening) {
      const int listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
      holding = listening >= 0 &&
                ::bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
                ::listen(listening, 8) == 0;
    }
    const char answer = holding ? '1' : '0';
    if (::write(ready[1], &answer, 1) != 1) ::_exit(1);
    for (;;) ::pause();
  }
  ::close(ready[1]);
  char answer = 0;
  // A child that dies before writing gives end of file here, as the parent closed its write end,
  // so Holding is false.
  mHolding = mProcess > 0 && ::read(ready[0], &answer, 1) == 1 && answer == '1';
  ::close(ready[0]);
}

LockHolder::~LockHolder() { Kill(); }

void LockHolder::Stop() {
  if (mProcess > 0) ::kill(mProcess, SIGSTOP);
}

void LockHolder::Kill() {
  if (mProcess <= 0) return;
  ::kill(mProcess, SIGKILL);
  ::waitpid(mProcess, nullptr, 0);
  // Marks the child reaped, so a later Stop or the destructor's Kill does nothing.
  mProcess = -1;
}

}  // namespace testsupport
