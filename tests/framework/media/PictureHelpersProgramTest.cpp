#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QImage>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "framework/media/EncodedPictures.h"
#include "framework/media/PictureHelperService.h"
#include "framework/media/PictureHelpers.h"
#include "framework/media/TrickPictures.h"
#include "support/Eventually.h"
#include "support/ProcStatus.h"
#include "support/RunProgram.h"
#include "support/TemporaryDirectory.h"

// A program of its own that has pictures decoded by helpers as the program does
// (tests/helper_host): what becomes of its error output, of its helpers when it is killed,
// and of a copy of it with no helper beside it.
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const fs::path kHost = PICTURE_HELPER_HOST;

// A process of the program named `name` still there: neither gone nor ended and waiting to
// be reaped, and not some other process that took its id since.
bool remains(int id, const std::string& name = "bildseite-picture-helper") {
  const auto process = testsupport::StatOf(id);
  return process && process->state != 'Z' && !process->name.empty() && name.rfind(process->name, 0) == 0;
}

// The host started with `arguments`, in `folder` with `environment` where given (else in
// the test's own), and the first line it wrote; no host where it could not be started.
struct Host {
  pid_t id = -1;
  std::string line;
};

// The host run as `user` where given: forked to take on the user before its exec.
pid_t startAs(uid_t user, int out, char* const* argv) {
  const pid_t child = ::fork();
  if (child != 0) return child;
  const gid_t group = static_cast<gid_t>(user);
  if (::dup2(out, STDOUT_FILENO) < 0 || ::setgroups(0, nullptr) != 0 || ::setresgid(group, group, group) != 0 ||
      ::setresuid(user, user, user) != 0)
    ::_exit(126);
  ::execve(argv[0], argv, environ);
  ::_exit(127);
}

