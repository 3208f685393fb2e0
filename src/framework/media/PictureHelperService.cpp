#include "framework/media/PictureHelperService.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QSemaphore>
#include <QThreadPool>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <optional>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "framework/core/HelperProcess.h"
#include "framework/core/MappedFile.h"
#include "framework/core/MessageSocket.h"
#include "framework/core/ProcessLimits.h"
#include "framework/core/WorkerPool.h"
#include "framework/media/DecoderSystemCalls.h"
#include "framework/media/Picture.h"
#include "framework/media/PictureFit.h"
#include "framework/media/PictureHelperMessages.h"

namespace fw {

namespace {

// What a helper may hold in use beyond its size at rest once a file is answered; more was
// left behind by a decoder.
constexpr int64_t kLeftBehindBytes = int64_t{4} << 20;
// Blocks from this size on (a large picture, a large decode's buffers) are mapped apart and
// given back to the system when freed, so that a large decode leaves no heap behind that
// its limit would count; smaller ones, a photo's decode at its fit, stay in the heap for
// the next file, up to kKeptHeapBytes free at its end, so that every file does not pay for
// fresh pages again. What is kept lies well within kFixedStateBytes.
constexpr int kLargestHeapBlock = 4 << 20;
constexpr int kKeptHeapBytes = 8 << 20;

// Qt's pool threads only average rows of a picture.
constexpr uint32_t kPoolThreadStackBytes = 512 << 10;
// Large enough that Qt's scaling hands a piece to every thread of its pool.
constexpr int kPoolWarmingSide = 1024;
constexpr int kPoolThreadsPatienceMilliseconds = 10'000;

// What the heap's blocks in use take, mapped ones among them: what a decoder left behind
// shows here, whatever the heap keeps free for the next file.
int64_t heapInUse() {
#if defined(__GLIBC__)
  const struct mallinfo2 heap = mallinfo2();
  return static_cast<int64_t>(heap.uordblks + heap.hblkhd);
#else
  return 0;
#endif
}

// Below the program's window in priority, as the picture threads that wait for it, and no
// lower: measured from the program's main thread (the window's), not from the thread that
// started the helper, which is mostly a picture thread below the window already. Counted
// from that one, a helper would run at the nicest value and get next to no processor on a
// machine busy with anything else. Set before the helper starts a thread, as every thread
// keeps a nice value of its own.
void runBelowTheProgram() {
  constexpr int kNicest = 19;
  errno = 0;
  const int program = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::getppid()));
  if (program == -1 && errno != 0) return;
  const int wanted = std::min(program + WorkerPool::kNicerBy, kNicest);
  // Only ever nicer: going back up needs a privilege the helper should not use.
  if (wanted > ::getpriority(PRIO_PROCESS, 0)) ::setpriority(PRIO_PROCESS, 0, wanted);
}

// The program's process id as the helper's one argument gives it; 0 for anything else.
int parentNamed(const char* word) {
  char* end = nullptr;
  errno = 0;
  const long id = std::strtol(word, &end, 10);
  return errno == 0 && end != word && *end == '\0' && id > 0 && id <= INT32_MAX ? static_cast<int>(id) : 0;
}

// From the first file on, the decoders run held: they say nothing on the program's error
// output (libtiff writes a line of its own for every unknown tag of a file, and a folder of
// such files would fill the program's log with megabytes), and they may make only the
// system calls DecoderSystemCalls lets through. What went wrong before (a library or a
// plug-in missing) still reached the program's error output. The sanitizers' builds keep
// the output, where the sanitizers write their reports, and run without the list, as the
// sanitizers themselves open files and start processes (the symbolizer) at any time.
bool holdTheDecoders() {
  if (PictureHelperService::kUnderSanitizer) return true;
  UniqueDescriptor errorOutput(::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0));
  UniqueDescriptor nothing(::open("/dev/null", O_WRONLY | O_CLOEXEC));
  if (!nothing.Valid() || ::dup2(nothing.Get(), STDERR_FILENO) < 0) return false;
  if (DecoderSystemCalls::AllowOnly()) return true;
  if (errorOutput.Valid()) {
    constexpr std::string_view kRefused = "bildseite-picture-helper: the system refused the list of system calls\n";
    (void)!::write(errorOutput.Get(), kRefused.data(), kRefused.size());
  }
  return false;
}

