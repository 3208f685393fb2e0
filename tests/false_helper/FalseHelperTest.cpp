#include <gtest/gtest.h>
#include <linux/magic.h>
#include <signal.h>
#include <sys/vfs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <limits>
#include <map>
#include <memory>
#include <stop_token>
#include <string>
#include <system_error>
#include <thread>
#include <tuple>
#include <vector>

#include "framework/core/FolderItem.h"
#include "framework/core/PrivateFolder.h"
#include "framework/core/WorkerPool.h"
#include "framework/media/Picture.h"
#include "framework/media/PictureHelperDecode.h"
#include "framework/media/PictureHelperPool.h"
#include "framework/media/PictureHelperService.h"
#include "framework/media/PictureHelperWatch.h"
#include "framework/media/PictureHelpers.h"
#include "framework/media/StoredPictureDecodes.h"
#include "support/Eventually.h"
#include "support/ProcStatus.h"
#include "support/TemporaryDirectory.h"

// The program beside a helper that goes wrong in every way a decoder in it could make it
// (FalsePictureHelper.cpp): each file it breaks on gives no picture, the helper that broke
// is ended and reaped, the program goes on, and the next file is served by a helper that
// works.
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using fw::PictureHelpers;

constexpr char kPNGSignature[] = "\x89PNG\r\n\x1A\n";
// Far below the real limits, so that the helpers that break them are ended quickly.
constexpr auto kProcessorTime = 1000ms;
constexpr auto kStandstill = 1000ms;
// Far past what the helpers that break the limits above take to be ended.
constexpr auto kAnswer = 10s;
// What a helper's processor time may pass its limit and margin by before the program has
// looked at it again and ended it.
constexpr auto kLookingLate = 500ms;

// A process of ours that has not ended (nor waits to be reaped).
bool alive(int id) {
  const auto process = testsupport::StatOf(id);
  return process && process->state != 'Z';
}

// Ended and reaped: no process, not even a zombie, has the id any more.
bool reaped(int id) { return ::kill(id, 0) != 0 && errno == ESRCH; }

bool running(fw::PictureHelperPool& pool, int id) {
  const auto ids = pool.RunningIds();
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// Ends every helper of a pool when it goes: a decode still waiting for one on another thread
// then breaks off at once, so that a test that fails midway never waits out a patience.
// Made after the decode's future, so that it goes first.
class EndsAtExit {
public:
  explicit EndsAtExit(fw::PictureHelperPool& pool) : mPool(pool) {}
  ~EndsAtExit() { mPool.EndAll(); }
  EndsAtExit(const EndsAtExit&) = delete;
  EndsAtExit& operator=(const EndsAtExit&) = delete;

private:
  fw::PictureHelperPool& mPool;
};

// The processor time a process used from the watch's start to when it was last seen, looked
// at on a thread of its own.
class ProcessorWatch {
public:
  explicit ProcessorWatch(int id)
      : mId(id), mThread([this](std::stop_token stop) {
          while (!stop.stop_requested()) {
            sample();
            std::this_thread::sleep_for(5ms);
          }
        }) {}

  std::chrono::milliseconds Used() {
    mThread.request_stop();
    mThread.join();
    if (mFirst < 0) return 0ms;
    return std::chrono::milliseconds((mLast - mFirst) * 1000 / ::sysconf(_SC_CLK_TCK));
  }

private:
  void sample() {
    const auto process = testsupport::StatOf(mId);
    if (!process || process->state == 'Z') return;
    if (mFirst < 0) mFirst = process->ticks;
    mLast = process->ticks;
  }

  const int mId;
  int64_t mFirst = -1;
  int64_t mLast = -1;
  std::jthread mThread;
};

// `patience`, with each look at a helper that stopped itself before its message (an answer,
// or its word that it is ready) coming just after that message: the look first lets the
// helper go on and waits until it has sent it and ended, or waits on its socket for what
// comes next. The program then looks at the helper with the message unread. The ids of the
// helpers let go are kept in `letGo`.
fw::PictureHelperPool::Patience answeringBeforeTheLook(fw::PictureHelperPool::Patience patience,
                                                       std::vector<int>& letGo) {
  patience.BeforeLook = [&letGo](int helper) {
    const auto process = testsupport::StatOf(helper);
    if (!process || process->state != 'T') return;
    letGo.push_back(helper);
    ::kill(helper, SIGCONT);
    testsupport::Eventually([&] { return !alive(helper) || testsupport::SystemCallOf(helper) == SYS_recvmsg; });
  };
  return patience;
}

class FalseHelperTest : public testing::Test {
protected:
  std::shared_ptr<fw::Picture> open(const fw::FolderItem& file) {
    return fw::PictureHelperDecode(pool, 500, 0).Of(file).Fitted;
  }

  // A file that starts like a PNG and names what the helper is to do with it, and the
  // colour of the picture "fine" answers for it (blue, green, red); `after` follows them.
  fw::FolderItem fileNaming(const std::string& word, const std::string& colour = "\x10\x80\xF0",
                            const std::string& after = {}, const std::string& name = {}) {
    const fs::path path = folder.Path() / ((name.empty() ? word : name) + ".png");
    std::ofstream(path, std::ios::binary) << std::string(kPNGSignature, 8) << word
                                          << std::string(16 - word.size(), ' ') << colour << after;
    return fw::FolderItem(path);
  }

  // A picture as "fine" answers it for the files named here.
  static void expectTheirColour(const std::shared_ptr<fw::Picture>& picture) {
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->Width(), 2);
    EXPECT_EQ(picture->Height(), 2);
    const auto colour = picture->Surface().Pixel(1, 1);
    EXPECT_EQ(colour.Red, 0xF0);
    EXPECT_EQ(colour.Green, 0x80);
    EXPECT_EQ(colour.Blue, 0x10);
  }

  // The one helper running once it has served a file as it should: the one the next file
  // goes to.
  int servingHelper() {
    expectTheirColour(open(fileNaming("fine")));
    const auto ids = pool.RunningIds();
    return ids.size() == 1 ? ids.front() : -1;
  }

  testsupport::TemporaryDirectory folder;
  // The false helper beside this test, waited for far below the real patience.
  fw::PictureHelperPool pool{PictureHelpers::Executable(),
                             {.ProcessorTime = kProcessorTime, .Standstill = kStandstill, .Answer = kAnswer}};
};

