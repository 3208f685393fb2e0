/*
 * Starts an external program with posix_spawnp, its standard input opened on /dev/null and its
 * output and error each sent down a pipe of their own. It then reads both pipes together until the
 * program has closed them, and reaps it for its exit code. Pipe owns the two descriptors of each
 * pipe. RunProgram closes the write ends it holds before draining, so a read sees end of file once
 * the program ends. A failure before the start leaves exitCode at -1.
 */
#include "support/RunProgram.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>

extern char** environ;

namespace testsupport {
namespace {

// A pipe whose two ends close themselves.
struct Pipe {
  int ends[2] = {-1, -1};
  Pipe() {
    // O_CLOEXEC closes the pipes' own descriptors at the exec; the child keeps only the copies
    // dup2 puts on 1 and 2, which do not carry the flag.
    if (pipe2(ends, O_CLOEXEC) != 0) ends[0] = ends[1] = -1;
  }
  ~Pipe() {
    for (int fd : ends)
      if (fd >= 0) close(fd);
  }
  bool ok() const { return ends[0] >= 0; }
  // Setting the end to -1 keeps the destructor from closing it a second time.
  void closeEnd(int i) {
    if (ends[i] >= 0) close(ends[i]);
    ends[i] = -1;
  }
};

// Reads both pipes until both are closed; reading only one of them at a time could stall
// a program that fills the other.
void drain(int outFd, int errFd, std::string& out, std::string& err) {
  std::array<pollfd, 2> fds{{{outFd, POLLIN, 0}, {errFd, POLLIN, 0}}};
  std::array<std::string*, 2> sinks{&out, &err};
  int open = 2;
  std::array<char, 65536> chunk{};
  while (open > 0) {
    // A timeout of -1 waits with no limit; EINTR is retried, and any other error ends the drain
    // with what was read so far.
    if (poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    for (size_t i = 0; i < fds.size(); ++i) {
      // A pipe already marked closed (-1) is skipped. A hang-up also sets revents, and the read
      // then returns 0.
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      ssize_t n = read(fds[i].fd, chunk.data(), chunk.size());
      if (n > 0) {
        sinks[i]->append(chunk.data(), static_cast<size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        fds[i].fd = -1;
        --open;
      }
    }
  }
}

}  // namespace

ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& arguments) {
  ProgramResult result;
  Pipe outPipe, errPipe;
  if (!outPipe.ok() || !errPipe.ok()) return result;

  std::vector<char*> argv;
  // posix_spawnp takes char* const*, hence the casts; the program's own name is argv[0] and the
  // list ends in nullptr.
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, outPipe.ends[1], 1);
  posix_spawn_file_actions_adddup2(&actions, errPipe.ends[1], 2);
  pid_t pid = 0;
  int spawnError = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawnError != 0) {
    result.err = "cannot start " + program;
    return result;
  }
  // Without closing these, this process would hold the write ends open itself and drain would
  // never see end of file.
  outPipe.closeEnd(1);
  errPipe.closeEnd(1);
  drain(outPipe.ends[0], errPipe.ends[0], result.out, result.err);

  int status = 0;
  // On an error other than EINTR the output read so far is returned with exitCode still -1.
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return result;
  }
  // A program ended by a signal leaves exitCode at -1.
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  return result;
}

}  // namespace testsupport
