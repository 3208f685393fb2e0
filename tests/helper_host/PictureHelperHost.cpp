// A program of the tests that has outside pictures decoded by picture helpers as the program
// does, for what only a process of its own shows: its error output, what becomes of its
// helpers when it is killed, what they start with, and a copy of it with no helper beside it.
//   open FILE...  each file fitted to 500 x 500 by a helper: a line "picture", "none" or,
//                 where no helper answered, "fault N" (the fw::HelperFault) a file, then
//                 "helpers N", the helpers it started that still run
//   hold FILE     a helper decodes FILE on a thread of its own while another rests; a line
//                 with both helpers' process ids (the decoding one first), then it waits to
//                 be killed
//   start PROGRAM [ARGUMENT...]
//                 PROGRAM started as the program starts its helpers (fw::HelperProcess): a
//                 line with its process id, then it waits to be killed
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "framework/core/FolderItem.h"
#include "framework/core/HelperProcess.h"
#include "framework/media/PictureHelpers.h"

namespace {

constexpr int32_t kSide = 500;

int open(int count, char** files) {
  for (int i = 0; i < count; ++i) {
    const auto answer = fw::PictureHelpers::OpenToFit(fw::FolderItem(files[i]), kSide);
    if (answer.Fault != fw::HelperFault::None)
      std::printf("fault %d\n", static_cast<int>(answer.Fault));
    else
      std::printf("%s\n", answer.Fitted ? "picture" : "none");
  }
  std::printf("helpers %zu\n", fw::PictureHelpers::RunningIds().size());
  return 0;
}

// Whether `count` helpers run within a few seconds; a host whose helpers never start says so
// and ends, so that its test fails instead of waiting for it.
bool helpersRun(size_t count) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (fw::PictureHelpers::RunningIds().size() < count) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

int hold(const char* file) {
  std::thread([file] { fw::PictureHelpers::OpenToFit(fw::FolderItem(file), kSide); }).detach();
  if (!helpersRun(1)) {
    std::printf("no helper\n");
    std::fflush(stdout);
    std::_Exit(1);
  }
  const int decoding = fw::PictureHelpers::RunningIds().front();
  fw::PictureHelpers::Prepare(2);
  // The second starts on a thread of the helpers' own.
  if (!helpersRun(2)) {
    std::printf("one helper\n");
    std::fflush(stdout);
    std::_Exit(1);
  }
  std::string line = std::to_string(decoding);
  for (int id : fw::PictureHelpers::RunningIds())
    if (id != decoding) line += " " + std::to_string(id);
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
  for (;;) ::pause();
}

int start(int count, char** words) {
  const auto started = fw::HelperProcess::Start(words[0], std::vector<std::string>(words + 1, words + count));
  if (!started) return 1;
  std::printf("%d\n", started->Id());
  std::fflush(stdout);
  for (;;) ::pause();
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "open") return open(argc - 2, argv + 2);
  if (command == "hold" && argc == 3) return hold(argv[2]);
  if (command == "start" && argc >= 3) return start(argc - 2, argv + 2);
  std::fprintf(stderr, "usage: picture-helper-host open FILE... | hold FILE | start PROGRAM [ARGUMENT...]\n");
  return 2;
}