struct WrongWay {
  const char* word;
  // Whether the helper is ended for it; one that answered as it should serves on.
  bool ended;
};

void PrintTo(const WrongWay& way, std::ostream* out) { *out << way.word; }

class FalseHelperWays : public FalseHelperTest, public testing::WithParamInterface<WrongWay> {};

TEST_P(FalseHelperWays, AHelperGoneWrongGivesNoPictureIsEndedAndTheNextFileIsServed) {
  const WrongWay& way = GetParam();
  const int helper = servingHelper();
  ASSERT_GT(helper, 0);
  ProcessorWatch watch(helper);

  EXPECT_EQ(open(fileNaming(way.word)), nullptr);
  // Whatever it did, the helper used no more processor time for the file than its limit and
  // the margin past it: the program's watch or the limit the program set ended it there.
  EXPECT_LE(watch.Used(), kProcessorTime + fw::PictureHelperWatch::kProcessorMargin + kLookingLate);
  if (way.ended) {
    EXPECT_FALSE(running(pool, helper));
    EXPECT_TRUE(reaped(helper));
  } else {
    EXPECT_TRUE(running(pool, helper));
    EXPECT_TRUE(alive(helper));
  }

  expectTheirColour(open(fileNaming("fine")));
  const auto now = pool.RunningIds();
  ASSERT_EQ(now.size(), 1u);
  EXPECT_EQ(now.front() == helper, !way.ended);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, FalseHelperWays,
    testing::Values(WrongWay{"exits", true}, WrongWay{"crashes", true}, WrongWay{"garbage", true},
                    WrongWay{"short", true}, WrongWay{"oversized", true}, WrongWay{"unknown", true},
                    WrongWay{"halfsent", true}, WrongWay{"asksover", true}, WrongWay{"asksfar", true},
                    WrongWay{"asksmost", true}, WrongWay{"asksall", true}, WrongWay{"works", true},
                    WrongWay{"lifts", true}, WrongWay{"stops", true}, WrongWay{"holds", true},
                    WrongWay{"holdsalittle", true}, WrongWay{"crowds", true},
                    WrongWay{"nopicture", false}),
    [](const testing::TestParamInfo<WrongWay>& info) { return std::string(info.param.word); });

// The pages of a file on a tmpfs that a helper maps show as its shared memory, beyond the
// little a helper may make of its own: they are the file the program handed it, and a helper
// holding them while it answers serves on.
TEST_F(FalseHelperTest, AHelperHoldingTheFileItWasHandedOnATmpfsServesOn) {
  const int helper = servingHelper();
  ASSERT_GT(helper, 0);
  const testsupport::TemporaryDirectory shared("/dev/shm");
  const fs::path path = shared / "mapsfile.png";
  // Four times the shared memory a helper may make of its own.
  constexpr size_t kFileBytes = size_t{16} << 20;
  {
    std::ofstream out(path, std::ios::binary);
    out << std::string(kPNGSignature, 8) << "mapsfile" << std::string(8, ' ') << "\x10\x80\xF0"
        << std::string(kFileBytes, '\0');
  }
  ASSERT_GT(fs::file_size(path), kFileBytes) << "/dev/shm has no room for the file";

  expectTheirColour(open(fw::FolderItem(path)));
  EXPECT_TRUE(running(pool, helper));
}

// Shared memory counts for no data limit: the program holds a helper's address space from
// outside, and ends one that holds more shared memory than a decoder ever does, or more
// memory than it was granted, however it came by it.
TEST_F(FalseHelperTest, AHelperTakingSharedMemoryIsHeldAndEnded) {
  const int helper = servingHelper();
  ASSERT_GT(helper, 0);
  int64_t peak = 0;
  std::jthread sampler([&](std::stop_token stop) {
    while (!stop.stop_requested()) {
      // The most it has held so far, in kB; nothing once it is gone.
      const std::string held = testsupport::StatusLine(helper, "VmHWM:");
      if (!held.empty()) peak = std::max<int64_t>(peak, std::stoll(held) * 1024);
      std::this_thread::sleep_for(5ms);
    }
  });
  EXPECT_EQ(open(fileNaming("shares")), nullptr);
  sampler.request_stop();
  sampler.join();
  EXPECT_FALSE(running(pool, helper));
  EXPECT_TRUE(reaped(helper));
  // The sanitizers' helpers have room for the sanitizers' own memory instead of an address
  // space limit.
  if (!fw::PictureHelperService::kUnderSanitizer) {
    EXPECT_LT(peak, int64_t{3} << 29);
  }
  std::printf("[ figures  ] the helper held at most %lld MB\n", static_cast<long long>(peak >> 20));
  expectTheirColour(open(fileNaming("fine")));
}

