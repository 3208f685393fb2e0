#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/sockios.h>
#include <poll.h>
#include <pthread.h>
#include <seccomp.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <ostream>
#include <string>
#include <thread>

#include "framework/core/HelperProcess.h"
#include "framework/core/MessageSocket.h"
#include "framework/core/ProcessLimits.h"
#include "support/Eventually.h"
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
  // A send not taken in whole would wait for the reader for ever: gone, the send fails.
  theirs = MessageSocket(UniqueDescriptor());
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

// What the peer sent before a look at it failed is its message: one already there whole is
// received, whether the peer has gone (as a helper that answered and ended) or is still there
// (as one past a bound of the watch's). A message cut short answers nothing, and nothing more
// is waited for once the look has failed.
struct FailedLookCase {
  const char* name;
  // How much of the message the peer sent before the look.
  size_t sentBytes;
  bool peerGone;
  bool received;
};

constexpr size_t kFramedBytes = 8 + 5;
// A message of kind 5 with the payload "whole", as the socket frames it.
constexpr char kFramed[kFramedBytes] = {5, 0, 0, 0, 5, 0, 0, 0, 'w', 'h', 'o', 'l', 'e'};

// A pair whose peer sent the first `sentBytes` of kFramed and, where `peerGone`, closed its end.
std::optional<MessageSocket::Pair> pairThatSent(size_t sentBytes, bool peerGone) {
  auto pair = MessageSocket::NewPair();
  if (!pair) return pair;
  if (sentBytes > 0 && ::write(pair->Theirs.Get(), kFramed, sentBytes) != static_cast<ssize_t>(sentBytes))
    return std::nullopt;
  if (peerGone) pair->Theirs.Reset();
  return pair;
}

TEST(MessageSocketTest, WhatArrivedBeforeAFailedLookIsReadAndNothingMoreIsAwaited) {
  for (const FailedLookCase& c : {FailedLookCase{"whole, the peer gone", kFramedBytes, true, true},
                                  FailedLookCase{"whole, the peer still there", kFramedBytes, false, true},
                                  FailedLookCase{"cut short, the peer gone", 10, true, false},
                                  FailedLookCase{"cut short, the peer still there", 10, false, false},
                                  FailedLookCase{"only its frame, the peer still there", 8, false, false}}) {
    SCOPED_TRACE(c.name);
    auto pair = pairThatSent(c.sentBytes, c.peerGone);
    ASSERT_TRUE(pair.has_value());
    int looks = 0;
    // Looked at once, before any byte is read.
    const MessageSocket::Watch failing{0ms, [&] {
      ++looks;
      return false;
    }};
    auto receiving = std::async(std::launch::async, [&] { return pair->Ours.Receive(100, failing); });
    const bool ended = receiving.wait_for(10s) == std::future_status::ready;
    // A wait that goes on ends with the peer, so that the test fails instead of hanging.
    if (!ended) pair->Theirs.Reset();
    const auto message = receiving.get();
    ASSERT_TRUE(ended) << "the wait went on after the look failed";
    EXPECT_EQ(looks, 1);
    ASSERT_EQ(message.has_value(), c.received);
    if (c.received) {
      EXPECT_EQ(message->Kind, 5u);
      EXPECT_EQ(message->Payload, "whole");
    }
  }
}

