#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/sockios.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>

#include "framework/core/HelperProcess.h"
#include "framework/core/MessageSocket.h"
#include "framework/core/ProcessLimits.h"
#include "support/ProcStatus.h"
#include "support/TemporaryDirectory.h"

namespace {

using namespace std::chrono_literals;
using fw::HelperProcess;
using fw::MessageSocket;
using fw::UniqueDescriptor;

bool running(int id) { return ::kill(id, 0) == 0; }

// Where the allocations below are kept, so that no optimiser drops them.
void* volatile gKept[2];

TEST(MessageSocketTest, AMessageArrivesWholeWithTheDescriptorItCarries) {
  testsupport::TemporaryDirectory folder;
  const auto path = folder / "passed";
  std::ofstream(path) << "passed along";
  UniqueDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  ASSERT_TRUE(file.Valid());
  auto pair = MessageSocket::NewPair();
  ASSERT_TRUE(pair.has_value());
  MessageSocket theirs(std::move(pair->Theirs));
  // Larger than a socket's buffer: the sender's loop and the receiver's meet halfway.
  const std::string payload(3 << 20, 'x');
  std::thread sender([&] { EXPECT_TRUE(pair->Ours.Send(7, payload, file.Get())); });
  auto message = theirs.Receive(payload.size(), 10s);
  sender.join();
  ASSERT_TRUE(message.has_value());
  EXPECT_EQ(message->Kind, 7u);
  EXPECT_EQ(message->Payload, payload);
  ASSERT_TRUE(message->Descriptor.Valid());
  char read[12] = {};
  EXPECT_EQ(::pread(message->Descriptor.Get(), read, sizeof read, 0), 12);
  EXPECT_EQ(std::string(read, 12), "passed along");
}

TEST(MessageSocketTest, AnswersNothingForMessagesOutOfBoundsSilenceOrAnEndGone) {
  auto pair = MessageSocket::NewPair();
  ASSERT_TRUE(pair.has_value());
  MessageSocket theirs(std::move(pair->Theirs));
  EXPECT_FALSE(theirs.Receive(99, 50ms).has_value());
  // Too long for what the receiver takes.
  ASSERT_TRUE(pair->Ours.Send(1, std::string(100, 'y')));
  EXPECT_FALSE(theirs.Receive(99, 1s).has_value());
  // A frame whose payload does not come in time, then never.
  auto cut = MessageSocket::NewPair();
  ASSERT_TRUE(cut.has_value());
  const char half[6] = {1, 0, 0, 0, 10, 0};
  ASSERT_EQ(::write(cut->Theirs.Get(), half, sizeof half), 6);
  EXPECT_FALSE(cut->Ours.Receive(100, 50ms).has_value());
  cut->Theirs.Reset();
  EXPECT_FALSE(cut->Ours.Receive(100, 1s).has_value());
  // The other end gone: a send fails instead of raising SIGPIPE.
  theirs = MessageSocket(UniqueDescriptor());
  auto gone = MessageSocket::NewPair();
  ASSERT_TRUE(gone.has_value());
  gone->Theirs.Reset();
  EXPECT_FALSE(gone->Ours.Send(1, std::string(1 << 20, 'z')));
  EXPECT_FALSE(gone->Ours.Receive(100).has_value());
}

// The watch decides how long a message is waited for, also once its first bytes came: a
// sender that stops halfway is given up as one that never begins, and one that goes on
// is waited for as long as the watch lets it.
TEST(MessageSocketTest, AWatchedWaitGoesOnWhileTheWatchSaysSoAlsoWithinAMessage) {
  for (const bool begun : {false, true}) {
    SCOPED_TRACE(begun ? "within a message" : "before a message");
    auto pair = MessageSocket::NewPair();
    ASSERT_TRUE(pair.has_value());
    const char frame[8] = {5, 0, 0, 0, 4, 0, 0, 0};
    if (begun) {
      ASSERT_EQ(::write(pair->Theirs.Get(), frame, 6), 6);
    }
    int looks = 0;
    const MessageSocket::Watch giveUpAtTheThird{1ms, [&] { return ++looks < 3; }};
    EXPECT_FALSE(pair->Ours.Receive(100, giveUpAtTheThird).has_value());
    EXPECT_EQ(looks, 3);
  }
  // Bytes that come while the watch lets the wait go on make the message.
  auto pair = MessageSocket::NewPair();
  ASSERT_TRUE(pair.has_value());
  const char frame[12] = {5, 0, 0, 0, 4, 0, 0, 0, 'w', 'h', 'o', 'l'};
  ASSERT_EQ(::write(pair->Theirs.Get(), frame, 10), 10);
  int looks = 0;
  const MessageSocket::Watch finishing{1ms, [&] {
    if (++looks == 2) {
      EXPECT_EQ(::write(pair->Theirs.Get(), frame + 10, 2), 2);
    }
    return looks < 100;
  }};
  const auto message = pair->Ours.Receive(100, finishing);
  ASSERT_TRUE(message.has_value());
  EXPECT_EQ(message->Kind, 5u);
  EXPECT_EQ(message->Payload, "whol");
  EXPECT_GE(looks, 2);
}

// A peer that sends a byte now and then, never letting `Every` pass without one, is looked
// at all the same: it cannot keep the watch from ending the wait. Here each byte goes only
// once the one before has been read, so the message takes far longer than `Every` however
// the two threads are scheduled.
TEST(MessageSocketTest, TheWatchIsAskedWhileBytesTrickleIn) {
  auto pair = MessageSocket::NewPair();
  ASSERT_TRUE(pair.has_value());
  constexpr int kPayload = 2000;
  std::string message(8, '\0');
  message[0] = 5;
  std::memcpy(message.data() + 4, &kPayload, sizeof kPayload);
  message += std::string(kPayload, 't');
  std::jthread trickling([&, theirs = pair->Theirs.Get()](std::stop_token stop) {
    for (const char byte : message) {
      if (stop.stop_requested() || ::send(theirs, &byte, 1, MSG_NOSIGNAL) != 1) return;
      int unread = 1;
      while (!stop.stop_requested() && ::ioctl(theirs, SIOCOUTQ, &unread) == 0 && unread > 0)
        std::this_thread::sleep_for(100us);
      std::this_thread::sleep_for(1ms);
    }
  });
  int looks = 0;
  const MessageSocket::Watch givingUp{200ms, [&] { return ++looks < 1; }};
  EXPECT_FALSE(pair->Ours.Receive(kPayload, givingUp).has_value());
  EXPECT_EQ(looks, 1);
}

TEST(HelperProcessTest, AHelperIsEndedAndReapedWhenItGoesWhateverItDoes) {
  // A child that ignores its socket and every polite signal.
  auto helper = HelperProcess::Start("/bin/sh", {"-c", "trap '' TERM INT HUP; exec sleep 600"});
  ASSERT_NE(helper, nullptr);
  const int id = helper->Id();
  ASSERT_TRUE(running(id));
  EXPECT_TRUE(helper->ProcessorTicks().has_value());
  helper.reset();
  // Reaped, not left a zombie: the id names no process of ours any more.
  EXPECT_FALSE(running(id));
  EXPECT_EQ(errno, ESRCH);
}

TEST(HelperProcessTest, TheChildServesOnItsSocketDescriptorAndAnEndedChildAnswersNothing) {
  // The child echoes what arrives on its socket descriptor, once.
  auto helper = HelperProcess::Start(
      "/bin/sh", {"-c", "exec dd bs=13 count=1 <&" + std::to_string(HelperProcess::kSocketDescriptor) +
                            " >&" + std::to_string(HelperProcess::kSocketDescriptor) + " 2>/dev/null"});
  ASSERT_NE(helper, nullptr);
  ASSERT_TRUE(helper->Socket().Send(3, "hello"));
  auto echo = helper->Socket().Receive(100, 10s);
  ASSERT_TRUE(echo.has_value());
  EXPECT_EQ(echo->Kind, 3u);
  EXPECT_EQ(echo->Payload, "hello");
  // The child has ended: its socket reports so at once, however long the patience.
  EXPECT_FALSE(helper->Socket().Receive(100, 60s).has_value());
  EXPECT_EQ(HelperProcess::Start("/nonexistent/helper"), nullptr);
}

// The program ignores a signal, blocks another on the thread that starts the child and holds
// a file open that is not marked close-at-exec, as a library of its own might: the child
// gets none of it, and its own session, with no terminal and no group of the program's.
TEST(HelperProcessTest, TheChildHoldsOnlyItsSocketInASessionOfItsOwnWithEverySignalAsTheSystemHasIt) {
  testsupport::TemporaryDirectory folder;
  const auto path = folder / "kept";
  std::ofstream(path) << "the program's";
  // Above the child's own descriptors: in a test program started with descriptor 3 free,
  // the file would take the number the child's socket has there, and be taken for it.
  const UniqueDescriptor opened(::open(path.c_str(), O_RDONLY));
  ASSERT_TRUE(opened.Valid());
  UniqueDescriptor kept(::fcntl(opened.Get(), F_DUPFD, HelperProcess::kSocketDescriptor + 1));
  ASSERT_TRUE(kept.Valid());
  struct sigaction ignoring {};
  ignoring.sa_handler = SIG_IGN;
  struct sigaction before {};
  ASSERT_EQ(::sigaction(SIGHUP, &ignoring, &before), 0);
  sigset_t blocked;
  sigset_t mask;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGUSR1);
  ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, &blocked, &mask), 0);
  auto helper = HelperProcess::Start("/bin/sleep", {"600"});
  ::pthread_sigmask(SIG_SETMASK, &mask, nullptr);
  ::sigaction(SIGHUP, &before, nullptr);
  ASSERT_NE(helper, nullptr);
  const int id = helper->Id();

  std::error_code error;
  auto held = testsupport::DescriptorsOf(id, error);
  ASSERT_FALSE(error) << error.message();
  EXPECT_EQ(held.count(kept.Get()), 0u);
  EXPECT_EQ(held.size(), 4u);
  EXPECT_EQ(held[0], "/dev/null");
  EXPECT_EQ(held[1], "/dev/null");
  EXPECT_EQ(held.count(2), 1u);
  EXPECT_EQ(held[HelperProcess::kSocketDescriptor].rfind("socket:", 0), 0u);
  EXPECT_EQ(testsupport::StatusLine(id, "SigBlk:"), "0000000000000000");
  EXPECT_EQ(testsupport::StatusLine(id, "SigIgn:"), "0000000000000000");
  // The process group and the session are its own.
  const auto stat = testsupport::StatOf(id);
  ASSERT_TRUE(stat.has_value());
  EXPECT_EQ(stat->parent, ::getpid());
  EXPECT_EQ(stat->group, id);
  EXPECT_EQ(stat->session, id);
}