// The program's close: a helper it waits for, however long its patience, breaks off at once,
// and none starts from then on.
TEST_F(FalseHelperTest, EndingEveryHelperCutsAWaitShortAndStartsNoneAgain) {
  fw::PictureHelperPool patient{PictureHelpers::Executable(), {.ProcessorTime = 5s, .Standstill = 600s}};
  auto decoding = std::async(std::launch::async,
                             [&] { return fw::PictureHelperDecode(patient, 500, 0).Of(fileNaming("stops")); });
  const EndsAtExit ending(patient);
  int helper = -1;
  for (const auto end = std::chrono::steady_clock::now() + 20s; helper < 0 && std::chrono::steady_clock::now() < end;) {
    const auto ids = patient.RunningIds();
    if (ids.size() == 1) {
      const auto process = testsupport::StatOf(ids.front());
      if (process && process->state == 'T') helper = ids.front();
    }
    std::this_thread::sleep_for(10ms);
  }
  ASSERT_GT(helper, 0) << "the helper never stopped itself";
  patient.EndAll();
  ASSERT_EQ(decoding.wait_for(20s), std::future_status::ready);
  // No answer about the files: the close is no fault of theirs.
  EXPECT_EQ(decoding.get().Fault, fw::HelperFault::Ended);
  EXPECT_TRUE(reaped(helper));
  EXPECT_EQ(fw::PictureHelperDecode(patient, 500, 0).Of(fileNaming("fine")).Fault, fw::HelperFault::Ended);
  EXPECT_TRUE(patient.RunningIds().empty());
}

// A helper that is never still for long and never near its processor time, that sends its
// answer a byte at a time, or that asks for memory late and sends its picture later still,
// is ended at the wall-clock bound of the whole answer, counted from the moment the file was
// handed over, and the next file is served.
constexpr auto kAnswerBound = 3s;
// How late past its bound a helper may end: the program looks at it every
// PictureHelperWatch::kEvery, and may be a look late on a busy machine; then the helper is
// killed and reaped.
constexpr auto kEndedWithin = kAnswerBound + 2 * fw::PictureHelperWatch::kEvery + 1s;

class FalseHelperSlow : public FalseHelperTest, public testing::WithParamInterface<const char*> {
protected:
  std::shared_ptr<fw::Picture> openBounded(const fw::FolderItem& file) {
    return fw::PictureHelperDecode(bounded, 500, 0).Of(file).Fitted;
  }

  // Neither its processor time nor a standstill could end these helpers within the test.
  fw::PictureHelperPool bounded{PictureHelpers::Executable(),
                                {.ProcessorTime = 5s, .Standstill = 600s, .Answer = kAnswerBound}};
};

TEST_P(FalseHelperSlow, AnAnswerNotCompleteWithinItsBoundIsEndedThere) {
  expectTheirColour(openBounded(fileNaming("fine")));
  const auto ids = bounded.RunningIds();
  ASSERT_EQ(ids.size(), 1u);
  const int helper = ids.front();

  const auto start = std::chrono::steady_clock::now();
  auto decoding = std::async(std::launch::async, [&] { return openBounded(fileNaming(GetParam())); });
  const EndsAtExit ending(bounded);
  ASSERT_EQ(decoding.wait_for(kAnswerBound + 20s), std::future_status::ready)
      << "the helper was not ended at the bound";
  EXPECT_EQ(decoding.get(), nullptr);
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_GE(took, kAnswerBound);
  EXPECT_LE(took, kEndedWithin);
  EXPECT_FALSE(running(bounded, helper));
  EXPECT_TRUE(reaped(helper));
  expectTheirColour(openBounded(fileNaming("fine")));
}

