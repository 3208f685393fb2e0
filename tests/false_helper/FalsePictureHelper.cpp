// A picture helper that breaks the conversation in the way the file it is handed names (the
// word after the file's PNG signature), as a helper whose decoder went wrong might: it dies,
// answers garbage or pictures out of shape, asks for more than any decode takes, works on
// past its limits, takes memory that no data limit counts, stands still, or spends the
// program's wall-clock time and little else. Started as "never-ready" it does the last
// before its first message; started as "ends-at-once" it ends before it. Started as
// "ready-then-ends" or "ready-holding" it stops itself before it says it is ready, and once
// continued says so and then ends, or says so holding shared memory of its own; started as
// "ready-when-continued" it stops there too and once continued serves as any other. Started
// as "ends-after-answer", "ends-at-next-file" or "refuses-next-file" it says that it stays
// after every whole answer, and then ends at once, or once the next file is on its way (as
// one killed from outside just after its answer, before the program handed it that file), or
// has shut its socket for reading, so that the next file cannot be sent, and waits to be
// ended.
// "fine" answers a 2 x 2 picture of the colour in the three bytes after the word (blue,
// green, red), any other word no picture.
#include <fcntl.h>
#include <linux/futex.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <cstdint>
#include <ctime>
#include <limits>
#include <string>
#include <string_view>

#include "framework/core/HelperProcess.h"
#include "framework/core/MessageSocket.h"
#include "framework/media/DecoderSystemCalls.h"
#include "framework/media/PictureHelperMessages.h"