struct ChildSignalCase {
  const char* name;
  // What the program set SIGCHLD to before it started a child.
  struct sigaction action;
};

void countChild(int) {}

// A program that ignores SIGCHLD (as it may have inherited through exec), or whose handler
// asks the system not to wait, would have its children reaped by the system and their ids
// freed while it still limits, ends and waits for them by those ids: an ended child waits to
// be reaped by the program. A handler of the program's stays.
TEST(HelperProcessTest, AnEndedChildWaitsToBeReapedWhateverTheProgramDidWithSIGCHLD) {
  struct sigaction ignoring {};
  ignoring.sa_handler = SIG_IGN;
  struct sigaction handling {};
  handling.sa_handler = countChild;
  handling.sa_flags = SA_NOCLDWAIT | SA_RESTART;
  for (const ChildSignalCase& c : {ChildSignalCase{"ignored", ignoring}, ChildSignalCase{"not waited for", handling}}) {
    SCOPED_TRACE(c.name);
    struct sigaction before {};
    ASSERT_EQ(::sigaction(SIGCHLD, &c.action, &before), 0);
    auto helper = HelperProcess::Start("/bin/sh", {"-c", "exit 7"});
    // Left for the program: seen ended, still to be reaped (by the helper's end below).
    siginfo_t ended{};
    int waited = -1;
    if (helper) {
      while ((waited = ::waitid(P_PID, static_cast<id_t>(helper->Id()), &ended, WEXITED | WNOWAIT)) != 0 &&
             errno == EINTR) {
      }
    }
    const int error = errno;
    struct sigaction after {};
    ::sigaction(SIGCHLD, &before, &after);
    ASSERT_NE(helper, nullptr);
    ASSERT_EQ(waited, 0) << std::strerror(error);
    EXPECT_EQ(ended.si_code, CLD_EXITED);
    EXPECT_EQ(ended.si_status, 7);
    EXPECT_EQ(after.sa_handler, c.action.sa_handler == SIG_IGN ? SIG_DFL : c.action.sa_handler);
  }
}