INSTANTIATE_TEST_SUITE_P(Ways, FalseHelperSlow, testing::Values("spins", "trickles", "askslate"),
                         [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// The bound holds a new helper's first message too: one that never says it is ready, though
// never still for long, is ended there, and no helper is handed out.
TEST_F(FalseHelperTest, AHelperThatNeverSaysItIsReadyIsEndedAtTheBound) {
  const fs::path neverReady = folder.Path() / "never-ready";
  fs::create_symlink(PictureHelpers::Executable(), neverReady);
  fw::PictureHelperPool unready{neverReady, {.ProcessorTime = 5s, .Standstill = 600s, .Answer = kAnswerBound}};

  // Each helper the pool runs, from when it was first seen to when it was last seen.
  std::map<int, std::pair<std::chrono::steady_clock::time_point, std::chrono::steady_clock::time_point>> lives;
  std::jthread sampler([&](std::stop_token stop) {
    while (!stop.stop_requested()) {
      const auto now = std::chrono::steady_clock::now();
      for (const int id : unready.RunningIds()) lives.try_emplace(id, now, now).first->second.second = now;
      std::this_thread::sleep_for(5ms);
    }
  });
  const auto start = std::chrono::steady_clock::now();
  auto taking = std::async(std::launch::async, [&] { return static_cast<bool>(unready.Take()); });
  const EndsAtExit ending(unready);
  // A take tries a new helper twice.
  ASSERT_EQ(taking.wait_for(2 * kAnswerBound + 20s), std::future_status::ready)
      << "the helper was not ended at the bound";
  EXPECT_FALSE(taking.get());
  EXPECT_GE(std::chrono::steady_clock::now() - start, kAnswerBound);
  EXPECT_TRUE(unready.RunningIds().empty());
  sampler.request_stop();
  sampler.join();
  EXPECT_FALSE(lives.empty());
  for (const auto& [id, life] : lives) EXPECT_LE(life.second - life.first, kEndedWithin) << "helper " << id;
}

// What a helper sent whole before the program looked at it is its answer, whatever the look
// found: one that answered and ended at once gave its picture, and so did one that answered
// past a bound. Found past a bound, a helper is taken at its word for nothing it sends after
// that look (a decode it asked memory for is not awaited), and it is ended all the same,
// never handed the next file. Each helper here is let go on to send its message just before a
// look.
struct BeforeTheLook {
  const char* word;
  bool pictureKept;
};

void PrintTo(const BeforeTheLook& way, std::ostream* out) { *out << way.word; }

class FalseHelperBeforeTheLook : public FalseHelperTest, public testing::WithParamInterface<BeforeTheLook> {};

TEST_P(FalseHelperBeforeTheLook, WhatItSentBeforeTheLookIsItsAnswerAndTheHelperIsReplaced) {
  const BeforeTheLook& way = GetParam();
  std::vector<int> letGo;
  fw::PictureHelperPool looked{PictureHelpers::Executable(),
                               answeringBeforeTheLook({.ProcessorTime = 5s, .Standstill = 600s, .Answer = kAnswer},
                                                      letGo)};
  const EndsAtExit ending(looked);
  for (size_t file = 1; file <= 6; ++file) {
    SCOPED_TRACE("file " + std::to_string(file));
    const auto picture = fw::PictureHelperDecode(looked, 500, 0).Of(fileNaming(way.word)).Fitted;
    if (way.pictureKept) {
      expectTheirColour(picture);
    } else {
      EXPECT_EQ(picture, nullptr);
    }
    // The look fell after the helper's message, as the test means it to.
    ASSERT_EQ(letGo.size(), file);
    EXPECT_TRUE(looked.RunningIds().empty());
    EXPECT_TRUE(reaped(letGo.back()));
  }
}

INSTANTIATE_TEST_SUITE_P(Ways, FalseHelperBeforeTheLook,
                         testing::Values(BeforeTheLook{"leaves", true}, BeforeTheLook{"holdsandstays", true},
                                         BeforeTheLook{"holdsandasks", false}),
                         [](const testing::TestParamInfo<BeforeTheLook>& info) {
                           return std::string(info.param.word);
                         });

// Helpers that cannot work at all (none where the program runs it, one that ends before it
// says it is ready, one that never says it, one found ended or past a bound just after it
// said it) give no answer about a file, but why: a take gives up after two new helpers, and
// the next file tries none again. A file that is no picture is told without a helper all the
// same.
struct CannotWork {
  // The helper's name in the test's folder; nothing lies there for "missing".
  const char* name;
  fw::HelperFault fault;
  // Whether it stops itself before it says it is ready, to be looked at once it has said it.
  bool lookedAtOnceReady = false;
};

void PrintTo(const CannotWork& way, std::ostream* out) { *out << way.name; }

class FalseHelperCannotWork : public FalseHelperTest, public testing::WithParamInterface<CannotWork> {};

TEST_P(FalseHelperCannotWork, AFileIsAnsweredWithWhyAndTheNextTriesNoNewHelper) {
  const CannotWork& way = GetParam();
  const fs::path executable = folder.Path() / way.name;
  if (way.fault != fw::HelperFault::Missing) fs::create_symlink(PictureHelpers::Executable(), executable);
  // Each helper started leaves a mark there.
  const fs::path marks = executable.string() + ".marks";
  fs::create_directory(marks);
  const auto started = [&] { return std::distance(fs::directory_iterator(marks), fs::directory_iterator()); };
  std::vector<int> letGo;
  fw::PictureHelperPool cannot{
      executable, answeringBeforeTheLook({.ProcessorTime = 5s, .Standstill = 600s, .Answer = kAnswerBound}, letGo)};
  const EndsAtExit ending(cannot);
  const fw::PictureHelperDecode decode(cannot, 500, 0);

  const auto first = decode.Of(fileNaming("fine"));
  EXPECT_EQ(first.Fault, way.fault);
  EXPECT_EQ(first.Fitted, nullptr);
  const auto tried = started();
  EXPECT_LE(tried, 2);
  EXPECT_EQ(static_cast<int64_t>(letGo.size()), way.lookedAtOnceReady ? tried : 0);
  EXPECT_EQ(decode.Of(fileNaming("fine")).Fault, way.fault);
  EXPECT_EQ(started(), tried) << "the next file tried a new helper";
  const fs::path text = folder.Path() / "notes.txt";
  std::ofstream(text) << "no picture\n";
  const auto none = decode.Of(fw::FolderItem(text));
  EXPECT_EQ(none.Fault, fw::HelperFault::None);
  EXPECT_EQ(none.Fitted, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Ways, FalseHelperCannotWork,
                         testing::Values(CannotWork{"missing", fw::HelperFault::Missing},
                                         CannotWork{"ends-at-once", fw::HelperFault::EndsAtOnce},
                                         CannotWork{"never-ready", fw::HelperFault::NeverReady},
                                         CannotWork{"ready-then-ends", fw::HelperFault::EndsAtOnce, true},
                                         CannotWork{"ready-holding", fw::HelperFault::NeverReady, true}),
                         [](const testing::TestParamInfo<CannotWork>& info) {
                           std::string name = info.param.name;
                           std::erase(name, '-');
                           return name;
                         });

// Helpers made ready ahead for a load that never say they are ready are each ended at one
// bound from their own start, side by side, not one bound after another: the load goes on
// with a helper that gets ready within about one bound, however many did not.
TEST_F(FalseHelperTest, HelpersThatNeverGetReadyHoldALoadForOneBoundWhateverTheirNumber) {
  using Clock = std::chrono::steady_clock;
  constexpr auto kReadyBound = 2s;
  const fs::path readyWhenUnmarked = folder.Path() / "ready-when-unmarked";
  fs::create_symlink(PictureHelpers::Executable(), readyWhenUnmarked);
  fw::PictureHelperPool unready{readyWhenUnmarked, {.ProcessorTime = 5s, .Standstill = 600s, .Answer = kReadyBound}};
  const int32_t helpers = std::min(unready.Most(), 8);
  // Fewer, awaited one after another, would not take much longer than is allowed below.
  if (helpers < 4) GTEST_SKIP() << "a load prepares no more than " << helpers << " helpers here";
  std::future<fw::PictureHelperPool::Helper> taking;
  const EndsAtExit ending(unready);

  // What a new helper takes here to start and say it is ready.
  auto start = Clock::now();
  auto first = unready.Take();
  const auto aStart = Clock::now() - start;
  ASSERT_TRUE(first);
  unready.End(std::move(first));

  const fs::path marks = readyWhenUnmarked.string() + ".marks";
  fs::create_directory(marks);
  start = Clock::now();
  unready.Prepare(helpers);
  const auto marked = [&] {
    std::error_code error;
    return std::distance(fs::directory_iterator(marks, error), fs::directory_iterator());
  };
  ASSERT_TRUE(testsupport::Eventually([&] { return marked() == helpers; }))
      << marked() << " of " << helpers << " helpers started";
  fs::remove_all(marks);
  // The load's first file.
  taking = std::async(std::launch::async, [&] { return unready.Take(); });
  const auto allowed = kReadyBound + 2 * aStart + 2 * fw::PictureHelperWatch::kEvery + 1s;
  ASSERT_EQ(taking.wait_until(start + allowed), std::future_status::ready)
      << "the load still waits "
      << std::chrono::duration_cast<std::chrono::milliseconds>(allowed).count() << " ms after " << helpers
      << " helpers were prepared";
  const auto wentOn = Clock::now() - start;
  auto helper = taking.get();
  EXPECT_TRUE(helper);
  unready.End(std::move(helper));
  std::printf("[ figures  ] %d helpers that never got ready, bound %.0f s: the load went on after %.1f s\n", helpers,
              std::chrono::duration<double>(kReadyBound).count(), std::chrono::duration<double>(wentOn).count());
}

// Where the system gives the pool no thread to make a helper ready ahead on, no helper is
// being made ready: the load's first file starts one of its own and is served.
TEST_F(FalseHelperTest, APreparedHelperWithoutAThreadHoldsNoLoad) {
  std::atomic<int> refused = 0;
  fw::PictureHelperPool threadless{PictureHelpers::Executable(),
                                   {.ProcessorTime = kProcessorTime, .Standstill = kStandstill, .Answer = kAnswer},
                                   [&](std::function<void()>) -> std::jthread {
                                     ++refused;
                                     throw std::system_error(
                                         std::make_error_code(std::errc::resource_unavailable_try_again));
                                   }};
  threadless.Prepare(threadless.Most());
  ASSERT_TRUE(testsupport::Eventually([&] { return refused > 0; })) << "the pool never asked for a thread";
  auto taking = std::async(std::launch::async, [&] { return threadless.Take(); });
  const EndsAtExit ending(threadless);
  ASSERT_EQ(taking.wait_for(kAnswer), std::future_status::ready) << "the load waits for a helper nothing makes ready";
  auto helper = taking.get();
  EXPECT_TRUE(helper);
  threadless.End(std::move(helper));
}

// A stored file that is not the store's own is decoded apart from its reader, at once where
// its decode is small; the picture is taken when it is ready.
std::shared_ptr<fw::Picture> decodedApart(fw::PictureHelperPool& pool, const fw::FolderItem& file) {
  EXPECT_EQ(fw::Picture::OpenSmall(file, 500), nullptr) << "the store's own format";
  fw::StoredPictureDecodes decodes(pool);
  decodes.Ask(fw::PrivateFolder::Open(file.Path().parent_path()), file.Name(), 500);
  for (const auto end = std::chrono::steady_clock::now() + 20s; std::chrono::steady_clock::now() < end;) {
    auto decoded = decodes.Take();
    if (!decoded.empty()) return decoded.front().Decoded;
    std::this_thread::sleep_for(10ms);
  }
  return nullptr;
}

// This stored file asks for more than a small decode's memory, is refused that at once and
// asks again in its turn. A helper that ended with the refusal costs the file nothing: the
// second round has a new one.
class FalseHelperRefused : public FalseHelperTest, public testing::WithParamInterface<const char*> {};

TEST_P(FalseHelperRefused, TheSecondRoundOfAFileHasANewHelperWhereTheFirstEnded) {
  const int helper = servingHelper();
  ASSERT_GT(helper, 0);
  expectTheirColour(decodedApart(pool, fileNaming(GetParam())));
  EXPECT_FALSE(running(pool, helper));
  EXPECT_TRUE(reaped(helper));
  EXPECT_EQ(pool.RunningIds().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Ends, FalseHelperRefused, testing::Values("refusedleaves", "refusedexits"),
                         [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// What a helper is ever to hold: its own thread and Qt's pool's, with room to spare.
constexpr int kMostThreads = 64;

// A process's threads as /proc counts them; none once it is gone.
int threadsOf(int id) {
  const std::string threads = testsupport::StatusLine(id, "Threads:");
  return threads.empty() ? 0 : std::stoi(threads);
}

// A decoder gone wrong that starts threads by the thousand, as fast as the system starts
// them, each waiting for ever, spends the machine's process ids in a second: under the real
// helper's list of system calls it starts no more than a few, and the next file is served.
TEST_F(FalseHelperTest, AHelperStartingThreadsByTheThousandHoldsAFewAtMost) {
  const int helper = servingHelper();
  ASSERT_GT(helper, 0);
  int most = 0;
  // Seen while it tries, should it be ended for them before it answers.
  std::jthread sampler([&](std::stop_token stop) {
    while (!stop.stop_requested()) {
      most = std::max(most, threadsOf(helper));
      std::this_thread::sleep_for(2ms);
    }
  });
  EXPECT_EQ(open(fileNaming("threads")), nullptr);
  sampler.request_stop();
  sampler.join();
  // Its threads wait for ever: a helper still there holds every one it started.
  if (alive(helper)) {
    most = std::max(most, threadsOf(helper));
  } else {
    EXPECT_TRUE(reaped(helper));
  }
  std::printf("[ figures  ] the helper trying 10000 threads held at most %d\n", most);
  EXPECT_GT(most, 0);
  EXPECT_LE(most, kMostThreads);
  expectTheirColour(open(fileNaming("fine")));
}

// Where the helpers made ready ahead for a load never get ready, they were its first try: the
// load tries one new helper more, not two, and where that one does not get ready either, its
// file is answered that helpers cannot work.
TEST_F(FalseHelperTest, HelpersMadeReadyAheadThatNeverGetReadyAreTheLoadsFirstTry) {
  // Far past the moment the load's first file asks for a helper, on a busy machine too.
  constexpr auto kReadyBound = 4s;
  const fs::path readyWhenUnmarked = folder.Path() / "ready-when-unmarked";
  fs::create_symlink(PictureHelpers::Executable(), readyWhenUnmarked);
  fw::PictureHelperPool unready{readyWhenUnmarked, {.ProcessorTime = 5s, .Standstill = 600s, .Answer = kReadyBound}};
  const EndsAtExit ending(unready);
  const int32_t helpers = std::min(unready.Most(), 8);
  const fs::path marks = readyWhenUnmarked.string() + ".marks";
  fs::create_directory(marks);
  const auto marked = [&] { return std::distance(fs::directory_iterator(marks), fs::directory_iterator()); };

  unready.Prepare(helpers);
  ASSERT_TRUE(testsupport::Eventually([&] { return marked() == helpers; }))
      << marked() << " of " << helpers << " helpers started";
  const auto helper = unready.Take();
  EXPECT_FALSE(helper);
  EXPECT_EQ(helper.Fault, fw::HelperFault::NeverReady);
  EXPECT_EQ(marked(), helpers + 1);
}

// The colour "fine" answers for the file `number` of a drop, each its own: blue, green, red.
std::string colourOf(int number) {
  return {static_cast<char>(number * 5), static_cast<char>(255 - number * 5), static_cast<char>(number * 3 + 1)};
}

void expectColourOf(const std::shared_ptr<fw::Picture>& picture, int number) {
  ASSERT_NE(picture, nullptr);
  const auto colour = picture->Surface().Pixel(1, 1);
  EXPECT_EQ(colour, fw::Color::RGB(number * 3 + 1, 255 - number * 5, number * 5));
}

// How many helpers started under `executable` so far: each leaves its mark in the folder of
// its name with ".marks" after it.
class StartsCounted {
public:
  explicit StartsCounted(const fs::path& executable) : mMarks(executable.string() + ".marks") {
    fs::create_symlink(PictureHelpers::Executable(), executable);
    fs::create_directory(mMarks);
  }
  int64_t operator()() const { return std::distance(fs::directory_iterator(mMarks), fs::directory_iterator()); }

private:
  fs::path mMarks;
};

// Helpers that say they stay after every whole answer and end all the same (killed from
// outside, say, or gone without a word), before the program hands them the next file or
// once it has, or that take no file any more: a file that reached no living helper has not
// been tried and goes to a fresh one, so that every picture of a drop is kept in its place,
// on one picture thread as on all of them.
class FalseHelperEndsAfterEachAnswer : public FalseHelperTest,
                                       public testing::WithParamInterface<std::tuple<const char*, bool>> {};

TEST_P(FalseHelperEndsAfterEachAnswer, EveryPictureIsKeptInItsPlace) {
  const auto [name, allThreads] = GetParam();
  const fs::path executable = folder.Path() / name;
  const StartsCounted started(executable);
  fw::PictureHelperPool ending{executable,
                               {.ProcessorTime = kProcessorTime, .Standstill = kStandstill, .Answer = kAnswer}};
  constexpr int kFiles = 40;
  std::vector<fw::FolderItem> files;
  for (int number = 0; number < kFiles; ++number)
    files.push_back(fileNaming("fine", colourOf(number), {}, "P" + std::to_string(100 + number)));
  std::vector<std::shared_ptr<fw::Picture>> pictures(kFiles);
  std::atomic<int> answered = 0;
  fw::WorkerPool threads(allThreads ? fw::WorkerPool::ConfiguredWorkers() : 1);
  const EndsAtExit ends(ending);
  for (int number = 0; number < kFiles; ++number)
    threads.Submit([&, number] {
      pictures[static_cast<size_t>(number)] = fw::PictureHelperDecode(ending, 500, 0).Of(files[number]).Fitted;
      ++answered;
    });
  ASSERT_TRUE(testsupport::Eventually([&] { return answered == kFiles; }, 60s))
      << answered << " of " << kFiles << " files answered";
  int kept = 0;
  for (int number = 0; number < kFiles; ++number) {
    SCOPED_TRACE("file " + std::to_string(number));
    expectColourOf(pictures[static_cast<size_t>(number)], number);
    kept += pictures[static_cast<size_t>(number)] != nullptr;
  }
  EXPECT_EQ(kept, kFiles);
  // Each helper served one file at most: they did end after their answers.
  EXPECT_GE(started(), kFiles);
  std::printf("[ figures  ] %s, %d threads: %d of %d pictures kept, %lld helpers started\n", name,
              threads.Workers(), kept, kFiles, static_cast<long long>(started()));
}

INSTANTIATE_TEST_SUITE_P(Ways, FalseHelperEndsAfterEachAnswer,
                         testing::Combine(testing::Values("ends-after-answer", "ends-at-next-file",
                                                          "refuses-next-file"),
                                          testing::Bool()),
                         [](const testing::TestParamInfo<std::tuple<const char*, bool>>& info) {
                           std::string name = std::get<0>(info.param);
                           std::erase(name, '-');
                           return name + (std::get<1>(info.param) ? "OnAllThreads" : "OnOneThread");
                         });

// Tests of helpers taken on several threads at once, which ThreadSanitizer runs too.
class FalseHelperThreads : public FalseHelperTest {};

// The helper a file reached none in is followed by a new one, never by another that served
// before: here every helper that answered ends at its next file, and two wait idle.
TEST_F(FalseHelperThreads, AFileThatReachedNoHelperGoesToANewOneNotToAnotherThatServed) {
  const fs::path executable = folder.Path() / "ends-at-next-file";
  const StartsCounted started(executable);
  fw::PictureHelperPool ending{executable, {.ProcessorTime = 5s, .Standstill = 600s, .Answer = kAnswer}};
  if (ending.Most() < 2) GTEST_SKIP() << "the pool runs one helper at most here";
  const fw::PictureHelperDecode decode(ending, 500, 0);
  auto first = std::async(std::launch::async, [&] { return decode.Of(fileNaming("waits", colourOf(1), {}, "a")); });
  auto second = std::async(std::launch::async, [&] { return decode.Of(fileNaming("waits", colourOf(2), {}, "b")); });
  const EndsAtExit ends(ending);
  // Both busy at once, each with a helper of its own; then let go on to answer.
  std::vector<int> stopped;
  ASSERT_TRUE(testsupport::Eventually([&] {
    stopped.clear();
    for (const int id : ending.RunningIds()) {
      const auto process = testsupport::StatOf(id);
      if (process && process->state == 'T') stopped.push_back(id);
    }
    return stopped.size() == 2;
  }));
  for (const int id : stopped) ::kill(id, SIGCONT);
  expectColourOf(first.get().Fitted, 1);
  expectColourOf(second.get().Fitted, 2);
  ASSERT_EQ(ending.RunningIds().size(), 2u);
  ASSERT_EQ(started(), 2);

  expectColourOf(decode.Of(fileNaming("fine", colourOf(3), {}, "c")).Fitted, 3);
  // The idle one it was handed, ended, and a new one; the other idle one is left alone.
  EXPECT_EQ(started(), 3);
  EXPECT_EQ(ending.RunningIds().size(), 2u);
}

// A file that ends every helper it is handed before a byte of an answer has been tried by two
// of them, and gives no picture: it costs those two helpers, and the pictures around it are
// kept.
class FalseHelperEndsAtOnce : public FalseHelperTest, public testing::WithParamInterface<const char*> {};

TEST_P(FalseHelperEndsAtOnce, AFileEndingEveryHelperCostsTwoHelpersAndOnlyItself) {
  const fs::path executable = folder.Path() / "counted";
  const StartsCounted started(executable);
  fw::PictureHelperPool counted{executable,
                                {.ProcessorTime = kProcessorTime, .Standstill = kStandstill, .Answer = kAnswer}};
  const EndsAtExit ends(counted);
  const fw::PictureHelperDecode decode(counted, 500, 0);

  expectColourOf(decode.Of(fileNaming("fine", colourOf(1), {}, "before")).Fitted, 1);
  ASSERT_EQ(started(), 1);
  const int first = counted.RunningIds().front();
  const auto ending = decode.Of(fileNaming(GetParam()));
  EXPECT_EQ(ending.Fault, fw::HelperFault::None);
  EXPECT_EQ(ending.Fitted, nullptr);
  // The helper it was handed first, and a fresh one.
  EXPECT_EQ(started(), 2) << "the file went to another number of helpers than two";
  EXPECT_TRUE(counted.RunningIds().empty());
  EXPECT_TRUE(reaped(first));
  expectColourOf(decode.Of(fileNaming("fine", colourOf(2), {}, "after")).Fitted, 2);
  EXPECT_EQ(started(), 3);
}

INSTANTIATE_TEST_SUITE_P(Ways, FalseHelperEndsAtOnce, testing::Values("exits", "crashes"),
                         [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// Memory the data limit does not count, the pages of a file of the helper's own mapped
// privately and read-only, counts in what it holds resident: a helper holding it past the
// resident memory it may hold for its file gives no picture, and is ended within a few of the
// program's looks, though it stays and is never still for its patience. The file lies on a
// disk, where its pages are none of the shared memory a helper is held to apart.
TEST_F(FalseHelperTest, AHelperHoldingAFileOfItsOwnPastItsResidentBoundIsEndedWithinAFewLooks) {
  const testsupport::TemporaryDirectory onDisk(PictureHelpers::Executable().parent_path());
  struct statfs system {};
  ASSERT_EQ(::statfs(onDisk.Path().c_str(), &system), 0);
  if (system.f_type == TMPFS_MAGIC) GTEST_SKIP() << "the build folder lies on a tmpfs";
  constexpr int kFewLooks = 3;
  // Looks past which the test ends the helpers itself, so that it fails at once.
  constexpr int kManyLooks = 10;
  std::atomic<int> helper = -1;
  std::atomic<int64_t> bound = std::numeric_limits<int64_t>::max();
  std::atomic<int> looksPast = 0;
  fw::PictureHelperPool looked{
      PictureHelpers::Executable(),
      // Touching its file's pages takes a sanitizer's build several seconds of processor time
      // on a busy machine: the processor bound must not end it first, which would read as a
      // helper gone before its answer. A helper the resident look misses ends within the
      // test's own looks above all the same.
      {.ProcessorTime = 30s, .Standstill = 600s, .Answer = 600s, .BeforeLook = [&](int id) {
         if (looksPast > kManyLooks) {
           ::kill(id, SIGKILL);
           return;
         }
         const std::string held = testsupport::StatusLine(id, "VmRSS:");
         if (id != helper || held.empty() || std::stoll(held) * 1024 <= bound) return;
         if (++looksPast > kManyLooks) ::kill(id, SIGKILL);
       }}};
  const fw::PictureHelperDecode decode(looked, 500, 0);
  expectTheirColour(decode.Of(fileNaming("fine")).Fitted);
  const auto ids = looked.RunningIds();
  ASSERT_EQ(ids.size(), 1u);
  // What it may hold for the file below, its size at rest counted as it is now, which is no
  // less: its own file's pages take it past that.
  constexpr int64_t kMostHandedBytes = 4096;
  const std::string rest = testsupport::StatusLine(ids.front(), "VmRSS:");
  ASSERT_FALSE(rest.empty());
  bound = fw::PictureHelperWatch::MemoryLimit(std::stoll(rest) * 1024, kMostHandedBytes);
  const auto file =
      fileNaming("mapsown", "\x10\x80\xF0", std::to_string(bound + (int64_t{8} << 20)) + " " + onDisk.Path().string());
  ASSERT_LE(static_cast<int64_t>(fs::file_size(file.Path())), kMostHandedBytes);
  helper = ids.front();

  auto decoding = std::async(std::launch::async, [&] { return decode.Of(file); });
  const EndsAtExit ending(looked);
  ASSERT_EQ(decoding.wait_for(180s), std::future_status::ready) << "the helper was not ended";
  const auto answer = decoding.get();
  EXPECT_EQ(answer.Fault, fw::HelperFault::None);
  EXPECT_EQ(answer.Fitted, nullptr);
  EXPECT_GE(looksPast, 1) << "the helper never held its file past the bound";
  EXPECT_LE(looksPast, kFewLooks);
  EXPECT_FALSE(running(looked, helper));
  EXPECT_TRUE(reaped(helper));
}

// A take that sees two new helpers fail says helpers cannot work; a take beside it whose new
// helper gets ready after that says they do, and the next take that finds no helper idle
// tries a new one again instead of answering at once that helpers cannot work.
TEST_F(FalseHelperThreads, ANewHelperOfATakeThatGetsReadyLetsTheNextTakeTryHelpersAgain) {
  const fs::path executable = folder.Path() / "ready-when-continued";
  fs::create_symlink(PictureHelpers::Executable(), executable);
  fw::PictureHelperPool unsure{executable, {.ProcessorTime = 5s, .Standstill = 600s, .Answer = 60s}};
  if (unsure.Most() < 2) GTEST_SKIP() << "the pool runs one helper at most here";
  const auto stoppedBeforeReady = [&](int except) {
    for (const int id : unsure.RunningIds()) {
      const auto process = testsupport::StatOf(id);
      if (id != except && process && process->state == 'T') return id;
    }
    return -1;
  };

  auto beside = std::async(std::launch::async, [&] { return unsure.Take(); });
  const EndsAtExit ends(unsure);
  int besideHelper = -1;
  ASSERT_TRUE(testsupport::Eventually([&] { return (besideHelper = stoppedBeforeReady(-1)) > 0; }))
      << "the take beside started no helper";
  // Meanwhile new helpers fail: there is none to start.
  fs::remove(executable);
  const auto failing = unsure.Take();
  EXPECT_FALSE(failing);
  ASSERT_EQ(failing.Fault, fw::HelperFault::Missing);
  fs::create_symlink(PictureHelpers::Executable(), executable);
  ::kill(besideHelper, SIGCONT);
  ASSERT_EQ(beside.wait_for(30s), std::future_status::ready);
  auto held = beside.get();
  ASSERT_TRUE(held);

  auto next = std::async(std::launch::async, [&] { return unsure.Take(); });
  // Its new helper, once started, is let go on to say it is ready.
  ASSERT_TRUE(testsupport::Eventually([&] {
    if (const int id = stoppedBeforeReady(besideHelper); id > 0) ::kill(id, SIGCONT);
    return next.wait_for(0s) == std::future_status::ready;
  }, 30s));
  auto third = next.get();
  EXPECT_TRUE(third) << "no helper, as helpers cannot work";
  EXPECT_EQ(third.Fault, fw::HelperFault::None);
  unsure.End(std::move(third));
  unsure.End(std::move(held));
}

}  // namespace
