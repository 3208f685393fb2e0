#include "support/FlaggedRenames.h"

#include <fcntl.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <seccomp.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>

namespace testsupport {

namespace {

bool entryExists(const std::filesystem::path& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0;
}

// A path the filtered thread passed. It is copied through the kernel, as the thread wrote
// it before a call that stopped it there, an order a race detector cannot see.
std::filesystem::path pathAt(uint64_t address) {
  std::string path(PATH_MAX, '\0');
  const iovec into{path.data(), path.size()};
  const iovec from{reinterpret_cast<void*>(address), path.size()};
  // A path near the end of its memory is copied in part, up to where that ends.
  const ssize_t copied = ::process_vm_readv(::getpid(), &into, 1, &from, 1, 0);
  path.resize(copied > 0 ? static_cast<size_t>(copied) : 0);
  path.resize(std::min(path.size(), path.find('\0')));
  return path;
}

// A path the call takes relative to an open folder, as a path of its own: the thread is of
// this process, so the folder's descriptor is this process's too.
std::filesystem::path inFolder(uint64_t folder, const std::filesystem::path& path) {
  if (path.is_absolute() || static_cast<int>(folder) == AT_FDCWD) return path;
  return std::filesystem::path("/proc/self/fd") / std::to_string(static_cast<int>(folder)) / path;
}

// Answers the filtered thread's calls until `stop` is readable.
void answerCalls(int notifications, int stop, const FlaggedRenames::Answer& answer) {
  seccomp_notif* request = nullptr;
  seccomp_notif_resp* response = nullptr;
  if (seccomp_notify_alloc(&request, &response) != 0) return;
  for (;;) {
    pollfd waits[2] = {{notifications, POLLIN, 0}, {stop, POLLIN, 0}};
    if (::poll(waits, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (waits[1].revents != 0) break;
    // The kernel takes only a request cleared before each receive.
    std::memset(request, 0, sizeof *request);
    // A call given up meanwhile (its thread was signalled) is simply not answered.
    if (seccomp_notify_receive(notifications, request) != 0) continue;
    FlaggedRenames::Call call;
    call.flags = static_cast<unsigned>(request->data.args[4]);
    call.from = inFolder(request->data.args[0], pathAt(request->data.args[1]));
    call.to = inFolder(request->data.args[2], pathAt(request->data.args[3]));
    const int error = answer(call);
    response->id = request->id;
    response->val = 0;
    response->error = error == 0 ? 0 : -error;
    response->flags = error == 0 ? SECCOMP_USER_NOTIF_FLAG_CONTINUE : 0;
    seccomp_notify_respond(notifications, response);
  }
  seccomp_notify_free(request, response);
}

}  // namespace

bool FlaggedRenames::Run(const Answer& answer, const std::function<void()>& work) {
  bool filtered = false;
  std::thread worker([&] {
    // Without TSYNC the filter holds this thread alone (and threads it starts).
    scmp_filter_ctx filter = seccomp_init(SCMP_ACT_ALLOW);
    if (filter == nullptr) return;
    int stop[2] = {-1, -1};
    if (seccomp_rule_add(filter, SCMP_ACT_NOTIFY, SCMP_SYS(renameat2), 1, SCMP_A4(SCMP_CMP_NE, 0)) != 0 ||
        seccomp_load(filter) != 0 || ::pipe2(stop, O_CLOEXEC) != 0) {
      seccomp_release(filter);
      seccomp_reset(nullptr, 0);
      return;
    }
    const int notifications = seccomp_notify_fd(filter);
    filtered = notifications >= 0;
    if (filtered) {
      std::thread answering(answerCalls, notifications, stop[0], std::cref(answer));
      work();
      ::write(stop[1], "x", 1);
      answering.join();
    }
    ::close(stop[0]);
    ::close(stop[1]);
    seccomp_release(filter);
    // libseccomp keeps the notifications in its global state, where the next filter would
    // find them instead of asking for its own; this closes them.
    seccomp_reset(nullptr, 0);
  });
  worker.join();
  return filtered;
}

int FlaggedRenames::WithoutExchange(const Call& call) {
  if ((call.flags & RENAME_EXCHANGE) != 0) return entryExists(call.to) ? EINVAL : ENOENT;
  return 0;
}

int FlaggedRenames::WithoutFlags(const Call& call) {
  if ((call.flags & RENAME_NOREPLACE) != 0) return entryExists(call.to) ? EEXIST : EINVAL;
  if ((call.flags & RENAME_EXCHANGE) != 0) return entryExists(call.to) ? EINVAL : ENOENT;
  return EINVAL;
}

const std::vector<FlaggedRenames::FileSystem>& FlaggedRenames::FileSystems() {
  static const std::vector<FileSystem> fileSystems{
      {"Local", [](const Call&) { return 0; }, true},
      {"NoExchange", WithoutExchange, false},
      {"NoFlags", WithoutFlags, false},
  };
  return fileSystems;
}

void PrintTo(const FlaggedRenames::FileSystem& fileSystem, std::ostream* out) { *out << fileSystem.name; }

}  // namespace testsupport