// The limit is set from outside the child, as the program sets its helpers': the child
// meets it however it was written.
TEST(ProcessLimitsTest, AnAllocationBeyondTheDataLimitSetOnAnotherProcessFailsThereOnly) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers' own mappings count against the limit";
#endif
  rlimit own{};
  ASSERT_EQ(::getrlimit(RLIMIT_DATA, &own), 0);
  int atRest[2];
  int limited[2];
  ASSERT_EQ(::pipe(atRest), 0);
  ASSERT_EQ(::pipe(limited), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    char go = 0;
    if (::write(atRest[1], "r", 1) != 1 || ::read(limited[0], &go, 1) != 1 || go != 'l') ::_exit(2);
    gKept[0] = std::malloc(4 << 20);
    gKept[1] = std::malloc(size_t{64} << 20);
    ::_exit(gKept[0] != nullptr && gKept[1] == nullptr ? 0 : 1);
  }
  char rested = 0;
  ASSERT_EQ(::read(atRest[0], &rested, 1), 1);
  const int64_t rest = fw::ProcessLimits::DataBytes(child);
  EXPECT_GT(rest, 0);
  const bool set = rest > 0 && fw::ProcessLimits::LimitData(child, rest + (16 << 20), rest + (32 << 20));
  EXPECT_TRUE(set);
  ASSERT_EQ(::write(limited[1], set ? "l" : "x", 1), 1);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  for (int end : {atRest[0], atRest[1], limited[0], limited[1]}) ::close(end);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // The calling process's own limit stays as it was.
  rlimit after{};
  ASSERT_EQ(::getrlimit(RLIMIT_DATA, &after), 0);
  EXPECT_EQ(after.rlim_cur, own.rlim_cur);
  EXPECT_EQ(after.rlim_max, own.rlim_max);
}

}  // namespace