// A wait that answers nothing says whether it ended within a message or before its first
// byte: a peer gone or given up on before it sent any has not answered at all.
TEST(MessageSocketTest, AWaitThatAnswersNothingSaysWhetherAByteOfTheMessageCame) {
  struct Case {
    const char* name;
    size_t sentBytes;
    bool peerGone;
    bool readAny;
  };
  for (const Case& c : {Case{"nothing, the peer gone", 0, true, false},
                        Case{"nothing, the peer still there", 0, false, false},
                        Case{"part of its frame, the peer gone", 3, true, true},
                        Case{"cut short, the peer still there", 10, false, true}}) {
    SCOPED_TRACE(c.name);
    auto pair = pairThatSent(c.sentBytes, c.peerGone);
    ASSERT_TRUE(pair.has_value());
    // Given up at the second look, a peer still there sending nothing more.
    int looks = 0;
    const MessageSocket::Watch watch{1ms, [&] { return ++looks < 2; }};
    EXPECT_FALSE(pair->Ours.Receive(100, watch).has_value());
    EXPECT_EQ(pair->Ours.LastReceiveReadAny(), c.readAny);
  }
  // A message received whole was read, and a later wait that finds nothing says so.
  auto pair = pairThatSent(kFramedBytes, false);
  ASSERT_TRUE(pair.has_value());
  EXPECT_TRUE(pair->Ours.Receive(100, 1s).has_value());
  EXPECT_TRUE(pair->Ours.LastReceiveReadAny());
  pair->Theirs.Reset();
  EXPECT_FALSE(pair->Ours.Receive(100, 1s).has_value());
  EXPECT_FALSE(pair->Ours.LastReceiveReadAny());
}

