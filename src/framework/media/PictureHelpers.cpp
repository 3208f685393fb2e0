#include "framework/media/PictureHelpers.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>
#include <limits>
#include <mutex>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <thread>
#include <tuple>
#include <utility>

#include "framework/core/HelperProcess.h"
#include "framework/core/MemoryBudget.h"
#include "framework/core/ProcessLimits.h"
#include "framework/core/UniqueDescriptor.h"
#include "framework/core/UsableCores.h"
#include "framework/core/FolderItem.h"
#include "framework/media/Picture.h"
#include "framework/media/PictureHeader.h"
#include "framework/media/PictureHelperMessages.h"
#include "framework/media/PictureHelperService.h"

namespace fw {

namespace {

using Clock = std::chrono::steady_clock;

// How often the program looks at a helper's processor time while it waits for an answer.
constexpr auto kWatchEvery = std::chrono::milliseconds(100);
// The processor time limit ends a helper that works too long. One that has used no
// processor time for a standstill waits on something else (a lock, a thread that never
// starts, a signal that stopped it) and is ended; one that works slowly, on a machine whose
// cores are all busy with other work, is waited for.
std::atomic<int64_t> gProcessorMilliseconds{PictureHelperService::kProcessorSeconds * 1000};
std::atomic<int64_t> gStandstillMilliseconds{PictureHelpers::kStandstillSeconds * 1000};

// The sanitizers map and keep memory of their own for every allocation (shadow, quarantine,
// redzones) that the data limit counts and that they cannot do without: their builds
// decode within a limit wide enough for that, which only keeps a runaway decode from taking
// the machine.
constexpr int64_t kSanitizerRoom = int64_t{2} << 30;
constexpr int64_t kSanitizerShare = 2;

// The data memory a helper of `rest` bytes at rest may take with `decode` bytes granted
// for decoding.
int64_t dataLimit(int64_t rest, int64_t decode) {
  if (PictureHelperService::kUnderSanitizer) return rest + kSanitizerRoom + kSanitizerShare * decode;
  return rest + PictureHelperService::kFixedStateBytes + decode;
}

// The one thread every helper is started from, whichever thread needs it, living as long as
// the program: the system ends a helper when the thread that started it ends (see
// PictureHelperService::Main), and a picture thread, or the window's drag that prepares
// helpers, may end long before the helpers it started should.
class Launcher {
public:
  Launcher() : mThread([this](std::stop_token stop) { run(stop); }) {}

  // The helper started on the launcher's thread, the caller waiting for its start alone;
  // nullptr when it cannot be started or the launcher has stopped.
  std::unique_ptr<HelperProcess> Start(const std::filesystem::path& executable, std::vector<std::string> arguments) {
    Request request{executable, std::move(arguments), nullptr, false};
    std::unique_lock lock(mMutex);
    if (mThread.get_stop_token().stop_requested()) return nullptr;
    mWaiting.push_back(&request);
    mChanged.notify_all();
    mChanged.wait(lock, [&] { return request.done; });
    return std::move(request.helper);
  }

private:
  struct Request {
    std::filesystem::path executable;
    std::vector<std::string> arguments;
    std::unique_ptr<HelperProcess> helper;
    bool done = false;
  };

  void run(std::stop_token stop) {
    std::unique_lock lock(mMutex);
    for (;;) {
      mChanged.wait(lock, stop, [&] { return !mWaiting.empty(); });
      if (mWaiting.empty()) break;
      Request& request = *mWaiting.front();
      mWaiting.pop_front();
      lock.unlock();
      auto helper = HelperProcess::Start(request.executable, request.arguments);
      lock.lock();
      request.helper = std::move(helper);
      request.done = true;
      mChanged.notify_all();
    }
    // Whoever still waits gets no helper.
    for (Request* request : mWaiting) request->done = true;
    mWaiting.clear();
    mChanged.notify_all();
  }

