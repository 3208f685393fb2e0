#include "framework/media/PictureHelpers.h"

#include <QCoreApplication>
#include <QThread>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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

#include "framework/core/ByteReader.h"
#include "framework/core/HelperProcess.h"
#include "framework/core/MemoryBudget.h"
#include "framework/core/UniqueDescriptor.h"
#include "framework/core/UsableCores.h"
#include "framework/core/FolderItem.h"
#include "framework/media/Picture.h"
#include "framework/media/PictureHeader.h"
#include "framework/media/PictureHelperService.h"

namespace fw {

namespace {

using Clock = std::chrono::steady_clock;

// Larger files are not decoded.
constexpr int64_t kLargestPictureFile = int64_t{1} << 30;
// As Picture::OpenSmall: what a small picture read at once may take a pixel.
constexpr int64_t kSmallPictureBytesPerPixel = 20;
// The processor time limit ends a helper that works too long. One that has used no
// processor time for this long waits on something else (a lock, a thread that never
// starts) and is ended; one that works slowly, on a machine whose cores are all busy with
// other work, is waited for.
constexpr auto kStandstill = std::chrono::seconds(15);
constexpr int64_t kBytesPerPixel = 4;

bool onWindowThread() {
  const QCoreApplication* application = QCoreApplication::instance();
  return application != nullptr && QThread::currentThread() == application->thread();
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

  // A helper of its own for the caller, waiting while MostHelpers() are busy; nullptr when
  // none can be started.
  std::unique_ptr<HelperProcess> Take() {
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
    return helper;
  }

  void GiveBack(std::unique_ptr<HelperProcess> helper) {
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
      GiveBack(std::move(helper));
    }
  }

  std::vector<int> Ids() {
    std::lock_guard lock(mMutex);
    return {mIds.begin(), mIds.end()};
  }

  int32_t Most() const { return mMost; }

private:
  struct Idle {
    std::unique_ptr<HelperProcess> helper;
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
      std::vector<std::unique_ptr<HelperProcess>> ended;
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
          mIds.erase(it->helper->Id());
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

// A helper taken for one file: given back for the next when the conversation ended as it
// should, ended otherwise (a crash, a limit, a conversation out of shape).
class Lease {
public:
  Lease() : mHelper(Helpers::Instance().Take()) {
    // One that ended while it rested (killed from outside) would cost the file its picture.
    while (mHelper && mHelper->Socket().Unusable()) {
      end();
      mHelper = Helpers::Instance().Take();
    }
  }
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

  explicit operator bool() const { return mHelper != nullptr; }
  MessageSocket& Socket() { return mHelper->Socket(); }
  // The helper's next message, of at most `mostBytes`, waited for while it works.
  std::optional<MessageSocket::Message> Answer(size_t mostBytes) {
    auto ticks = mHelper->ProcessorTicks();
    for (;;) {
      bool silent = false;
      auto message = mHelper->Socket().Receive(mostBytes, kStandstill, &silent);
      if (message || !silent) return message;
      const auto now = mHelper->ProcessorTicks();
      if (!now || !ticks || *now == *ticks) return std::nullopt;
      ticks = now;
    }
  }
  // A conversation begins: until it ends where the helper waits for the next file
  // (Healthy), the helper is not to be trusted with another.
  void Begin() { mHealthy = false; }
  void Healthy() { mHealthy = true; }

private:
  void end() {
    const int id = mHelper->Id();
    mHelper.reset();
    Helpers::Instance().Ended(id);
  }

