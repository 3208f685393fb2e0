#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QImage>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "framework/media/EncodedPictures.h"
#include "framework/media/PictureHelpers.h"
#include "framework/media/TrickPictures.h"
#include "support/RunProgram.h"
#include "support/ProcStatus.h"
#include "support/TemporaryDirectory.h"

// A program of its own that has pictures decoded by helpers as the program does
// (tests/helper_host): what becomes of its error output, of its helpers when it is killed,
// and of a copy of it with no helper beside it.
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const fs::path kHost = PICTURE_HELPER_HOST;

// A picture helper still there: neither gone nor ended and waiting to be reaped, and not
// some other process that took its id since.
bool helperRemains(int id) {
  const auto process = testsupport::StatOf(id);
  return process && process->state != 'Z' && std::string("bildseite-picture-helper").rfind(process->name, 0) == 0;
}

// The host holding two helpers, one at work on `file`; their ids, the working one first.
struct Holding {
  pid_t host = -1;
  std::vector<int> helpers;
};

Holding holdHelpers(const fs::path& file) {
  Holding holding;
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return holding;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  std::string program = kHost.string();
  std::string command = "hold";
  std::string path = file.string();
  char* argv[] = {program.data(), command.data(), path.data(), nullptr};
  const int started = posix_spawn(&holding.host, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  if (started != 0) {
    ::close(out[0]);
    holding.host = -1;
    return holding;
  }
  std::string line;
  pollfd waiting{out[0], POLLIN, 0};
  char byte = 0;
  while (line.find('\n') == std::string::npos && ::poll(&waiting, 1, 60'000) == 1 && ::read(out[0], &byte, 1) == 1)
    line += byte;
  ::close(out[0]);
  std::istringstream ids(line);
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
  ASSERT_EQ(holding.helpers.size(), 2u);
  // Each helper ties its end to the program first thing in its main, and says so by the
  // privileges it gives up right after: one stopped before it got there would stay.
  for (int helper : holding.helpers) {
    for (int wait = 0; wait < 1000 && testsupport::StatusLine(helper, "NoNewPrivs:") != "1"; ++wait)
      std::this_thread::sleep_for(10ms);
    ASSERT_EQ(testsupport::StatusLine(helper, "NoNewPrivs:"), "1");
  }
  const int stopped = holding.helpers[1];
  ASSERT_EQ(::kill(stopped, SIGSTOP), 0);
  const auto stoppedState = [&] {
    const auto process = testsupport::StatOf(stopped);
    return process ? process->state : '\0';
  };
  for (int wait = 0; wait < 500 && stoppedState() != 'T'; ++wait) std::this_thread::sleep_for(10ms);
  ASSERT_EQ(stoppedState(), 'T');

  ASSERT_EQ(::kill(holding.host, SIGKILL), 0);
  int status = 0;
  ASSERT_EQ(::waitpid(holding.host, &status, 0), holding.host);
  const auto until = std::chrono::steady_clock::now() + 5s;
  auto remaining = [&] {
    std::vector<int> left;
    for (int helper : holding.helpers)
      if (helperRemains(helper)) left.push_back(helper);
    return left;
  };
  while (!remaining().empty() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(20ms);
  const auto left = remaining();
  for (int helper : left) ::kill(helper, SIGKILL);
  EXPECT_TRUE(left.empty()) << left.size() << " helpers remain, the first " << left.front();
}

// A program whose helper is missing runs no helper from anywhere else (a folder another user
// could write to): it says so once, decodes nothing from outside, and goes on.
TEST(PictureHelpersProgramTest, ACopyOfTheProgramWithoutItsHelperStartsNoneSaysSoOnceAndGoesOn) {
  testsupport::TemporaryDirectory folder;
  const fs::path copy = folder / "bin" / kHost.filename();
  fs::create_directories(copy.parent_path());
  fs::copy_file(kHost, copy);
  std::vector<std::string> arguments{"open"};
  for (int i = 0; i < 3; ++i) {
    const fs::path file = folder / ("picture" + std::to_string(i) + ".png");
    encodedpictures::WriteFile(file, encodedpictures::Encoded(encodedpictures::Patterned(40, 30, QImage::Format_RGB32), "png"));
    arguments.push_back(file.string());
  }
  const auto result = testsupport::RunProgram(copy.string(), arguments);
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out, "none\nnone\nnone\nhelpers 0\n");
  const std::string said = "no picture helper at " + (copy.parent_path() / "bildseite-picture-helper").string();
  const size_t first = result.err.find(said);
  EXPECT_NE(first, std::string::npos) << result.err;
  EXPECT_EQ(result.err.find(said, first + 1), std::string::npos) << result.err;
}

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
