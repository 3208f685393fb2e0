#include "framework/core/HelperProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

extern char** environ;

namespace fw {

namespace {

// What the child starts with, cleaned up on every path.
class SpawnSettings {
public:
  SpawnSettings() { mReady = posix_spawn_file_actions_init(&mActions) == 0 && posix_spawnattr_init(&mAttributes) == 0; }
  ~SpawnSettings() {
    posix_spawn_file_actions_destroy(&mActions);
    posix_spawnattr_destroy(&mAttributes);
  }
  SpawnSettings(const SpawnSettings&) = delete;
  SpawnSettings& operator=(const SpawnSettings&) = delete;

  // The socket as kSocketDescriptor, standard input and output on /dev/null, the error
  // output the program's (/dev/null where the program has none, so that nothing the child
  // opens takes its number), and nothing else of the program's, whether marked
  // close-at-exec or not: a descriptor some library of the program opened without the mark
  // is no business of a decoder's.
  bool Descriptors(int socket) {
    const bool errorOutput = ::fcntl(STDERR_FILENO, F_GETFD) >= 0;
    return mReady && posix_spawn_file_actions_adddup2(&mActions, socket, HelperProcess::kSocketDescriptor) == 0 &&
           posix_spawn_file_actions_addopen(&mActions, STDIN_FILENO, "/dev/null", O_RDONLY, 0) == 0 &&
           posix_spawn_file_actions_addopen(&mActions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0) == 0 &&
           (errorOutput || posix_spawn_file_actions_addopen(&mActions, STDERR_FILENO, "/dev/null", O_WRONLY, 0) == 0) &&
           posix_spawn_file_actions_addclosefrom_np(&mActions, HelperProcess::kSocketDescriptor + 1) == 0;
  }

  // A session of its own, so that no terminal's signals and no group signal of the
  // program's reach it, and every signal as the system has it by default, none blocked:
  // what the program ignores or blocks on the starting thread (a broken pipe, a signal a
  // library waits for itself) must not keep the child from being ended by it.
  bool Signals() {
    // Every signal, the C library's own two among them: sigfillset leaves those out, and its
    // spawn would then set them to be ignored in the child, which outlives the exec.
    sigset_t all;
    std::memset(&all, 0xFF, sizeof all);
    sigset_t none;
    sigemptyset(&none);
    const short flags = POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
    return mReady && posix_spawnattr_setflags(&mAttributes, flags) == 0 &&
           posix_spawnattr_setsigdefault(&mAttributes, &all) == 0 &&
           posix_spawnattr_setsigmask(&mAttributes, &none) == 0;
  }

  const posix_spawn_file_actions_t* Actions() const { return &mActions; }
  const posix_spawnattr_t* Attributes() const { return &mAttributes; }

private:
  bool mReady = false;
  posix_spawn_file_actions_t mActions{};
  posix_spawnattr_t mAttributes{};
};

}  // namespace

std::unique_ptr<HelperProcess> HelperProcess::Start(const std::filesystem::path& executable,
                                                    const std::vector<std::string>& arguments) {
  auto pair = MessageSocket::NewPair();
  if (!pair) return nullptr;
  // The child's end is moved above the descriptors the child is given: a dup2 onto the same
  // number would leave its close-at-exec mark, and one below would be replaced by /dev/null
  // or stand as the error output.
  if (pair->Theirs.Get() <= kSocketDescriptor) {
    UniqueDescriptor moved(::fcntl(pair->Theirs.Get(), F_DUPFD_CLOEXEC, kSocketDescriptor + 1));
    if (!moved.Valid()) return nullptr;
    pair->Theirs = std::move(moved);
  }
  SpawnSettings settings;
  if (!settings.Descriptors(pair->Theirs.Get()) || !settings.Signals()) return nullptr;
  std::vector<std::string> words{executable.string()};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t id = -1;
  if (posix_spawn(&id, executable.c_str(), settings.Actions(), settings.Attributes(), argv.data(), environ) != 0)
    return nullptr;
  return std::unique_ptr<HelperProcess>(new HelperProcess(id, std::move(pair->Ours)));
}

std::optional<int64_t> HelperProcess::ProcessorTicks() const {
  std::ifstream stat("/proc/" + std::to_string(mId) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return std::nullopt;
  // The name in parentheses may hold spaces; the fields counted follow its closing one:
  // state is the 3rd field of the line, utime the 14th and stime the 15th.
  const auto nameEnd = line.rfind(')');
  if (nameEnd == std::string::npos) return std::nullopt;
  std::istringstream fields(line.substr(nameEnd + 1));
  std::string field;
  int64_t user = 0;
  int64_t system = 0;
  for (int number = 3; number <= 15 && fields >> field; ++number) {
    if (number == 3 && field == "Z") return std::nullopt;
    try {
      if (number == 14) user = std::stoll(field);
      if (number == 15) system = std::stoll(field);
    } catch (const std::exception&) {
      return std::nullopt;
    }
  }
  return user + system;
}

HelperProcess::~HelperProcess() {
  ::kill(mId, SIGKILL);
  int status = 0;
  while (::waitpid(mId, &status, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace fw