  std::mutex mMutex;
  std::condition_variable_any mChanged;
  std::deque<Request*> mWaiting;
  // Last: started once the rest is there, and stopped and joined before the rest goes.
  std::jthread mThread;
};

int64_t ticksPerSecond() {
  static const int64_t perSecond = std::max<int64_t>(::sysconf(_SC_CLK_TCK), 1);
  return perSecond;
}

// A file's processor time in whole seconds, as the system's limit counts it.
int64_t fileSeconds() { return (gProcessorMilliseconds.load() + 999) / 1000; }

// A helper process and its size at rest, which its memory limits are counted from: 0 until
// it said it was ready and the program read it.
struct PooledHelper {
  std::unique_ptr<HelperProcess> process;
  int64_t restBytes = 0;

  explicit operator bool() const { return process != nullptr; }
};

// The helpers at rest and the number running, shared by every thread that decodes.
class Helpers {
public:
  static Helpers& Instance() {
    static Helpers helpers;
    return helpers;
  }

  ~Helpers() {
    mReaper.request_stop();
    mChanged.notify_all();
    if (mReaper.joinable()) mReaper.join();
  }

  // A helper of its own for the caller, waiting while MostHelpers() are busy; none when
  // none can be started.
  PooledHelper Take() {
    std::unique_lock lock(mMutex);
    mChanged.wait(lock, [&] { return !mIdle.empty() || mRunning < mMost; });
    if (!mIdle.empty()) {
      auto helper = std::move(mIdle.back().helper);
      mIdle.pop_back();
      return helper;
    }
    ++mRunning;
    lock.unlock();
    auto helper = start();
    if (!helper) Ended(-1);
    return {std::move(helper)};
  }

  void GiveBack(PooledHelper helper) {
    {
      std::lock_guard lock(mMutex);
      mIdle.push_back({std::move(helper), Clock::now()});
    }
    mChanged.notify_all();
  }

  // A helper taken has been ended (or could not start).
  void Ended(int id) {
    {
      std::lock_guard lock(mMutex);
      --mRunning;
      mIds.erase(id);
    }
    mChanged.notify_all();
  }

  void Prepare(int32_t count) {
    for (;;) {
      {
        std::lock_guard lock(mMutex);
        if (mRunning >= std::min(count, mMost)) return;
        ++mRunning;
      }
      auto helper = start();
      if (!helper) {
        Ended(-1);
        return;
      }
      GiveBack({std::move(helper)});
    }
  }

  std::vector<int> Ids() {
    std::lock_guard lock(mMutex);
    return {mIds.begin(), mIds.end()};
  }

  int32_t Most() const { return mMost; }

private:
  struct Idle {
    PooledHelper helper;
    Clock::time_point since;
  };

  Helpers() : mMost(std::max(1, UsableCores::OfProcess())) {}

  std::unique_ptr<HelperProcess> start() {
    const auto executable = PictureHelpers::Executable();
    if (::access(executable.c_str(), X_OK) != 0) {
      std::call_once(mToldMissing, [&] {
        std::fprintf(stderr, "bildseite: no picture helper at %s: pictures from outside are skipped\n",
                     executable.c_str());
      });
      return nullptr;
    }
    auto helper = mLauncher.Start(executable, {std::to_string(::getpid())});
    if (!helper) return nullptr;
    std::lock_guard lock(mMutex);
    mIds.insert(helper->Id());
    if (!mReaper.joinable()) mReaper = std::jthread([this](std::stop_token stop) { reap(stop); });
    return helper;
  }

  // Ends the helpers left idle for PictureHelpers::kIdleSeconds, so that an idle program
  // holds none.
  void reap(std::stop_token stop) {
    const auto idleFor = std::chrono::seconds(PictureHelpers::kIdleSeconds);
    while (!stop.stop_requested()) {
      std::vector<PooledHelper> ended;
      {
        std::unique_lock lock(mMutex);
        if (mIdle.empty())
          mChanged.wait(lock, stop, [&] { return !mIdle.empty(); });
        else
          mChanged.wait_for(lock, stop, std::chrono::seconds(1), [] { return false; });
        const auto now = Clock::now();
        for (auto it = mIdle.begin(); it != mIdle.end();) {
          if (now - it->since < idleFor) {
            ++it;
            continue;
          }
          mIds.erase(it->helper.process->Id());
          --mRunning;
          ended.push_back(std::move(it->helper));
          it = mIdle.erase(it);
        }
      }
      if (!ended.empty()) mChanged.notify_all();
      // Ended and reaped outside the lock.
    }
    std::lock_guard lock(mMutex);
    mIdle.clear();
  }