// Every thread the pool may run, started now and each held until all are there: a scaling
// starts only as many as its pieces happen to find busy, and one started later would be
// refused by DecoderSystemCalls' list. A thread that does not come in time is not waited
// for; the pool counts it as its own all the same, so that it never asks for another.
void startEveryPoolThread(QThreadPool& pool) {
  struct Meeting {
    QSemaphore arrived;
    QSemaphore leave;
  };
  const int threads = pool.maxThreadCount();
  auto meeting = std::make_shared<Meeting>();
  for (int i = 0; i < threads; ++i)
    pool.start([meeting] {
      meeting->arrived.release();
      meeting->leave.acquire();
    });
  meeting->arrived.tryAcquire(threads, kPoolThreadsPatienceMilliseconds);
  meeting->leave.release(threads);
}

class Helper {
public:
  explicit Helper(MessageSocket& socket) : mSocket(socket), mRestInUse(heapInUse()) {}

  // One file: false once the program is gone.
  bool ServeOne() {
    // Before the first file the program reads the helper's size at rest, which it counts
    // the helper's memory limits from.
    if (!mToldReady) {
      mToldReady = true;
      if (!PictureHelperMessages::SendReady(mSocket)) return false;
    }
    auto message = mSocket.Receive(PictureHelperMessages::kLargestRequest);
    if (!message) return false;
    std::shared_ptr<Picture> picture;
    bool talking = true;
    if (const auto open = PictureHelperMessages::ReadOpen(*message)) {
      try {
        picture = serve(*open, message->Descriptor, talking);
      } catch (const std::bad_alloc&) {
        picture.reset();
      }
    }
    message->Descriptor.Reset();
    if (!talking) return false;
    std::optional<PictureHelperMessages::Pixels> pixels;
    if (picture) pixels = PictureHelperMessages::PixelsOf(*picture);
    picture.reset();
    // A reader that keeps what it made before an allocation failed (Qt's PNG reader its
    // texts) would narrow the room of every later file: a helper that holds more in use
    // than at rest answers its last file and ends, and the program starts another.
    const bool staying =
        PictureHelperService::kUnderSanitizer || heapInUse() <= mRestInUse + kLeftBehindBytes;
    const bool sent = pixels ? PictureHelperMessages::SendPicture(mSocket, staying, *pixels)
                             : PictureHelperMessages::SendNoPicture(mSocket, staying);
    return sent && staying;
  }

private:
  std::shared_ptr<Picture> serve(const PictureHelperMessages::Open& open, const UniqueDescriptor& file,
                                 bool& talking) {
    const auto mapped = MappedFile::Map(file.Get(), open.Length);
    if (!mapped) return nullptr;
    const auto grant = [&](int64_t memory) {
      if (!PictureHelperMessages::SendAsk(mSocket, static_cast<uint64_t>(memory))) {
        talking = false;
        return false;
      }
      auto answer = mSocket.Receive(PictureHelperMessages::kLargestRequest);
      if (!answer) {
        talking = false;
        return false;
      }
      // The program has set the limit to the grant before it answered.
      const auto granted = PictureHelperMessages::ReadGrant(*answer);
      return granted && *granted >= memory;
    };
    return PictureHelperService::DecodeToFit(mapped->Bytes(), open.Side, grant);
  }

  MessageSocket& mSocket;
  const int64_t mRestInUse;
  bool mToldReady = false;
};

}  // namespace

std::shared_ptr<Picture> PictureHelperService::DecodeToFit(std::string_view bytes, int32_t side,
                                                           const PictureDecoder::MemoryGrant& grant) {
  if (side <= 0) return nullptr;
  auto picture = PictureDecoder::Decode(bytes, PictureDecoder::FitBox{side, side}, grant);
  return PictureFit::Shrinking(picture, side, side);
}

