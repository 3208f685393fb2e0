#include "framework/core/HelperProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <string>

extern char** environ;

namespace fw {

std::unique_ptr<HelperProcess> HelperProcess::Start(const std::filesystem::path& executable,
                                                    const std::vector<std::string>& arguments) {
  auto pair = MessageSocket::NewPair();
  if (!pair) return nullptr;
  // A dup2 onto the same number would leave its close-at-exec mark: the child's end is
  // moved off kSocketDescriptor first.
  if (pair->Theirs.Get() == kSocketDescriptor) {
    UniqueDescriptor moved(::fcntl(pair->Theirs.Get(), F_DUPFD_CLOEXEC, kSocketDescriptor + 1));
    if (!moved.Valid()) return nullptr;
    pair->Theirs = std::move(moved);
  }
  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return nullptr;
  posix_spawn_file_actions_adddup2(&actions, pair->Theirs.Get(), kSocketDescriptor);
  std::vector<std::string> words{executable.string()};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t id = -1;
  const int started = posix_spawn(&id, executable.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (started != 0) return nullptr;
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