  const int32_t mMost;
  Launcher mLauncher;
  std::once_flag mToldMissing;
  std::mutex mMutex;
  std::condition_variable_any mChanged;
  std::vector<Idle> mIdle;
  int32_t mRunning = 0;
  std::set<int> mIds;
  std::jthread mReaper;
};

// A helper taken for one file, ready and held to its limits: given back for the next when
// the conversation ended as it should, ended otherwise (a crash, a limit, a conversation out
// of shape, a helper that stood still or worked past its time).
class Lease {
public:
  Lease() { take(); }
  ~Lease() {
    if (!mHelper) return;
    if (mHealthy) {
      Helpers::Instance().GiveBack(std::move(mHelper));
      return;
    }
    end();
  }
  Lease(const Lease&) = delete;
  Lease& operator=(const Lease&) = delete;

  explicit operator bool() const { return static_cast<bool>(mHelper); }
  MessageSocket& Socket() { return mHelper.process->Socket(); }

  // For another round of the same file: the helper held where the last round left it
  // healthy, a new one where it ended or said it would.
  void Renew() {
    if (mHelper && mHealthy && fitForAFile()) return;
    if (mHelper) end();
    take();
  }

  // A conversation about a file begins: until it ends where the helper waits for the next
  // file (Healthy), the helper is not to be trusted with another. Its limits are set for
  // the file before it is handed over: its processor time from now on, and its memory
  // without a grant. False where they cannot be set.
  bool Begin() {
    mHealthy = false;
    const auto ticks = mHelper.process->ProcessorTicks();
    if (!ticks) return false;
    mFileTicks = *ticks;
    const int64_t spentSeconds = (*ticks + ticksPerSecond() - 1) / ticksPerSecond();
    const int id = mHelper.process->Id();
    return ProcessLimits::LimitProcessorSeconds(id, spentSeconds + fileSeconds()) &&
           ProcessLimits::LimitData(id, dataLimit(mHelper.restBytes, 0));
  }
  // The file's decode is granted `decodeBytes` beyond the file itself, which the helper
  // maps read-only and the limit does not count: set before the grant is sent, as the
  // helper decodes as soon as it has it.
  bool Grant(int64_t decodeBytes) {
    return ProcessLimits::LimitData(mHelper.process->Id(), dataLimit(mHelper.restBytes, decodeBytes));
  }
  void Healthy() { mHealthy = true; }

  // The helper's next message, of at most `mostBytes`, waited for while it works on the
  // file within its time and does not stand still.
  std::optional<MessageSocket::Message> Answer(size_t mostBytes) {
    const int64_t mostTicks =
        mFileTicks + (gProcessorMilliseconds.load() + PictureHelpers::kProcessorMargin.count()) * ticksPerSecond() / 1000;
    const auto standstill = std::chrono::milliseconds(gStandstillMilliseconds.load());
    auto lastTicks = mHelper.process->ProcessorTicks();
    auto lastChange = Clock::now();
    const MessageSocket::Watch working{kWatchEvery, [&] {
      const auto ticks = mHelper.process->ProcessorTicks();
      if (!ticks || *ticks > mostTicks) return false;
      const auto now = Clock::now();
      if (ticks != lastTicks) {
        lastTicks = ticks;
        lastChange = now;
      }
      return now - lastChange < standstill;
    }};
    return Socket().Receive(mostBytes, working);
  }

private:
  // A helper ready and fit for a file. One that ended while it rested (killed from outside)
  // would cost the file its picture; one whose processor time would run out within the
  // file is replaced before it. A new one that does not get ready is replaced once more,
  // no more: an executable that cannot start costs each file two tries, not a loop.
  void take() {
    constexpr int kNewHelpersPerFile = 2;
    int fresh = 0;
    for (int tries = 0; tries < Helpers::Instance().Most() + kNewHelpersPerFile && fresh < kNewHelpersPerFile;
         ++tries) {
      mHelper = Helpers::Instance().Take();
      if (!mHelper) return;
      // A new one has said it is ready, or is about to: its message is waiting, which
      // would make it look unusable.
      if (mHelper.restBytes == 0) {
        ++fresh;
        if (ready()) return;
      } else if (mHelper.restBytes > 0 && fitForAFile()) {
        return;
      }
      end();
    }
  }