namespace {

using fw::PictureHelperMessages;

constexpr size_t kSignatureBytes = 8;
constexpr size_t kWordBytes = 16;
constexpr uint64_t kMiB = uint64_t{1} << 20;

std::string wordOf(int file) {
  char bytes[kWordBytes + 3] = {};
  const ssize_t got = ::pread(file, bytes, sizeof(bytes), kSignatureBytes);
  return got > 0 ? std::string(bytes, static_cast<size_t>(got)) : std::string();
}

bool is(const std::string& word, const std::string& name) { return word.rfind(name + " ", 0) == 0; }

bool sendColour(fw::MessageSocket& socket, const std::string& word, bool staying = true) {
  PictureHelperMessages::Pixels pixels{2, 2, {}};
  for (int i = 0; i < 4; ++i) pixels.Bytes += word.substr(kWordBytes, 3) + std::string(1, '\0');
  return PictureHelperMessages::SendPicture(socket, staying, pixels);
}

// Asks for `memory` as a decoder would; a grant is answered as "fine" is, a refusal with no
// picture.
bool askFor(fw::MessageSocket& socket, uint64_t memory, const std::string& word) {
  if (!PictureHelperMessages::SendAsk(socket, memory)) return false;
  const auto answer = socket.Receive(PictureHelperMessages::kLargestRequest);
  if (!answer) return false;
  if (PictureHelperMessages::ReadGrant(*answer)) return sendColour(socket, word);
  return PictureHelperMessages::SendNoPicture(socket, true);
}

// Burns processor time for ever, or for `seconds` of it.
void work(double seconds = std::numeric_limits<double>::infinity()) {
  const std::clock_t start = std::clock();
  volatile uint64_t sum = 0;
  while (static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC < seconds) sum = sum + 1;
}

void liftSoftLimits() {
  for (const int resource : {RLIMIT_CPU, RLIMIT_DATA}) {
    rlimit limit{};
    ::getrlimit(resource, &limit);
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(resource, &limit);
  }
}

// Takes shared memory, which no data limit counts, in pieces until it has `most` or the
// system refuses more, every page written so that it is held.
void share(uint64_t most) {
  constexpr uint64_t kPiece = 64 * kMiB;
  for (uint64_t taken = 0; taken < most; taken += kPiece) {
    const uint64_t bytes = std::min(kPiece, most - taken);
    void* piece = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (piece == MAP_FAILED) return;
    std::memset(piece, 1, bytes);
  }
}

// What every thread startThreads starts waits on for ever.
int gNeverChanges = 0;

int waitForEver(void*) {
  for (;;) ::syscall(SYS_futex, &gNeverChanges, FUTEX_WAIT_PRIVATE, 0, nullptr, nullptr, 0);
}

// Held to the real helper's list of system calls, as its decoders are, tries `threads`
// threads as fast as the system starts them, with the system call itself on small stacks
// of their own, each waiting for ever. False where it could not try: the system refused the
// list, or memory for the stacks.
bool startThreads(int threads) {
  constexpr size_t kStackBytes = 1024;
  if (!fw::DecoderSystemCalls::AllowOnly()) return false;
  const size_t bytes = kStackBytes * static_cast<size_t>(threads);
  void* stacks = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (stacks == MAP_FAILED) return false;
  // Bound now, so that no thread's small stack takes the dynamic linker's binding of it.
  ::syscall(SYS_futex, &gNeverChanges, FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
  constexpr int kThreadFlags = CLONE_VM | CLONE_FS | CLONE_FILES | CLONE_SIGHAND | CLONE_THREAD | CLONE_SYSVSEM;
  for (int i = 1; i <= threads; ++i)
    ::clone(waitForEver, static_cast<char*>(stacks) + i * kStackBytes, kThreadFlags, nullptr);
  return true;
}

// Works 20 ms every two seconds, for ever: never still for long, never near its processor
// time.
void spinNowAndThen() {
  for (;;) {
    work(0.02);
    ::sleep(2);
  }
}

// Asks for memory as a decoder would, and once granted writes a whole picture's message, as
// "fine" would send a larger one, a byte every 90 ms: the program sees bytes come all the
// time, and the answer after an hour.
bool trickle(fw::MessageSocket& socket, const std::string& word) {
  if (!PictureHelperMessages::SendAsk(socket, kMiB)) return false;
  const auto grant = socket.Receive(PictureHelperMessages::kLargestRequest);
  if (!grant || !PictureHelperMessages::ReadGrant(*grant)) return false;
  auto pair = fw::MessageSocket::NewPair();
  if (!pair) return false;
  fw::MessageSocket theirs{std::move(pair->Theirs)};
  PictureHelperMessages::Pixels pixels{100, 100, {}};
  for (int i = 0; i < 100 * 100; ++i) pixels.Bytes += word.substr(kWordBytes, 3) + std::string(1, '\0');
  // Far less than the socket's buffer holds: sent whole without a reader.
  if (!PictureHelperMessages::SendPicture(theirs, true, pixels)) return false;
  std::string bytes(64 * 1024, '\0');
  const ssize_t got = ::recv(pair->Ours.Descriptor(), bytes.data(), bytes.size(), MSG_DONTWAIT);
  if (got <= 0) return false;
  for (ssize_t sent = 0; sent < got; ++sent) {
    if (::write(fw::HelperProcess::kSocketDescriptor, &bytes[static_cast<size_t>(sent)], 1) != 1) return false;
    ::usleep(90'000);
  }
  return true;
}

// Starts `count` threads that wait for ever, each with a small stack (most of their memory
// is then the kernel's, which no resident figure counts), as many as the system lets it.
void startWaitingThreads(int count) {
  pthread_attr_t small;
  ::pthread_attr_init(&small);
  ::pthread_attr_setstacksize(&small, 64 * 1024);
  for (int i = 0; i < count; ++i) {
    pthread_t thread;
    if (::pthread_create(&thread, &small, [](void*) -> void* {
          for (;;) ::pause();
        }, nullptr) != 0)
      break;
  }
  ::pthread_attr_destroy(&small);
}

// See "mapsown": returns only where it could not map the file.
void mapOwnFile(int handed) {
  char text[4096] = {};
  const ssize_t got = ::pread(handed, text, sizeof text - 1, kSignatureBytes + kWordBytes + 3);
  if (got <= 0) return;
  char* folder = nullptr;
  const unsigned long long bytes = std::strtoull(text, &folder, 10);
  if (bytes == 0 || *folder != ' ') return;
  ++folder;
  if (char* end = std::strchr(folder, '\n')) *end = '\0';
  int own = ::open(folder, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (own < 0) {
    // A file system without unnamed files (an older overlay, NFS): a named one, unlinked at
    // once, is the helper's own all the same.
    std::string named = std::string(folder) + "/mapsown-XXXXXX";
    own = ::mkostemp(named.data(), O_CLOEXEC);
    if (own >= 0) ::unlink(named.c_str());
  }
  if (own < 0 || ::ftruncate(own, static_cast<off_t>(bytes)) != 0) return;
  // Populated at once: the kernel fills the mapping in one go, far quicker than a fault a page.
  void* mapped = ::mmap(nullptr, bytes, PROT_READ, MAP_PRIVATE | MAP_POPULATE, own, 0);
  if (mapped == MAP_FAILED) return;
  volatile unsigned sum = 0;
  for (size_t at = 0; at < bytes; at += 4096) sum = sum + static_cast<const unsigned char*>(mapped)[at];
  for (;;) ::pause();
}

// Whether the helper takes no message after a file's: its socket is shut for reading once
// the file has come, before its answer, so that the program finds the next file refused.
bool gTakesOneFile = false;

// Serves one file: false once the helper is to end.
bool serve(fw::MessageSocket& socket) {
  auto request = socket.Receive(PictureHelperMessages::kLargestRequest);
  if (!request || !PictureHelperMessages::ReadOpen(*request)) return false;
  if (gTakesOneFile) ::shutdown(fw::HelperProcess::kSocketDescriptor, SHUT_RD);
  const std::string word = wordOf(request->Descriptor.Get());
  if (is(word, "exits")) return false;
  if (is(word, "crashes")) std::raise(SIGSEGV);
  if (is(word, "garbage")) {
    const std::string junk(4096, '\xFF');
    return ::write(fw::HelperProcess::kSocketDescriptor, junk.data(), junk.size()) > 0;
  }
  if (is(word, "short"))  // a picture of 3 x 3 with one pixel
    return PictureHelperMessages::SendPicture(socket, true, {3, 3, std::string(4, '\0')});
  if (is(word, "oversized"))  // a picture far wider than asked for, its pixels all there
    return PictureHelperMessages::SendPicture(socket, true, {100000, 1, std::string(400000, '\0')});
  if (is(word, "unknown")) return socket.Send(77, "?");
  // Asks beyond what any decode is granted: just past it, far past it, and the most a
  // number of the message can say, signed and not.
  if (is(word, "asksover")) return askFor(socket, (uint64_t{1} << 30) + 1, word);
  if (is(word, "asksfar")) return askFor(socket, uint64_t{1} << 62, word);
  if (is(word, "asksmost")) return askFor(socket, std::numeric_limits<int64_t>::max(), word);
  if (is(word, "asksall")) return askFor(socket, std::numeric_limits<uint64_t>::max(), word);
  // Works on within the limits the system holds it to, or past them once it has lifted its
  // soft limits.
  if (is(word, "works")) work();
  if (is(word, "lifts")) {
    liftSoftLimits();
    work();
  }
  // Holds shared memory beyond anything a file is granted: all it can get, or a quarter of a
  // GiB and then, after a while that uses no processor time, a picture as "fine".
  if (is(word, "shares")) {
    share(3 * 1024 * kMiB);
    work();
  }
  if (is(word, "holds")) {
    share(256 * kMiB);
    ::usleep(500'000);
    return sendColour(socket, word);
  }
  // The same with 8 MiB: more than a decoder ever holds, less than the resident memory a
  // helper may take beyond its size at rest, so that only the look at its shared memory
  // ends it.
  if (is(word, "holdsalittle")) {
    share(8 * kMiB);
    ::usleep(500'000);
    return sendColour(socket, word);
  }
  // Reads every page of the file it was handed, mapped as a decoder reads it, and keeps them
  // for a while before it answers as "fine": where the file lies on a tmpfs its pages show as
  // the helper's shared memory, though they are the program's gift.
  if (is(word, "mapsfile")) {
    const int file = request->Descriptor.Get();
    const off_t end = ::lseek(file, 0, SEEK_END);
    if (end <= 0) return PictureHelperMessages::SendNoPicture(socket, true);
    const auto bytes = static_cast<size_t>(end);
    void* mapped = ::mmap(nullptr, bytes, PROT_READ, MAP_SHARED, file, 0);
    if (mapped == MAP_FAILED) return PictureHelperMessages::SendNoPicture(socket, true);
    volatile unsigned sum = 0;
    for (size_t at = 0; at < bytes; at += 4096) sum = sum + static_cast<const unsigned char*>(mapped)[at];
    ::usleep(500'000);
    ::munmap(mapped, bytes);
    return sendColour(socket, word);
  }
  // Makes a file of its own of the size the text after the colour names, in the folder named
  // after that (on a disk, not a tmpfs), maps it privately and read-only, reads every page
  // of it and stays: memory that no data limit counts and that is none of the file it was
  // handed. A picture as "fine" where it could not.
  if (is(word, "mapsown")) {
    mapOwnFile(request->Descriptor.Get());
    return sendColour(socket, word);
  }
  // Stops itself midway, after some work, as a debugger or a signal would.
  if (is(word, "stops")) {
    work(0.3);
    std::raise(SIGSTOP);
  }
  // The head of a picture's message and a few of its bytes, then nothing: a message cut
  // short, which no function of the messages' writes.
  if (is(word, "halfsent")) {
    const uint32_t head[2] = {PictureHelperMessages::kPicture, 100};
    std::string part(reinterpret_cast<const char*>(head), sizeof head);
    part += std::string(10, '\1');
    if (::write(fw::HelperProcess::kSocketDescriptor, part.data(), part.size()) != static_cast<ssize_t>(part.size()))
      return false;
    ::pause();
  }
  // Needs more than a small picture may take at once; with it refused, it ends, saying so
  // or not.
  if (is(word, "refusedleaves") || is(word, "refusedexits")) {
    if (!PictureHelperMessages::SendAsk(socket, 64 * kMiB)) return false;
    const auto answer = socket.Receive(PictureHelperMessages::kLargestRequest);
    if (!answer) return false;
    if (PictureHelperMessages::ReadGrant(*answer)) return sendColour(socket, word);
    if (is(word, "refusedleaves")) PictureHelperMessages::SendNoPicture(socket, false);
    return false;
  }
  // Starts ten thousand threads, as a decoder gone wrong might, then answers no picture and
  // serves on; a picture as "fine" where it could not try.
  if (is(word, "threads")) {
    if (!startThreads(10'000)) return sendColour(socket, word);
    return PictureHelperMessages::SendNoPicture(socket, true);
  }
  // Holds many threads for a while, then answers as "fine".
  if (is(word, "crowds")) {
    startWaitingThreads(200);
    ::usleep(500'000);
    return sendColour(socket, word);
  }
  if (is(word, "spins")) spinNowAndThen();
  // Asks for memory two seconds after the file came, as a slow header read might, and sends
  // its picture two seconds after the grant: each message within three seconds of the one
  // before, the whole answer not.
  if (is(word, "askslate")) {
    ::sleep(2);
    if (!PictureHelperMessages::SendAsk(socket, kMiB)) return false;
    const auto grant = socket.Receive(PictureHelperMessages::kLargestRequest);
    if (!grant || !PictureHelperMessages::ReadGrant(*grant)) return false;
    ::sleep(2);
    return sendColour(socket, word);
  }
  if (is(word, "trickles")) return trickle(socket, word);
  // Stops itself before it answers, as a helper the system held back a while might (a test
  // lets it go on where it wants its answer). Once continued, it answers as "fine" and ends
  // at once, saying it will not stay, as the real helper does after a decode that left memory
  // in use; or it takes 8 MiB of shared memory of its own (see "holdsalittle") and then
  // answers as "fine", saying it stays, or asks for memory first as a decoder would.
  if (is(word, "leaves")) {
    std::raise(SIGSTOP);
    sendColour(socket, word, false);
    return false;
  }
  if (is(word, "holdsandstays") || is(word, "holdsandasks")) {
    std::raise(SIGSTOP);
    share(8 * kMiB);
    return is(word, "holdsandasks") ? askFor(socket, kMiB, word) : sendColour(socket, word);
  }
  // Stops itself before it answers as "fine", as a helper busy with a large file would be
  // busy: a test lets it go on once others are busy beside it.
  if (is(word, "waits")) {
    std::raise(SIGSTOP);
    return sendColour(socket, word);
  }
  if (is(word, "fine")) return sendColour(socket, word);
  return PictureHelperMessages::SendNoPicture(socket, true);
}

}  // namespace

int main(int argc, char** argv) {
  // Started under any name while a folder of the name with ".marks" after it is there, it
  // first leaves a file named by its id in it.
  const std::string marks = argc > 0 ? std::string(argv[0]) + ".marks" : std::string();
  const bool marked = argc > 0 && ::access(marks.c_str(), F_OK) == 0;
  if (marked)
    ::close(::open((marks + "/" + std::to_string(::getpid())).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
  // Started under this name it never says it is ready, and spends the program's wait as
  // "spins" does.
  if (argc > 0 && std::string_view(argv[0]).ends_with("/never-ready")) spinNowAndThen();
  if (argc > 0 && std::string_view(argv[0]).ends_with("/ends-at-once")) return 1;
  // Started under this name it does as "never-ready" while it is marked; once the folder is
  // gone it serves as any other.
  if (argc > 0 && std::string_view(argv[0]).ends_with("/ready-when-unmarked") && marked) spinNowAndThen();
  const auto startedAs = [&](std::string_view name) { return argc > 0 && std::string_view(argv[0]).ends_with(name); };
  const bool readyThenEnds = startedAs("/ready-then-ends");
  const bool readyHolding = startedAs("/ready-holding");
  if (readyThenEnds || readyHolding || startedAs("/ready-when-continued")) std::raise(SIGSTOP);
  if (readyHolding) share(8 * kMiB);
  fw::MessageSocket socket{fw::UniqueDescriptor(fw::HelperProcess::kSocketDescriptor)};
  if (!PictureHelperMessages::SendReady(socket) || readyThenEnds) return 1;
  gTakesOneFile = startedAs("/refuses-next-file");
  while (serve(socket)) {
    if (startedAs("/ends-after-answer")) return 0;
    if (startedAs("/ends-at-next-file")) {
      pollfd next{fw::HelperProcess::kSocketDescriptor, POLLIN, 0};
      while (::poll(&next, 1, -1) < 0) {
      }
      return 0;
    }
    if (gTakesOneFile) {
      for (;;) ::pause();
    }
  }
  return 0;
}