Host startHost(std::vector<std::string> arguments, const std::optional<std::vector<std::string>>& environment = {},
               const fs::path& folder = {}, std::optional<uid_t> user = {}) {
  Host host;
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return host;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  arguments.insert(arguments.begin(), kHost.string());
  std::vector<char*> argv;
  for (auto& word : arguments) argv.push_back(word.data());
  argv.push_back(nullptr);
  std::vector<std::string> variables = environment.value_or(std::vector<std::string>{});
  std::vector<char*> envp;
  for (auto& variable : variables) envp.push_back(variable.data());
  envp.push_back(nullptr);
  int started = 0;
  if (user) {
    host.id = startAs(*user, out[1], argv.data());
    started = host.id > 0 ? 0 : errno;
  } else {
    started = posix_spawn(&host.id, argv[0], &actions, nullptr, argv.data(), environment ? envp.data() : environ);
  }
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  if (started != 0) {
    ::close(out[0]);
    host.id = -1;
    return host;
  }
  pollfd waiting{out[0], POLLIN, 0};
  char byte = 0;
  while (::poll(&waiting, 1, 60'000) == 1 && ::read(out[0], &byte, 1) == 1 && byte != '\n') host.line += byte;
  ::close(out[0]);
  return host;
}

// Ends the host with kill -9, as a crash or a user would.
void killHost(pid_t host) {
  if (host <= 0) return;
  ::kill(host, SIGKILL);
  int status = 0;
  while (::waitpid(host, &status, 0) < 0 && errno == EINTR) {
  }
}

// The host holding two helpers, one at work on `file`; their ids, the working one first.
struct Holding {
  pid_t host = -1;
  std::vector<int> helpers;
};

Holding holdHelpers(const fs::path& file, std::optional<uid_t> user = {}) {
  const Host host = startHost({"hold", file.string()}, {}, {}, user);
  Holding holding{host.id, {}};
  std::istringstream ids(host.line);
  for (int id = 0; ids >> id;) holding.helpers.push_back(id);
  return holding;
}

// Kill -9 ends the program at once, whatever it held: its helpers go with it, at work or
// stopped, rather than run on for their time limit or for good.
TEST(PictureHelpersProgramTest, AProgramKilledLeavesNoHelperBehindAtWorkOrStopped) {
  if (fw::PictureHelpers::MostHelpers() < 2) GTEST_SKIP() << "one core runs one helper at a time";
  testsupport::TemporaryDirectory folder;
  // libpng inflates the 8 GB of zeros past its rows to their end: seconds of work.
  const fs::path slow = folder / "slow.png";
  encodedpictures::WriteFile(slow, trickpictures::PNGWithEndlessImageData(int64_t{8} << 30));
  const Holding holding = holdHelpers(slow);
  ASSERT_GT(holding.host, 0);
  if (holding.helpers.size() != 2u) killHost(holding.host);
  ASSERT_EQ(holding.helpers.size(), 2u);
  // Stopped as soon as the host names it, which may well be before its main has run.
  const int stopped = holding.helpers[1];
  ASSERT_EQ(::kill(stopped, SIGSTOP), 0);
  EXPECT_TRUE(testsupport::Eventually([&] {
    const auto process = testsupport::StatOf(stopped);
    return process && process->state == 'T';
  }));

  killHost(holding.host);
  const auto remaining = [&] {
    std::vector<int> left;
    for (int helper : holding.helpers)
      if (remains(helper)) left.push_back(helper);
    return left;
  };
  testsupport::Eventually([&] { return remaining().empty(); }, 5s);
  const auto left = remaining();
  for (int helper : left) ::kill(helper, SIGKILL);
  EXPECT_TRUE(left.empty()) << left.size() << " helpers remain, the first " << left.front();
}

// A helper is not dumpable: no other process of the user's may attach to it or read its
// memory. The system shows so by handing the helper's entries in /proc to root; as that
// tells nothing of a helper that runs as root, the host runs as another user where the test
// runs as root.
TEST(PictureHelpersProgramTest, AHelperIsNotDumpable) {
  constexpr uid_t kNobody = 65534;
  testsupport::TemporaryDirectory folder;
  const fs::path slow = folder / "slow.png";
  encodedpictures::WriteFile(slow, trickpictures::PNGWithEndlessImageData(int64_t{8} << 30));
  // Readable by the other user.
  fs::permissions(folder.Path(), fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
  fs::permissions(slow, fs::perms::others_read, fs::perm_options::add);
  const Holding holding = holdHelpers(slow, ::geteuid() == 0 ? std::optional<uid_t>(kNobody) : std::nullopt);
  ASSERT_GT(holding.host, 0);
  if (holding.helpers.empty()) killHost(holding.host);
  ASSERT_FALSE(holding.helpers.empty());
  // The one at work on the file, which has been through its main.
  const int helper = holding.helpers.front();
  const std::string user = testsupport::StatusLine(helper, "Uid:");
  // A process without memory of its own (one ending) is shown as root's too: it still has
  // its memory once seen so.
  const bool handedToRoot = testsupport::Eventually([&] {
    return testsupport::EntriesOwner(helper) == uid_t{0} && !testsupport::StatusLine(helper, "VmSize:").empty();
  });
  killHost(holding.host);
  EXPECT_NE(user.substr(0, user.find_first_of(" \t")), "0");
  EXPECT_TRUE(handedToRoot);
}

// A helper is tied to the program from before its exec: one stopped before any code of its
// own could tie itself (here one that never does, a plain sleep) goes with the program all
// the same.
TEST(PictureHelpersProgramTest, AHelperStoppedAtItsStartGoesWithTheProgramKilled) {
  const Host host = startHost({"start", "/bin/sleep", "600"});
  ASSERT_GT(host.id, 0);
  const int helper = std::atoi(host.line.c_str());
  if (helper <= 0) killHost(host.id);
  ASSERT_GT(helper, 0) << host.line;
  ASSERT_EQ(::kill(helper, SIGSTOP), 0);
  EXPECT_TRUE(testsupport::Eventually([&] {
    const auto process = testsupport::StatOf(helper);
    return process && process->state == 'T';
  }));

  killHost(host.id);
  const bool gone = testsupport::Eventually([&] { return !remains(helper, "sleep"); }, 5s);
  if (!gone) ::kill(helper, SIGKILL);
  EXPECT_TRUE(gone);
}

// A helper takes nothing of the user's from the program: of its environment only the
// loader's path to the program's libraries (and, in the sanitizers' builds, their options),
// and not the folder the program was started in.
TEST(PictureHelpersProgramTest, AHelperHasNothingOfTheUsersEnvironmentAndWorksInTheRoot) {
  testsupport::TemporaryDirectory folder;
  const char* libraries = std::getenv("LD_LIBRARY_PATH");
  const std::string loaderPath =
      (libraries != nullptr && *libraries != '\0' ? std::string(libraries) + ":" : "") + "/nonexistent/bildseite";
  std::vector<std::string> environment{"BILDSEITE_USERS_OWN=not for a helper", "HOME=" + folder.Path().string(),
                                       "PATH=/usr/bin:/bin", "LD_LIBRARY_PATH=" + loaderPath};
  std::map<std::string, std::string> expected{{"LD_LIBRARY_PATH", loaderPath}};
  // The test's own where it has them, so that the host runs as the test was asked to.
  for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS", "TSAN_OPTIONS"}) {
    const char* own = std::getenv(name);
    const std::string value = own != nullptr ? own : "verbosity=0";
    environment.push_back(std::string(name) + "=" + value);
    if (fw::PictureHelperService::kUnderSanitizer) expected[name] = value;
  }
  const Host host = startHost({"start", "/bin/sleep", "600"}, environment, folder.Path());
  ASSERT_GT(host.id, 0);
  const int helper = std::atoi(host.line.c_str());
  std::map<std::string, std::string> variables;
  std::error_code error;
  fs::path working;
  const bool started = helper > 0 && testsupport::Eventually([&] { return testsupport::Asleep(helper); });
  if (started) {
    variables = testsupport::EnvironmentOf(helper);
    working = testsupport::WorkingFolderOf(helper, error);
  }
  killHost(host.id);
  if (helper > 0 && remains(helper, "sleep")) ::kill(helper, SIGKILL);
  ASSERT_GT(helper, 0) << host.line;
  ASSERT_TRUE(started) << "the helper never came to its sleep";
  EXPECT_EQ(variables, expected);
  EXPECT_EQ(working, fs::path("/")) << error.message();
}

// A copy of the program whose helper cannot be run runs no helper from anywhere else (a
// folder another user could write to): each file's answer says why (the window says it to
// the user), nothing is decoded from outside, and the program goes on. A helper that is there
// but may not be run is no missing one: the system refused to start it.
struct HelperOfTheCopy {
  const char* name;
  // The mode of the copy of the build's helper put beside the copied program; none for 0.
  fs::perms mode;
  fw::HelperFault fault;
};

void PrintTo(const HelperOfTheCopy& helper, std::ostream* out) { *out << helper.name; }

class ACopyOfTheProgram : public testing::TestWithParam<HelperOfTheCopy> {};

TEST_P(ACopyOfTheProgram, StartsNoHelperAndAnswersWhyItCannot) {
  testsupport::TemporaryDirectory folder;
  const fs::path copy = folder / "bin" / kHost.filename();
  fs::create_directories(copy.parent_path());
  fs::copy_file(kHost, copy);
  if (GetParam().mode != fs::perms::none) {
    // The build's helper, which lies beside the tests as beside the program.
    const fs::path helper = copy.parent_path() / fw::PictureHelpers::Executable().filename();
    fs::copy_file(fw::PictureHelpers::Executable(), helper);
    fs::permissions(helper, GetParam().mode);
  }
  std::vector<std::string> arguments{"open"};
  for (int i = 0; i < 3; ++i) {
    const fs::path file = folder / ("picture" + std::to_string(i) + ".png");
    encodedpictures::WriteFile(
        file, encodedpictures::Encoded(encodedpictures::Patterned(40, 30, QImage::Format_RGB32), "png"));
    arguments.push_back(file.string());
  }
  const auto result = testsupport::RunProgram(copy.string(), arguments);
  EXPECT_EQ(result.exitCode, 0) << result.err;
  const std::string fault = "fault " + std::to_string(static_cast<int>(GetParam().fault)) + "\n";
  EXPECT_EQ(result.out, fault + fault + fault + "helpers 0\n");
}

// Readable by everyone, root too, but to be run by no one: root as well needs an x bit to
// run a file.
constexpr auto kReadOnly = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                           fs::perms::others_read;

INSTANTIATE_TEST_SUITE_P(
    Helpers, ACopyOfTheProgram,
    testing::Values(HelperOfTheCopy{"WithoutItsHelper", fs::perms::none, fw::HelperFault::Missing},
                    HelperOfTheCopy{"WithAHelperOfMode644", kReadOnly, fw::HelperFault::NotStarted}),
    [](const testing::TestParamInfo<HelperOfTheCopy>& info) { return std::string(info.param.name); });

// libtiff writes a warning of its own for every tag it does not know, each time a file's
// directory is read (Qt's reader reads it six times): 20 files of 48 KB with 4000 such tags
// put 37 MB into the program's error output. A helper's decoders say nothing there. Files of
// 1000 tags would put 9 MB there and decode in a fraction of the time.
TEST(PictureHelpersProgramTest, ADecodersWarningsStayOutOfTheProgramsErrorOutput) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers' builds keep the helpers' error output for the sanitizers' reports";
#endif
  testsupport::TemporaryDirectory folder;
  constexpr int kFiles = 20;
  const std::string tiff = trickpictures::TIFFWithUnknownTags(64, 48, 1000);
  std::vector<std::string> arguments{"open"};
  std::string pictures;
  for (int i = 0; i < kFiles; ++i) {
    const fs::path file = folder / ("scan" + std::to_string(i) + ".tif");
    encodedpictures::WriteFile(file, tiff);
    arguments.push_back(file.string());
    pictures += "picture\n";
  }
  const auto result = testsupport::RunProgram(kHost.string(), arguments);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out.substr(0, pictures.size()), pictures);
  EXPECT_LT(result.err.size(), 100'000u) << result.err.substr(0, 400);
}

}  // namespace