  // A new helper's first message says it has loaded its decoders: its size then is its size
  // at rest, read by the program (what the helper said of itself would not be trusted), and
  // its hard limits are set from it for good.
  bool ready() {
    const auto ticks = mHelper.process->ProcessorTicks();
    if (!ticks) return false;
    mFileTicks = *ticks;
    const auto message = Answer(PictureHelperMessages::kLargestRequest);
    if (!message || !PictureHelperMessages::IsReady(*message)) return false;
    const int id = mHelper.process->Id();
    const int64_t rest = ProcessLimits::DataBytes(id);
    if (rest <= 0) return false;
    const int64_t most = dataLimit(rest, Picture::kLargestDecodeMemory);
    if (!ProcessLimits::NoCoreFiles(id) || !ProcessLimits::LimitData(id, most, most) ||
        !ProcessLimits::LimitProcessorSeconds(id, PictureHelpers::kLifetimeProcessorSeconds,
                                              PictureHelpers::kLifetimeProcessorSeconds))
      return false;
    mHelper.restBytes = rest;
    return true;
  }

  bool fitForAFile() const {
    if (mHelper.process->Socket().Unusable()) return false;
    const auto ticks = mHelper.process->ProcessorTicks();
    if (!ticks) return false;
    // Its soft limit for the file rounded up, and the watch's margin past it.
    const int64_t spentSeconds = (*ticks + ticksPerSecond() - 1) / ticksPerSecond();
    return spentSeconds + fileSeconds() + 1 <= PictureHelpers::kLifetimeProcessorSeconds;
  }

  void end() {
    const int id = mHelper.process->Id();
    mHelper = {};
    Helpers::Instance().Ended(id);
  }