  std::unique_ptr<HelperProcess> mHelper;
  bool mHealthy = false;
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
  if (length <= 0 || length > kLargestPictureFile) return std::nullopt;
  char first[PictureHeader::kIdentifyBytes];
  const auto wanted = static_cast<size_t>(std::min<int64_t>(length, PictureHeader::kIdentifyBytes));
  if (::pread(descriptor.Get(), first, wanted, 0) != static_cast<ssize_t>(wanted)) return std::nullopt;
  if (PictureHeader::Identify(std::string_view(first, wanted)) == PictureHeader::Format::None) return std::nullopt;
  return OutsideFile{std::move(descriptor), length};
}

// The helper's picture, no larger than side x side, every pixel opaque; nothing for an
// answer out of shape.
std::shared_ptr<Picture> pictureOf(std::string_view payload, int32_t side) {
  ByteReader reader(payload);
  const auto width = reader.U64LE();
  const auto height = reader.U64LE();
  if (!width || !height || *width == 0 || *height == 0 || *width > static_cast<uint64_t>(side) ||
      *height > static_cast<uint64_t>(side) || reader.Remaining() != *width * *height * kBytesPerPixel)
    return nullptr;
  const uint8_t* pixels = reader.Here();
  return NewPictureFilledBy(static_cast<int32_t>(*width), static_cast<int32_t>(*height),
                            [pixels](std::span<uint32_t> into) {
                              std::memcpy(into.data(), pixels, into.size_bytes());
                              for (uint32_t& pixel : into) pixel |= 0xFF000000u;
                              return true;
                            });
}

// One conversation with a helper about one file, its memory held in `share` (the file's
// bytes to begin with) and grown to the decode's estimate where the budget lets it without
// waiting. `refused` is set to the estimate the budget would have had to wait for.
std::shared_ptr<Picture> askHelper(Lease& helper, const OutsideFile& file, int32_t side,
                                   MemoryBudget::Share& share, bool atOnce, int64_t mostAtOnce,
                                   int64_t& refused) {
  helper.Begin();
  const std::string request = PictureHelperService::Numbers(
      {static_cast<uint64_t>(side), static_cast<uint64_t>(file.length), static_cast<uint64_t>(share.Bytes()),
       static_cast<uint64_t>(PictureHelperService::kProcessorSeconds)});
  if (!helper.Socket().Send(PictureHelperService::kOpen, request, file.descriptor.Get())) return nullptr;
  const size_t largestAnswer = PictureHelperService::kLargestRequest +
                               static_cast<size_t>(side) * static_cast<size_t>(side) * kBytesPerPixel;
  auto answer = helper.Answer(PictureHelperService::kLargestRequest);
  if (!answer) return nullptr;
  if (answer->Kind == PictureHelperService::kAsk) {
    ByteReader reader(answer->Payload);
    const auto asked = reader.U64LE();
    if (!asked || *asked > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return nullptr;
    const auto memory = static_cast<int64_t>(*asked);
    const int64_t more = memory - share.Bytes();
    const bool granted = more <= 0 || (atOnce ? memory <= mostAtOnce && share.Grow(more) : share.Grow(more));
    if (!granted) refused = memory;
    const bool sent = granted ? helper.Socket().Send(PictureHelperService::kGrant,
                                                     PictureHelperService::Numbers({static_cast<uint64_t>(share.Bytes())}))
                              : helper.Socket().Send(PictureHelperService::kRefuse, {});
    if (!sent) return nullptr;
    answer = helper.Answer(largestAnswer);
    if (!answer) return nullptr;
  }
  ByteReader reader(answer->Payload);
  const auto staying = reader.U64LE();
  if (!staying || *staying > 1) return nullptr;
  if (answer->Kind == PictureHelperService::kNoPicture && reader.AtEnd()) {
    if (*staying == 1) helper.Healthy();
    return nullptr;
  }
  if (answer->Kind != PictureHelperService::kPicture) return nullptr;
  auto picture = pictureOf(std::string_view(answer->Payload).substr(reader.Position()), side);
  if (picture && *staying == 1) helper.Healthy();
  return picture;
}

// The file decoded by a helper within the decode budget; see Picture's readPictureFile for
// `mostAtOnce`. A decode that would have to wait for more memory than the file's bytes
// were granted with gives everything back and is asked again, with the whole from the
// start, in its turn: a thread holding memory never waits for more.
std::shared_ptr<Picture> openInHelper(const FolderItem& item, int32_t side, int64_t mostAtOnce) {
  if (side <= 0) return nullptr;
  auto file = openOutsideFile(item);
  if (!file) return nullptr;
  if (onWindowThread()) mostAtOnce = std::numeric_limits<int64_t>::max();
  // Taken before any memory: a thread waiting for a helper holds none, so the helpers'
  // holders never wait for it.
  Lease helper;
  if (!helper) return nullptr;
  int64_t asked = file->length;
  for (int round = 0; round < 2; ++round) {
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
      auto picture = openInHelper(FolderItem(asked.key.path), asked.side, pixels * kSmallPictureBytesPerPixel);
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
  if (onWindowThread()) return nullptr;
  return openInHelper(file, side, 0);
}

std::shared_ptr<Picture> PictureHelpers::OpenStored(const FolderItem& file, int32_t side) {
  if (auto picture = Picture::OpenSmall(file, side)) return picture;
  StoredDecodes::Instance().Ask(file, side);
  return nullptr;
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