// What comes while a message is read after a failed look is read too, as long as each byte
// is there to be read without a wait: the rest of the message, sent by the peer from within
// the look that fails, completes it.
TEST(MessageSocketTest, BytesThatComeWhileTheMessageIsReadAfterAFailedLookAreReadToo) {
  auto pair = pairThatSent(10, false);
  ASSERT_TRUE(pair.has_value());
  int looks = 0;
  const MessageSocket::Watch failing{1ms, [&] {
    ++looks;
    // After the look has seen the socket, the last bytes come before the read.
    EXPECT_EQ(::write(pair->Theirs.Get(), kFramed + 10, kFramedBytes - 10), static_cast<ssize_t>(kFramedBytes - 10));
    return false;
  }};
  const auto message = pair->Ours.Receive(100, failing);
  EXPECT_EQ(looks, 1);
  ASSERT_TRUE(message.has_value());
  EXPECT_EQ(message->Payload, "whole");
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

  ASSERT_TRUE(testsupport::Eventually([&] { return testsupport::Asleep(id); })) << "the child never came to its sleep";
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

// A child of the test's reaped: its exit code, or -1 where it had to be killed at the end
// of `patience` or was killed by a signal.
int reap(pid_t child, std::chrono::milliseconds patience = 10s) {
  int status = 0;
  if (!testsupport::Eventually([&] { return ::waitpid(child, &status, WNOHANG) == child; }, patience)) {
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// What a system-call list of an older kernel or container answers for what it lacks.
struct MissingCallsCase {
  const char* name;
  int closeRangeAnswer;
  // /proc/self/fd cannot be opened either, as where /proc is not mounted.
  bool noProc;
  // The program's limit on descriptors raised as far as it goes, to 2^30 where the system
  // lets it, as some container runtimes set it.
  bool raisedLimit = false;
  // select is refused as well, by a list that predates it or leaves it out.
  bool selectRefused = false;
  // The most numbers the start closes one by one, where the test sets it lower.
  long mostClosedOneByOne = HelperProcess::kMostClosedOneByOne;
};

// The most a container runtime sets the limit on descriptors to.
constexpr rlim_t kRaisedDescriptorLimit = rlim_t{1} << 30;
// No start needs to close a number far past the program's highest descriptor (below 1024
// here): one that walks every number up to the limit on descriptors instead makes a billion
// closes at a limit of 2^30. The system-call list ends a process that closes one this high.
constexpr unsigned kNeverClosed = 1 << 14;
// A start without /proc learns how far its table of descriptors reaches by looking at 64 and
// at each power of two above it.
constexpr int kFirstLookedAt = 64;
// Lower ceilings for the start's looks than the real one: below the end of the program's
// table here (1024, for its descriptor at 1023), and above it but below kNeverClosed.
constexpr long kBelowTheTable = 512;
constexpr long kAboveTheTable = 8192;

// A system-call list, loaded on the calling process, that answers close_range as `c` says.
bool loadMissingCalls(const MissingCallsCase& c) {
  scmp_filter_ctx filter = seccomp_init(SCMP_ACT_ALLOW);
  if (filter == nullptr) return false;
  bool loaded = seccomp_rule_add(filter, SCMP_ACT_ERRNO(c.closeRangeAnswer), SCMP_SYS(close_range), 0) == 0 &&
                seccomp_rule_add(filter, SCMP_ACT_KILL_PROCESS, SCMP_SYS(close), 1,
                                 SCMP_A0(SCMP_CMP_GE, kNeverClosed)) == 0;
  if (c.noProc)
    loaded = loaded && seccomp_rule_add(filter, SCMP_ACT_ERRNO(ENOENT), SCMP_SYS(openat), 1,
                                        SCMP_A2(SCMP_CMP_MASKED_EQ, O_DIRECTORY, O_DIRECTORY)) == 0;
  if (c.selectRefused)
    loaded = loaded && seccomp_rule_add(filter, SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(pselect6), 0) == 0;
  loaded = loaded && seccomp_load(filter) == 0;
  seccomp_release(filter);
  return loaded;
}

// The limit on descriptors raised as far as the system lets this process: to 2^30, else to
// what the system allows any process, else to the hard limit. The limit now.
rlim_t raiseDescriptorLimit() {
  rlim_t mostOfAny = 0;
  std::ifstream("/proc/sys/fs/nr_open") >> mostOfAny;
  rlimit limit{};
  ::getrlimit(RLIMIT_NOFILE, &limit);
  for (const rlim_t wanted : {kRaisedDescriptorLimit, mostOfAny, limit.rlim_max}) {
    const rlimit raised{wanted, wanted};
    if (wanted > 0 && ::setrlimit(RLIMIT_NOFILE, &raised) == 0) break;
  }
  ::getrlimit(RLIMIT_NOFILE, &limit);
  return limit.rlim_cur;
}

// What the program of a MissingCallsCase tells the test once it has started its child.
struct ProgramTold {
  int id = 0;
  int64_t startMicroseconds = 0;
  int64_t descriptorLimit = 0;
};

// What the test saw of a start where calls were missing.
struct MissingCallsStart {
  ProgramTold told;
  bool wasTold = false;
  bool asleep = false;
  int programEnd = 0;
  std::map<int, std::string> held;
  std::filesystem::path executable;
  std::error_code error;
};

// The program is a child of the test's, forked to load the list of `c` (which it cannot take
// back). It holds enough descriptors that /proc names them in several reads, one far above
// the rest, and one not marked close-on-exec at the child's socket + 1, the lowest number the
// child must close (a pipe end there would be closed by the exec anyway), held by no child
// it starts. At the first number a start without /proc looks at, it holds a pipe with
// nothing to read: select takes that for a number past the table, unless the child closed
// it before it looked (/dev/null there would always be ready). Then it starts a child with
// the program's own Start, and the test reads the child's descriptors once it sleeps.
void startWhereCallsAreMissing(const MissingCallsCase& c, MissingCallsStart& seen) {
  constexpr int kOpened = 100;
  constexpr int kAboveTheChildsOwn = HelperProcess::kSocketDescriptor + 2;
  rlimit descriptors{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &descriptors), 0);
  const int farAbove = static_cast<int>(std::min<rlim_t>(descriptors.rlim_cur, 1024)) - 1;
  ASSERT_GT(farAbove, kOpened + kAboveTheChildsOwn + 4);
  int started[2];
  int done[2];
  ASSERT_EQ(::pipe2(started, O_CLOEXEC), 0);
  ASSERT_EQ(::pipe2(done, O_CLOEXEC), 0);
  const pid_t program = ::fork();
  ASSERT_GE(program, 0);
  if (program == 0) {
    // Its own pipe ends away from the number taken below.
    const int tell = ::fcntl(started[1], F_DUPFD_CLOEXEC, kAboveTheChildsOwn);
    const int hear = ::fcntl(done[0], F_DUPFD_CLOEXEC, kAboveTheChildsOwn);
    for (const int end : {started[0], started[1], done[0], done[1]}) ::close(end);
    const int null = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    bool opened = tell >= 0 && hear >= 0 && null >= 0;
    for (int i = 0; i < kOpened; ++i) opened = opened && ::open("/dev/null", O_RDONLY) > 0;
    int idle[2];
    // dup2 leaves the copies unmarked.
    opened = opened && ::dup2(null, farAbove) == farAbove &&
             ::dup2(null, HelperProcess::kSocketDescriptor + 1) == HelperProcess::kSocketDescriptor + 1 &&
             ::pipe(idle) == 0 && ::dup2(idle[0], kFirstLookedAt) == kFirstLookedAt;
    ProgramTold told;
    told.descriptorLimit = static_cast<int64_t>(c.raisedLimit ? raiseDescriptorLimit() : descriptors.rlim_cur);
    if (!opened || !loadMissingCalls(c)) ::_exit(2);
    const auto before = std::chrono::steady_clock::now();
    auto child = HelperProcess::Start("/bin/sleep", {"600"}, c.mostClosedOneByOne);
    told.startMicroseconds =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - before).count();
    told.id = child ? child->Id() : -1;
    char end = 0;
    if (::write(tell, &told, sizeof told) != sizeof told || ::read(hear, &end, 1) < 0) ::_exit(3);
    child.reset();
    ::_exit(0);
  }
  ::close(started[1]);
  ::close(done[0]);
  pollfd waiting{started[0], POLLIN, 0};
  seen.wasTold =
      ::poll(&waiting, 1, 10'000) == 1 && ::read(started[0], &seen.told, sizeof seen.told) == sizeof seen.told;
  const int id = seen.told.id;
  // Read once it sleeps: before, its loader may hold a library open. A child that ended
  // before its exec is not waited for.
  seen.asleep = seen.wasTold && id > 0 && testsupport::Eventually([&] {
                  const auto stat = testsupport::StatOf(id);
                  return testsupport::Asleep(id) || !stat || stat->state == 'Z';
                }) && testsupport::Asleep(id);
  if (seen.asleep) {
    seen.held = testsupport::DescriptorsOf(id, seen.error);
    seen.executable = testsupport::ExecutableOf(id, seen.error);
  }
  ::close(started[0]);
  ::close(done[1]);
  seen.programEnd = reap(program);
}

// What a child that holds only its own descriptors holds.
void expectOnlyItsOwn(const MissingCallsStart& seen) {
  ASSERT_TRUE(seen.wasTold) << "the program ended with " << seen.programEnd;
  ASSERT_GT(seen.told.id, 0) << "no child was started";
  EXPECT_TRUE(seen.asleep) << "the child never came to its sleep";
  EXPECT_EQ(seen.programEnd, 0);
  EXPECT_EQ(seen.executable.filename(), "sleep") << seen.error.message();
  EXPECT_EQ(seen.held.size(), 4u);
  EXPECT_EQ(seen.held.count(HelperProcess::kSocketDescriptor + 1), 0u);
  const auto socket = seen.held.find(HelperProcess::kSocketDescriptor);
  EXPECT_TRUE(socket != seen.held.end() && socket->second.rfind("socket:", 0) == 0);
}

// Where close_range is missing or refused, a child is started all the same and still gets
// none of the program's descriptors.
TEST(HelperProcessTest, AChildIsStartedWithOnlyItsOwnDescriptorsWhereCloseRangeIsMissing) {
  for (const MissingCallsCase& c : {MissingCallsCase{"missing", ENOSYS, false},
                                    MissingCallsCase{"refused", EPERM, false},
                                    MissingCallsCase{"missing, without /proc", ENOSYS, true}}) {
    SCOPED_TRACE(c.name);
    MissingCallsStart seen;
    ASSERT_NO_FATAL_FAILURE(startWhereCallsAreMissing(c, seen));
    ASSERT_NO_FATAL_FAILURE(expectOnlyItsOwn(seen));
  }
}

void PrintTo(const MissingCallsCase& c, std::ostream* out) { *out << c.name; }

class StartWithoutItsTableTest : public testing::TestWithParam<MissingCallsCase> {};

// Without close_range and /proc, a child that cannot learn how far its table of descriptors
// reaches, or whose table reaches past the most numbers it looks at, cannot be sure it holds
// none of the program's: no child is started.
TEST_P(StartWithoutItsTableTest, NoChildIsStarted) {
  MissingCallsStart seen;
  ASSERT_NO_FATAL_FAILURE(startWhereCallsAreMissing(GetParam(), seen));
  ASSERT_TRUE(seen.wasTold) << "the program ended with " << seen.programEnd;
  EXPECT_EQ(seen.told.id, -1) << "a child was started";
  EXPECT_EQ(seen.programEnd, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, StartWithoutItsTableTest,
    testing::Values(MissingCallsCase{.name = "SelectRefused", .closeRangeAnswer = ENOSYS, .noProc = true,
                                     .selectRefused = true, .mostClosedOneByOne = kAboveTheTable},
                    MissingCallsCase{.name = "TablePastTheMostClosedOneByOne", .closeRangeAnswer = ENOSYS,
                                     .noProc = true, .mostClosedOneByOne = kBelowTheTable}),
    [](const auto& info) { return std::string(info.param.name); });

// Without close_range and /proc, a program whose limit on descriptors is far above the
// descriptors it holds starts a child in the time its own descriptors take, not the limit's,
// and the child still holds none of them.
TEST(HelperProcessTest, AChildIsStartedInTheTimeOfTheProgramsDescriptorsNotItsLimitWithoutProc) {
  MissingCallsStart seen;
  ASSERT_NO_FATAL_FAILURE(startWhereCallsAreMissing({"missing, without /proc", ENOSYS, true, true}, seen));
  if (seen.wasTold && seen.told.descriptorLimit <= kNeverClosed)
    GTEST_SKIP() << "the limit on descriptors cannot be raised past " << kNeverClosed << " here";
  ASSERT_NO_FATAL_FAILURE(expectOnlyItsOwn(seen));
  if (seen.asleep)
    std::printf("[ figures  ] limit on descriptors %lld, no /proc: the start took %.1f ms, the child holds %zu "
                "descriptors\n",
                static_cast<long long>(seen.told.descriptorLimit),
                static_cast<double>(seen.told.startMicroseconds) / 1000.0, seen.held.size());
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
    int error = 0;
    if (helper) {
      testsupport::Eventually([&] {
        waited = ::waitid(P_PID, static_cast<id_t>(helper->Id()), &ended, WEXITED | WNOWAIT | WNOHANG);
        error = errno;
        return waited == 0 ? ended.si_pid != 0 : error != EINTR;
      });
    }
    struct sigaction after {};
    ::sigaction(SIGCHLD, &before, &after);
    ASSERT_NE(helper, nullptr);
    ASSERT_EQ(waited, 0) << std::strerror(error);
    ASSERT_NE(ended.si_pid, 0) << "the child has not ended";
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
  // The child's ends only, so that a child gone early is read as gone.
  ::close(atRest[1]);
  ::close(limited[0]);
  char rested = 0;
  const bool atRestSaid = ::read(atRest[0], &rested, 1) == 1;
  if (!atRestSaid) {
    ::close(atRest[0]);
    ::close(limited[1]);
  }
  ASSERT_TRUE(atRestSaid) << "the child ended with " << reap(child);
  const int64_t rest = fw::ProcessLimits::DataBytes(child);
  EXPECT_GT(rest, 0);
  const bool set = rest > 0 && fw::ProcessLimits::LimitData(child, rest + (16 << 20), rest + (32 << 20));
  EXPECT_TRUE(set);
  EXPECT_EQ(::write(limited[1], set ? "l" : "x", 1), 1);
  for (int end : {atRest[0], limited[1]}) ::close(end);
  EXPECT_EQ(reap(child), 0);
  // The calling process's own limit stays as it was.
  rlimit after{};
  ASSERT_EQ(::getrlimit(RLIMIT_DATA, &after), 0);
  EXPECT_EQ(after.rlim_cur, own.rlim_cur);
  EXPECT_EQ(after.rlim_max, own.rlim_max);
}

}  // namespace