  PooledHelper mHelper;
  bool mHealthy = false;
  // The helper's processor time when the file (or its start) began.
  int64_t mFileTicks = 0;
};

// A regular file that is not empty, not too large and starts like a picture, opened for
// the helper; its length beside it.
struct OutsideFile {
  UniqueDescriptor descriptor;
  int64_t length = 0;
};

std::optional<OutsideFile> openOutsideFile(const FolderItem& file) {
  // Non-blocking, so that a named pipe dropped as a file does not hold the open.
  UniqueDescriptor descriptor(::open(file.Path().c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!descriptor.Valid()) return std::nullopt;
  struct stat status {};
  if (::fstat(descriptor.Get(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  const int64_t length = status.st_size;
  if (length <= 0 || length > Picture::kLargestPictureFile) return std::nullopt;
  char first[PictureHeader::kIdentifyBytes];
  const auto wanted = static_cast<size_t>(std::min<int64_t>(length, PictureHeader::kIdentifyBytes));
  if (::pread(descriptor.Get(), first, wanted, 0) != static_cast<ssize_t>(wanted)) return std::nullopt;
  if (PictureHeader::Identify(std::string_view(first, wanted)) == PictureHeader::Format::None) return std::nullopt;
  return OutsideFile{std::move(descriptor), length};
}

// One conversation with a helper about one file, its memory held in `share` (the file's
// bytes to begin with) and grown to the decode's estimate where the budget lets it without
// waiting. `refused` is set to the estimate the budget would have had to wait for.
std::shared_ptr<Picture> askHelper(Lease& helper, const OutsideFile& file, int32_t side,
                                   MemoryBudget::Share& share, bool atOnce, int64_t mostAtOnce,
                                   int64_t& refused) {
  if (!helper.Begin()) return nullptr;
  if (!PictureHelperMessages::SendOpen(helper.Socket(), {side, file.length}, file.descriptor.Get())) return nullptr;
  auto message = helper.Answer(PictureHelperMessages::kLargestRequest);
  if (!message) return nullptr;
  if (const auto asked = PictureHelperMessages::ReadAsk(*message)) {
    // The decoder refuses a file whose decode would need more before it asks: a helper
    // that asks for it is not running the decoder.
    if (*asked > static_cast<uint64_t>(Picture::kLargestDecodeMemory)) return nullptr;
    const auto memory = static_cast<int64_t>(*asked);
    const int64_t more = memory - share.Bytes();
    const bool granted = more <= 0 || (atOnce ? memory <= mostAtOnce && share.Grow(more) : share.Grow(more));
    if (granted) {
      if (!helper.Grant(std::max<int64_t>(memory - file.length, 0)) ||
          !PictureHelperMessages::SendGrant(helper.Socket(), memory))
        return nullptr;
    } else {
      refused = memory;
      if (!PictureHelperMessages::SendRefuse(helper.Socket())) return nullptr;
    }
    message = helper.Answer(PictureHelperMessages::LargestAnswer(side));
    if (!message) return nullptr;
  }
  const auto answer = PictureHelperMessages::ReadAnswer(*message, side);
  if (!answer) return nullptr;
  if (answer->Staying) helper.Healthy();
  return answer->Fitted;
}

// The file decoded by a helper within the decode budget; see Picture's readPictureFile for
// `mostAtOnce`. A decode that would have to wait for more memory than the file's bytes
// were granted with gives everything back and is asked again, with the whole from the
// start, in its turn: a thread holding memory never waits for more.
std::shared_ptr<Picture> openInHelper(const FolderItem& item, int32_t side, int64_t mostAtOnce) {
  if (side <= 0) return nullptr;
  auto file = openOutsideFile(item);
  if (!file) return nullptr;
  // Taken before any memory: a thread waiting for a helper holds none, so the helpers'
  // holders never wait for it.
  Lease helper;
  int64_t asked = file->length;
  for (int round = 0; round < 2; ++round) {
    // The helper asked first may have ended, or said it would, with its refusal.
    if (round > 0) helper.Renew();
    if (!helper) return nullptr;
    const bool atOnce = asked <= mostAtOnce;
    MemoryBudget::Share share =
        atOnce ? Picture::DecodeBudget().Take(asked) : Picture::DecodeBudget().Acquire(asked);
    int64_t refused = 0;
    auto picture = askHelper(helper, *file, side, share, atOnce, mostAtOnce, refused);
    if (refused == 0) return picture;
    // The second round asks for the whole estimate; a file whose estimate grew meanwhile
    // is not chased further.
    asked = std::max(refused, file->length);
  }
  return nullptr;
}

// The store's files that are not in its own format, decoded by helpers one at a time on a
// thread of their own, so that none of the page's readers (its render, a click, an edit,
// the window's thread among them) ever waits for a helper. Each file, as it stands (its
// path and content stamp), is decoded once a run, whether it gives a picture or not.
class StoredDecodes {
public:
  static StoredDecodes& Instance() {
    static StoredDecodes decodes;
    return decodes;
  }

  ~StoredDecodes() {
    {
      std::lock_guard lock(mMutex);
      mQueue.clear();
    }
    mThread.request_stop();
    mChanged.notify_all();
    if (mThread.joinable()) mThread.join();
  }

  void Ask(const FolderItem& file, int32_t side) {
    const auto stamp = file.Stamp();
    if (!stamp || side <= 0) return;
    Key key{file.Path(), *stamp};
    {
      std::lock_guard lock(mMutex);
      if (!mSeen.insert(key).second) return;
      ++mAsked;
      mQueue.push_back({std::move(key), side});
      if (!mThread.joinable()) mThread = std::jthread([this](std::stop_token stop) { decode(stop); });
    }
    mChanged.notify_all();
  }

  int64_t AskedSoFar() {
    std::lock_guard lock(mMutex);
    return mAsked;
  }

  void Listen(std::function<void()> listener) {
    std::lock_guard lock(mListening);
    mListener = std::move(listener);
  }

  std::vector<PictureHelpers::StoredPicture> Take() {
    std::lock_guard lock(mMutex);
    return std::exchange(mDecoded, {});
  }

private:
  struct Key {
    std::filesystem::path path;
    FolderItem::ContentStamp stamp;
    bool operator<(const Key& other) const {
      const auto tie = [](const Key& key) {
        return std::tie(key.path, key.stamp.device, key.stamp.entry, key.stamp.size, key.stamp.modifiedNanoseconds,
                        key.stamp.changedNanoseconds);
      };
      return tie(*this) < tie(other);
    }
  };
  struct Request {
    Key key;
    int32_t side = 0;
  };

  // What the decodes use outlives this: made first, it goes last.
  StoredDecodes() {
    (void)Helpers::Instance();
    (void)Picture::DecodeBudget();
  }

  void decode(std::stop_token stop) {
    for (;;) {
      Request asked;
      {
        std::unique_lock lock(mMutex);
        if (!mChanged.wait(lock, stop, [&] { return !mQueue.empty(); })) return;
        asked = std::move(mQueue.front());
        mQueue.pop_front();
      }
      const int64_t pixels = int64_t{asked.side} * asked.side;
      auto picture = openInHelper(FolderItem(asked.key.path), asked.side, pixels * Picture::kSmallPictureBytesPerPixel);
      if (!picture) continue;
      {
        std::lock_guard lock(mMutex);
        mDecoded.push_back({asked.key.path, asked.key.stamp, std::move(picture)});
      }
      std::lock_guard lock(mListening);
      if (mListener) mListener();
    }
  }

  std::mutex mMutex;
  std::condition_variable_any mChanged;
  std::set<Key> mSeen;
  std::deque<Request> mQueue;
  int64_t mAsked = 0;
  // Handed over under mMutex, which the taker's thread holds too.
  std::vector<PictureHelpers::StoredPicture> mDecoded;
  // Held while the listener runs, so that one taken away is no longer called once Listen
  // returned.
  std::mutex mListening;
  std::function<void()> mListener;
  std::jthread mThread;
};

}  // namespace

std::shared_ptr<Picture> PictureHelpers::OpenToFit(const FolderItem& file, int32_t side) {
  // The window's thread never waits for a helper: its files go through the picture threads.
  if (Picture::OnWindowThread()) return nullptr;
  return openInHelper(file, side, 0);
}

std::shared_ptr<Picture> PictureHelpers::OpenStored(const FolderItem& file, int32_t side) {
  if (auto picture = Picture::OpenSmall(file, side)) return picture;
  StoredDecodes::Instance().Ask(file, side);
  return nullptr;
}

void PictureHelpers::SetPatience(const Patience& patience) {
  gProcessorMilliseconds = patience.ProcessorTime.count();
  gStandstillMilliseconds = patience.Standstill.count();
}

void PictureHelpers::WhenStoredDecoded(std::function<void()> listener) {
  StoredDecodes::Instance().Listen(std::move(listener));
}

std::vector<PictureHelpers::StoredPicture> PictureHelpers::TakeStoredDecoded() {
  return StoredDecodes::Instance().Take();
}

int64_t PictureHelpers::StoredDecodesAsked() { return StoredDecodes::Instance().AskedSoFar(); }

void PictureHelpers::Prepare(int32_t count) { Helpers::Instance().Prepare(count); }

int32_t PictureHelpers::MostHelpers() { return Helpers::Instance().Most(); }

std::vector<int> PictureHelpers::RunningIds() { return Helpers::Instance().Ids(); }

std::filesystem::path PictureHelpers::Executable() {
  static const std::filesystem::path beside = [] {
    std::error_code error;
    const auto own = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : own.parent_path() / BILDSEITE_PICTURE_HELPER_NAME;
  }();
  return beside;
}

}  // namespace fw