void PictureHelperService::LoadDecoders() {
  QImage small(2, 2, QImage::Format_RGB32);
  small.fill(Qt::gray);
  for (const char* format : {"jpeg", "png", "bmp", "tiff", "webp", "ppm"}) {
    QByteArray encoded;
    QBuffer out(&encoded);
    out.open(QIODevice::WriteOnly);
    QImageWriter(&out, format).write(small);
    out.close();
    out.open(QIODevice::ReadOnly);
    QImageReader(&out, format).read();
  }
  // Qt's smooth scaling (of a JPEG read at its fit) and its conversions of a large picture
  // hand pieces to its thread pool and wait for them for ever where no thread can start, as
  // under the memory limit and under DecoderSystemCalls' list, which refuses every new
  // thread: the pool's threads are started now, with small stacks, and kept for the
  // helper's life. A pool that has all its threads and none expired hands further pieces
  // to them in turn and never starts another.
  QThreadPool& pool = *QThreadPool::globalInstance();
  pool.setMaxThreadCount(std::min(pool.maxThreadCount(), kMostPoolThreads));
  pool.setStackSize(kPoolThreadStackBytes);
  pool.setExpiryTimeout(-1);
  startEveryPoolThread(pool);
  QImage large(kPoolWarmingSide, kPoolWarmingSide, QImage::Format_RGB32);
  large.fill(Qt::gray);
  (void)large.scaled(kPoolWarmingSide / 2, kPoolWarmingSide / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  // Qt writes no GIF: a 1 x 1 one by hand.
  QByteArray gif("GIF89a\x01\x00\x01\x00\x00\x00\x00\x2C\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00\x3B",
                 29);
  QBuffer in(&gif);
  in.open(QIODevice::ReadOnly);
  QImageReader(&in, "gif").read();
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

int PictureHelperService::Serve(MessageSocket& socket) {
  // A file past its processor time ends the helper, whatever a library set up, and a
  // helper ended so, or by a decoder's crash, leaves no core file of a hostile file behind.
  ::signal(SIGXCPU, SIG_DFL);
  ProcessLimits::NoCoreFiles();
  Helper helper(socket);
  if (!holdTheDecoders()) return kCannotHoldDecoders;
  while (helper.ServeOne()) {
  }
  return 0;
}

int PictureHelperService::Main(int argc, char** argv) {
  // Before any code of the helper's own runs: it ends with the thread of the program that
  // started it, however the program ends (a crash, kill -9) and whatever the helper is doing
  // then, stopped included (the program ties it so before the helper's exec; the helper asks
  // once more and finds the program it names still there); it gains no privilege (the
  // system shows NoNewPrivs once the end is tied as well) and lets no other process of the
  // user's into its memory.
  if (argc != 2 || !ProcessLimits::EndWithParent(parentNamed(argv[1])) || !ProcessLimits::NoNewPrivileges()) {
    std::fputs("bildseite-picture-helper: serves only the program that starts it\n", stderr);
    return kNotStartedByTheProgram;
  }
  ProcessLimits::NotDumpable();
  // Before the helper's first thread, which takes its personality from the one that starts it.
  if (!DecoderSystemCalls::NoExecutableReads()) return kCannotHoldDecoders;
  runBelowTheProgram();
  // A broken file makes the decoders complain; nobody reads the helper's output.
  qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
#if defined(__GLIBC__)
  mallopt(M_MMAP_THRESHOLD, kLargestHeapBlock);
  mallopt(M_TRIM_THRESHOLD, kKeptHeapBytes);
  // Qt's pool threads share the one heap: a heap of their own would reserve address space
  // the limit counts.
  mallopt(M_ARENA_MAX, 1);
#endif
  QCoreApplication application(argc, argv);
  // One picture at a time, and no larger than the program's own limits allow.
  QImageReader::setAllocationLimit(static_cast<int>(Picture::kLargestDecodeMemory >> 20));
  LoadDecoders();
  MessageSocket socket{UniqueDescriptor(HelperProcess::kSocketDescriptor)};
  return Serve(socket);
}

}  // namespace fw
