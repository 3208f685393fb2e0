#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <QColor>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QRect>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <system_error>
#include <vector>

#include "desktop/DragSource.h"
#include "desktop/OwnDisplay.h"
#include "desktop/ScreenPictures.h"
#include "desktop/StartedProgram.h"
#include "desktop/XActions.h"
#include "framework/media/PictureHelperService.h"
#include "framework/media/TrickPictures.h"
#include "support/ProcStatus.h"
#include "support/RunProgram.h"
#include "support/TemporaryDirectory.h"

// One slow file dropped alone on a page of 30 pictures: a 16 x 16 PNG whose image data goes
// on for 8 GB of zeros past its rows, which libpng inflates to the end after the last row, so
// that a picture helper works on it until a limit of the helper ends it. While it works, the
// pointer moves onto another picture with real X motion and the window frames it, as read
// from the screen Xvfb keeps in a file (under-window-manager.sh); the helper is seen at work
// in /proc before the move and still after the frame showed. Then the program is idle again,
// its page and its store holding the 30 pictures, the slow file skipped.
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using xactions::ClickAt;
using xactions::PointerTo;
using xactions::WaitUntil;

constexpr int kPictures = 30;
// The page (380 x 560 at canvas 20, 20) lays 30 pictures out in 5 x 7 cells of 76 x 80; the
// canvas lies at (1, 71) in the window.
constexpr int kColumns = 5;
constexpr int kRows = 7;
const QSize kCell(76, 80);
const QPoint kPageInWindow(1 + 20, 71 + 20);
const QColor kPictureColour(200, 40, 40);
// The inner line of the frame around the cell under the pointer (PagePointing).
const QColor kInnerFrame(0x00, 0x44, 0xFF);
// The progress strip, in the window, and its colour.
const QRect kStripInWindow(5, 64, 410, 5);
const QColor kStripColour(0, 204, 205);
// Colours this close, summed over the channels, count as one.
constexpr int kNear = 40;

// A file of 8 MB that takes some 25 seconds of a core to read without limits.
constexpr int64_t kEndlessImageBytes = int64_t{8} << 30;
constexpr const char* kHelperName = "bildseite-picture-helper";

// Bounds against a hang only, generous for a loaded test machine; the test prints what it
// measured.
constexpr auto kAppearing = 30s;
constexpr auto kFraming = 10s;
constexpr auto kHelperAtWork = 30s;
// Past the minute the program waits for a helper that neither answers nor uses up its
// processor time, as one at low priority on a busy machine may.
constexpr auto kIdleAgain = 90s;
// What a helper may use of the processor to start (its decoders loaded, Qt's pool
// started); one past it is at work on a file.
constexpr double kStartingSeconds = 1.0;
// How long a helper is watched for processor time it goes on using.
constexpr auto kWatched = 500ms;

// The store a program left behind, in the program's own format, which it reads itself:
// 30 pictures of one colour.
void writeStore(const fs::path& temporary) {
  const fs::path own = temporary / ("bildseite-" + std::to_string(::geteuid()));
  fs::create_directories(own / "Tempo");
  fs::permissions(own, fs::perms::owner_all, fs::perm_options::replace);
  QImage picture(150, 100, QImage::Format_RGB32);
  picture.fill(kPictureColour);
  for (int i = 0; i < kPictures; ++i)
    picture.save(QString::fromStdString((own / "Tempo" / ("Bild" + std::to_string(i))).string()), "PPM");
}

fs::path storeOf(const StartedProgram& program) {
  return program.Home() / "run" / ("bildseite-" + std::to_string(::geteuid())) / "Tempo";
}

double milliseconds(Clock::duration duration) {
  return std::chrono::duration<double, std::milli>(duration).count();
}

// The program's picture helpers now (its children running the helper executable, zombies
// left out) with the processor seconds each has used.
std::map<int, double> helpersOf(int program) {
  static const double ticksPerSecond = static_cast<double>(::sysconf(_SC_CLK_TCK));
  std::map<int, double> helpers;
  for (int id : testsupport::ProcessIds()) {
    if (fs::path(testsupport::CommandOf(id)).filename() != kHelperName) continue;
    const auto process = testsupport::StatOf(id);
    if (!process || process->parent != program || process->state == 'Z') continue;
    helpers[id] = static_cast<double>(process->ticks) / ticksPerSecond;
  }
  return helpers;
}

struct HelperAtWork {
  int id;
  double seconds;  // processor time used when last seen
};

// A helper of the program past its start that goes on using the processor while it is
// watched; `only` restricts the look to that one.
std::optional<HelperAtWork> helperAtWork(int program, std::optional<int> only = std::nullopt) {
  const auto before = helpersOf(program);
  QTest::qWait(static_cast<int>(kWatched.count()));
  for (const auto& [id, seconds] : helpersOf(program)) {
    if (only && id != *only) continue;
    const auto earlier = before.find(id);
    if (earlier != before.end() && seconds > earlier->second && earlier->second >= kStartingSeconds)
      return HelperAtWork{id, seconds};
  }
  return std::nullopt;
}

QRect cellOnScreen(QPoint window, int column, int row) {
  return QRect(window + kPageInWindow + QPoint((column - 1) * kCell.width(), (row - 1) * kCell.height()), kCell);
}

// Whether the screen shows the frame around the cell: its inner line, two pixels wide,
// along at least half the cell's outline.
bool framed(const QRect& cell) {
  const QImage shown = screenpictures::FromScreenFile(cell.adjusted(-3, -3, 3, 3));
  int64_t lined = 0;
  for (int y = 0; y < shown.height(); ++y)
    for (int x = 0; x < shown.width(); ++x)
      lined += screenpictures::Near(QColor(shown.pixel(x, y)), kInnerFrame, kNear);
  return lined > 2 * (cell.width() + cell.height());
}

// How many cells show a picture in their middle, counted row by row.
int cellsShowingPictures(QPoint window) {
  int showing = 0;
  for (int row = 1; row <= kRows; ++row)
    for (int column = 1; column <= kColumns; ++column)
      showing += screenpictures::Near(screenpictures::ColourAt(cellOnScreen(window, column, row).center()),
                                      kPictureColour, kNear);
  return showing;
}

bool stripShown(QPoint window) {
  return screenpictures::RowShows(kStripInWindow.translated(window), 2, kStripColour, kNear);
}

struct CoresCase {
  const char* name;
  StartedProgram::Cores cores;
};

void PrintTo(const CoresCase& c, std::ostream* out) { *out << c.name; }

class SlowFileDropTest : public ::testing::TestWithParam<CoresCase> {
protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(xactions::ExpectOnAScreenWithItsFile());
    std::ofstream(mFiles / "Langsam.png", std::ios::binary)
        << trickpictures::PNGWithEndlessImageData(kEndlessImageBytes);
    mSource.setWindowTitle(QStringLiteral("Quelle"));
    mSource.setGeometry(100, 650, 160, 160);
    mSource.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&mSource));
  }

  testsupport::TemporaryDirectory mFiles;
  DragSource mSource;
};

TEST_P(SlowFileDropTest, ThePageFramesPicturesWhileAHelperWorksOnTheFileAndKeepsItsThirtyPictures) {
  StartedProgram program(writeStore, GetParam().cores);
  ASSERT_TRUE(program.Started());
  const std::optional<QRect> main = program.AwaitWindow("bildseite");
  ASSERT_TRUE(main.has_value()) << program.Output();
  const QPoint window = main->topLeft();
  const QPoint outside = window + QPoint(-120, 200);
  PointerTo(outside);
  ASSERT_TRUE(WaitUntil([&] { return cellsShowingPictures(window) == kPictures; }, kAppearing))
      << "the page of 30 did not show: " << cellsShowingPictures(window) << " pictures";

  // Pointing with nothing else going on.
  const QRect calmCell = cellOnScreen(window, 2, 2);
  ASSERT_FALSE(framed(calmCell));
  PointerTo(calmCell.center());
  const auto calmPointed = Clock::now();
  ASSERT_TRUE(WaitUntil([&] { return framed(calmCell); }, kFraming, 5ms)) << "pointing frames no picture";
  const double calmFraming = milliseconds(Clock::now() - calmPointed);
  PointerTo(outside);
  ASSERT_TRUE(WaitUntil([&] { return !framed(calmCell); }, kFraming)) << "the frame stays after the pointer left";

  const auto dropped = Clock::now();
  mSource.Drag(mFiles / "Langsam.png", window + QPoint(210, 371));
  std::optional<HelperAtWork> before;
  ASSERT_TRUE(WaitUntil([&] { return (before = helperAtWork(program.Id())).has_value(); }, kHelperAtWork))
      << "no picture helper worked on the file";

  // Another picture than the one under the drop, which the pointer may have framed.
  const QRect busyCell = cellOnScreen(window, 4, 6);
  ASSERT_FALSE(framed(busyCell));
  PointerTo(busyCell.center());
  const auto busyPointed = Clock::now();
  const bool busyFramed = WaitUntil([&] { return framed(busyCell); }, kFraming, 5ms);
  const double busyFraming = milliseconds(Clock::now() - busyPointed);
  EXPECT_TRUE(busyFramed) << "pointing frames no picture while the helper works";
  const bool loading = stripShown(window);
  const std::optional<HelperAtWork> after = helperAtWork(program.Id(), before->id);
  EXPECT_TRUE(after.has_value()) << "the helper had stopped working when the frame showed";
  EXPECT_TRUE(loading) << "the load had ended when the frame showed";

  PointerTo(outside);
  const bool idle = WaitUntil([&] { return !stripShown(window) && helpersOf(program.Id()).empty(); }, kIdleAgain);
  const double dropToIdle = milliseconds(Clock::now() - dropped);
  EXPECT_TRUE(idle) << "the load or its helpers go on";
  ASSERT_TRUE(program.Running()) << program.Output();
  // The slow file gave no picture: it is skipped, as a file past a helper's limit is.
  EXPECT_TRUE(fs::exists(storeOf(program) / ("Bild" + std::to_string(kPictures - 1))));
  EXPECT_FALSE(fs::exists(storeOf(program) / ("Bild" + std::to_string(kPictures)))) << "the slow file was stored";
  EXPECT_TRUE(WaitUntil([&] { return cellsShowingPictures(window) == kPictures; }, kAppearing))
      << "the page shows " << cellsShowingPictures(window) << " pictures";

  std::printf("[ figures  ] %s: pointing to framed %.0f ms calm, %.0f ms while the helper worked "
              "(%.1f s of processor before, %.1f s after); drop to idle %.1f s\n",
              GetParam().name, calmFraming, busyFraming, before->seconds, after ? after->seconds : -1.0,
              dropToIdle / 1000.0);
  RecordProperty("calm_framing_ms", std::to_string(static_cast<int>(calmFraming)));
  RecordProperty("busy_framing_ms", std::to_string(static_cast<int>(busyFraming)));
}

INSTANTIATE_TEST_SUITE_P(Cores, SlowFileDropTest,
                         ::testing::Values(CoresCase{"AllCores", StartedProgram::Cores::kAll},
                                           CoresCase{"FirstCoreOnly", StartedProgram::Cores::kFirstOnly}),
                         [](const auto& info) { return std::string(info.param.name); });

// A folder of a slow file and two photos dropped on a page of 30, with the program on two
// cores; all three are touched every 50 ms during the load (a sync tool at work), so that
// each has changed at its turn and is read again, which the picture threads do as they did
// the first read: pointing frames a picture each time it is tried while the load runs.
constexpr auto kFramingWhileFilesAreReadAgain = 3s;

TEST(TouchedFilesDropTest, ThePageFramesPicturesWhileChangedFilesAreReadAgain) {
  ASSERT_NO_FATAL_FAILURE(xactions::ExpectOnAScreenWithItsFile());
  testsupport::TemporaryDirectory files;
  const fs::path folder = files / "Ordner";
  fs::create_directory(folder);
  const std::string slow = trickpictures::PNGWithEndlessImageData(kEndlessImageBytes);
  std::ofstream(folder / "a-langsam.png", std::ios::binary) << slow;
  QImage photo(300, 200, QImage::Format_RGB32);
  photo.fill(kPictureColour);
  for (const char* name : {"b-foto.jpg", "c-foto.jpg"})
    ASSERT_TRUE(photo.save(QString::fromStdString((folder / name).string()), "JPEG"));
  DragSource source;
  source.setWindowTitle(QStringLiteral("Quelle"));
  source.setGeometry(100, 650, 160, 160);
  source.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&source));

  StartedProgram program(writeStore, StartedProgram::Cores::kFirstTwo);
  ASSERT_TRUE(program.Started());
  const std::optional<QRect> main = program.AwaitWindow("bildseite");
  ASSERT_TRUE(main.has_value()) << program.Output();
  const QPoint window = main->topLeft();
  const QPoint outside = window + QPoint(-120, 200);
  PointerTo(outside);
  ASSERT_TRUE(WaitUntil([&] { return cellsShowingPictures(window) == kPictures; }, kAppearing));

  // The touching runs on the event loop's timer, between the test's own waits.
  QTimer toucher;
  QObject::connect(&toucher, &QTimer::timeout, [&] {
    std::error_code ignored;
    for (const char* name : {"a-langsam.png", "b-foto.jpg", "c-foto.jpg"})
      fs::last_write_time(folder / name, fs::file_time_type::clock::now(), ignored);
  });
  toucher.start(50);
  source.Drag(folder, window + QPoint(210, 371));
  ASSERT_TRUE(WaitUntil([&] { return stripShown(window); }, kAppearing)) << "the load did not start";

  double slowest = 0;
  int tries = 0;
  const std::vector<std::pair<int, int>> cells{{2, 2}, {4, 3}, {1, 6}, {3, 4}};
  while (stripShown(window)) {
    const auto& [column, row] = cells[static_cast<size_t>(tries++) % cells.size()];
    const QRect cell = cellOnScreen(window, column, row);
    PointerTo(cell.center());
    const auto pointed = Clock::now();
    const bool shown = WaitUntil([&] { return framed(cell); }, kFramingWhileFilesAreReadAgain, 5ms);
    // A load that ended meanwhile draws the page anew, without the frame.
    if (!stripShown(window)) break;
    EXPECT_TRUE(shown) << "pointing framed no picture during the load";
    slowest = std::max(slowest, milliseconds(Clock::now() - pointed));
    PointerTo(outside);
    WaitUntil([&] { return !framed(cell); }, kFraming);
    // A person points now and then, leaving the cores to the load in between.
    QTest::qWait(250);
  }
  toucher.stop();
  EXPECT_GE(tries, 3) << "the load ended before the page was tried";
  ASSERT_TRUE(program.Running()) << program.Output();
  // The photos were stored after the page's 30; the slow file gave nothing.
  EXPECT_TRUE(
      WaitUntil([&] { return fs::exists(storeOf(program) / ("Bild" + std::to_string(kPictures + 1))); }, kIdleAgain));
  EXPECT_FALSE(fs::exists(storeOf(program) / ("Bild" + std::to_string(kPictures + 2))));
  std::printf("[ figures  ] two cores, files touched every 50 ms: %d pointings during the load, the slowest "
              "framed in %.0f ms\n",
              tries, slowest);
}

// Two slow files in another format than the store's, left in the store by an earlier run
// (Bild7 and Bild19, pictures 8 and 20): after a restart the page shows its 28 other
// pictures while helpers work on the two apart from the window, pointing frames a picture
// each time it is tried meanwhile, and the two files, which give no picture, are not tried
// again.
constexpr auto kFramingWhileStoreFilesDecode = 3s;
constexpr auto kHelpersDone = 1s;

TEST(SlowStoreFilesTest, ThePageShowsAndFramesItsPicturesWhileHelpersWorkOnTwoSlowStoreFiles) {
  ASSERT_NO_FATAL_FAILURE(xactions::ExpectOnAScreenWithItsFile());
  const std::string slow = trickpictures::PNGWithEndlessImageData(kEndlessImageBytes);
  const auto slowFile = [](const fs::path& temporary, int number) {
    return temporary / ("bildseite-" + std::to_string(::geteuid())) / "Tempo" / ("Bild" + std::to_string(number));
  };
  StartedProgram program([&](const fs::path& temporary) {
    writeStore(temporary);
    for (int number : {7, 19}) std::ofstream(slowFile(temporary, number), std::ios::binary | std::ios::trunc) << slow;
  });
  ASSERT_TRUE(program.Started());
  const std::optional<QRect> main = program.AwaitWindow("bildseite");
  ASSERT_TRUE(main.has_value()) << program.Output();
  const QPoint window = main->topLeft();
  const QPoint outside = window + QPoint(-120, 200);
  PointerTo(outside);
  ASSERT_TRUE(WaitUntil([&] { return cellsShowingPictures(window) == kPictures - 2; }, kAppearing))
      << "the page shows " << cellsShowingPictures(window) << " pictures";

  // Nothing else asks for a helper: one running works on a store file. A machine busy with
  // other work may have the program show its page only once they are done; the frames are
  // then measured all the same.
  std::string busyFramings;
  for (const auto& [column, row] : {std::pair{2, 2}, std::pair{4, 3}, std::pair{1, 6}}) {
    const QRect cell = cellOnScreen(window, column, row);
    PointerTo(cell.center());
    const auto pointed = Clock::now();
    EXPECT_TRUE(WaitUntil([&] { return framed(cell); }, kFramingWhileStoreFilesDecode, 5ms))
        << "pointing framed no picture while a helper worked on a store file";
    busyFramings += std::to_string(static_cast<int>(milliseconds(Clock::now() - pointed))) + " ms" +
                    (helpersOf(program.Id()).empty() ? " (no helper at work) " : " ");
    PointerTo(outside);
    ASSERT_TRUE(WaitUntil([&] { return !framed(cell); }, kFraming)) << "the frame stays after the pointer left";
  }

  // The second file's helper starts moments after the first file's ends: the helpers are
  // done once none has run for a while.
  auto quietSince = Clock::now();
  ASSERT_TRUE(WaitUntil(
      [&] {
        if (!helpersOf(program.Id()).empty()) quietSince = Clock::now();
        return Clock::now() - quietSince >= kHelpersDone;
      },
      kIdleAgain))
      << "the helpers go on";
  const QRect quietCell = cellOnScreen(window, 3, 5);
  PointerTo(quietCell.center());
  const auto quietPointed = Clock::now();
  EXPECT_TRUE(WaitUntil([&] { return framed(quietCell); }, kFraming, 5ms));
  const double quietFraming = milliseconds(Clock::now() - quietPointed);
  PointerTo(outside);
  // The two files gave no picture; drawing the page again hands them to no helper.
  EXPECT_FALSE(WaitUntil([&] { return !helpersOf(program.Id()).empty(); }, 2s)) << "a store file was tried again";
  EXPECT_EQ(cellsShowingPictures(window), kPictures - 2);
  ASSERT_TRUE(program.Running()) << program.Output();
  std::printf("[ figures  ] pointing to framed while the store files decoded: %s; quiet %.0f ms\n",
              busyFramings.c_str(), quietFraming);
}

}  // namespace

namespace {

// The close light (4, 4 in the window, 16 x 16) pressed while a helper works on a slow store
// file: the helper is ended at once, not when its processor time for the file runs out, and
// the program ends with no helper left behind.
TEST(CloseWhileAHelperWorksTest, TheCloseLightEndsTheHelperAtOnceAndTheProgramLeavesNone) {
  ASSERT_NO_FATAL_FAILURE(xactions::ExpectOnAScreenWithItsFile());
  const std::string slow = trickpictures::PNGWithEndlessImageData(kEndlessImageBytes);
  StartedProgram program([&](const fs::path& temporary) {
    writeStore(temporary);
    const fs::path slowFile = temporary / ("bildseite-" + std::to_string(::geteuid())) / "Tempo" / "Bild7";
    std::ofstream(slowFile, std::ios::binary | std::ios::trunc) << slow;
  });
  ASSERT_TRUE(program.Started());
  const std::optional<QRect> main = program.AwaitWindow("bildseite");
  ASSERT_TRUE(main.has_value()) << program.Output();
  const int programId = program.Id();
  std::optional<HelperAtWork> helper;
  ASSERT_TRUE(WaitUntil([&] { return (helper = helperAtWork(programId)).has_value(); }, kHelperAtWork))
      << "no helper went to work on the store file";

  ClickAt(main->topLeft() + QPoint(12, 12));
  const auto clicked = Clock::now();
  // What the helper had used when it was last seen: its processor time, not the wall's,
  // says whether it was ended or ran out its time, however busy the machine.
  double lastSeen = helper->seconds;
  ASSERT_TRUE(WaitUntil(
      [&] {
        const auto now = helpersOf(programId);
        if (const auto it = now.find(helper->id); it != now.end()) lastSeen = it->second;
        return !program.Running();
      },
      kIdleAgain, 5ms))
      << "the program did not end";
  const double gone = milliseconds(Clock::now() - clicked);
  EXPECT_LT(lastSeen, static_cast<double>(fw::PictureHelperService::kProcessorSeconds))
      << "the helper ran out its time for the file instead of being ended";
  EXPECT_TRUE(WaitUntil([&] { return ::kill(helper->id, 0) != 0; }, kFraming)) << "the helper outlived the program";
  std::printf("[ figures  ] close light to program gone: %.0f ms; helper ended at %.2f s of processor time\n", gone,
              lastSeen);
}

}  // namespace

namespace {

// A folder of pictures dropped on the page, every third a large progressive JPEG of noise
// that its helper takes a while over and the others small, so that pictures later in the
// folder are ready before earlier ones, with the slow file after the first large one, and
// the program ended while helpers work on them, once the load has stored a few: through the
// window manager (openbox closes the active window on Alt+F4, as a title bar's close does),
// whose closing of the last window ends the program; by another program destroying the
// window (xdotool windowclose, XDestroyWindow), which ends it the same way; by a signal; or
// with the close light, whose quit comes while the stopped load waits for the files its
// threads began. Every way ends every helper at once, not when its processor time for its
// file runs out, and the program ends with no helper left behind; all but the close light
// keep the store, and it holds the folder's first pictures in their order, none missing
// between them. The window is destroyed as well while another window of the program stands
// open over it: the tool window, the help window, or a message (of a PDF that cannot be
// saved); the program ends all the same.
constexpr int kFirstSmall = 4;
constexpr int kSlowPictures = 9;
constexpr int kDroppedFiles = kFirstSmall + 3 * kSlowPictures;
constexpr int kEndlessFile = kFirstSmall + 1;
const QSize kSlowPicture(4000, 3000);
// The middle of a slow picture; the small ones are of one colour each.
const QColor kSlowMiddle(0, 0, 0);
// The program ends in well under a second, under the sanitizers too; a program that waits
// for its helpers' limits instead runs on past this.
constexpr auto kClosed = 20s;

struct CloseCase {
  const char* name;
  // Closes the program's main window: its X window id and its content area on the screen.
  void (*close)(const std::string& window, const QRect& main);
  bool storeKept;
  // Opens another window of the program over the main window first, where one is given.
  void (*open)(StartedProgram& program, const QRect& main) = nullptr;
  // Sent to the program instead, where not 0.
  int signal = 0;
};

void PrintTo(const CloseCase& c, std::ostream* out) { *out << c.name; }

void altF4(const std::string& window, const QRect& /*main*/) {
  // The drag's source took the focus: the key goes to the program's window.
  xactions::Xdotool({"windowactivate", "--sync", window, "key", "alt+F4"});
}

void windowClose(const std::string& window, const QRect& /*main*/) { xactions::Xdotool({"windowclose", window}); }

void closeLight(const std::string& /*window*/, const QRect& main) { ClickAt(main.topLeft() + QPoint(12, 12)); }

// A click on a picture of the page opens the tool window beside it.
void openToolWindow(StartedProgram& program, const QRect& main) {
  const QRect cell = cellOnScreen(main.topLeft(), 2, 2);
  PointerTo(main.topLeft() + QPoint(-120, 200));
  ASSERT_TRUE(WaitUntil([&] { return cellsShowingPictures(main.topLeft()) == kPictures; }, kAppearing))
      << "the page of 30 did not show";
  ClickAt(cell.center());
  ASSERT_TRUE(program.AwaitToolWindow(main).has_value()) << "no tool window opened\n" << program.Output();
}

// The help button (its canvas at 372, 12, 42 x 50).
void openHelpWindow(StartedProgram& program, const QRect& main) {
  ClickAt(main.topLeft() + QPoint(372 + 21, 12 + 25));
  ASSERT_TRUE(program.AwaitWindow("Ohne Titel").has_value()) << "no help window opened\n" << program.Output();
}

// The PDF button (its canvas at 246, 12, 50 x 50); the save dialog proposes "Seite.pdf" in the
// home folder, where a link to a folder that is not there stands: the save fails, and a
// message says so. The message, without a title of its own, bears the program's name.
void openMessage(StartedProgram& program, const QRect& main) {
  fs::create_symlink(program.Home() / "fehlt" / "Seite.pdf", program.Home() / "Seite.pdf");
  ClickAt(main.topLeft() + QPoint(246 + 25, 12 + 25));
  ASSERT_TRUE(WaitUntil(
      [&] {
        const auto dialogs = program.VisibleWindows("Save As");
        return dialogs.size() == 1 &&
               testsupport::RunProgram("xdotool", {"getactivewindow"}).out == dialogs.front() + "\n";
      },
      kAppearing))
      << "no save dialog opened and took the keyboard\n" << program.Output();
  xactions::Xdotool({"key", "--clearmodifiers", "Return"});
  ASSERT_TRUE(WaitUntil([&] { return program.VisibleWindows("bildseite").size() == 2; }, kAppearing))
      << "no message came\n" << program.Output();
}

// Small picture `k`'s colour: no two alike, none near a slow picture's middle.
QColor smallColour(int k) { return QColor(60 + 90 * (k % 3), 60 + 90 * (k / 3 % 3), 60 + 90 * (k / 9 % 3)); }

// The dropped folder, and the middle colour of each of its pictures in their order (the slow
// file is none).
std::vector<QColor> writeDropped(const fs::path& files, const fs::path& folder) {
  QImage slow(kSlowPicture, QImage::Format_RGB32);
  std::mt19937 random(20261216);
  for (int y = 0; y < slow.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(slow.scanLine(y));
    for (int x = 0; x < slow.width(); ++x) row[x] = 0xFF000000u | (random() & 0xFFFFFFu);
  }
  QPainter(&slow).fillRect(QRect(QPoint(), kSlowPicture / 3).translated(kSlowPicture.width() / 3,
                                                                       kSlowPicture.height() / 3), kSlowMiddle);
  const fs::path slowFile = files / "langsam.jpg";
  QImageWriter writer(QString::fromStdString(slowFile.string()), "jpeg");
  writer.setQuality(90);
  writer.setProgressiveScanWrite(true);
  EXPECT_TRUE(writer.write(slow)) << writer.errorString().toStdString();
  fs::create_directory(folder);
  std::vector<QColor> middles;
  for (int i = 0, small = 0; i < kDroppedFiles; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "Bild%03d", i + 1);
    if (i == kEndlessFile) {
      std::ofstream(folder / (std::string(name) + ".png"), std::ios::binary)
          << trickpictures::PNGWithEndlessImageData(kEndlessImageBytes);
      continue;
    }
    if (i >= kFirstSmall && (i - kFirstSmall) % 3 == 0) {
      fs::create_hard_link(slowFile, folder / (std::string(name) + ".jpg"));
      middles.push_back(kSlowMiddle);
      continue;
    }
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(smallColour(small));
    EXPECT_TRUE(picture.save(QString::fromStdString((folder / (std::string(name) + ".png")).string())));
    middles.push_back(smallColour(small++));
  }
  return middles;
}

// The number of store files from `first` on, in a row.
int storedFrom(const fs::path& store, int first) {
  int count = 0;
  while (fs::exists(store / ("Bild" + std::to_string(first + count)))) ++count;
  return count;
}

QColor middleOf(const fs::path& file) {
  const QImage picture(QString::fromStdString(file.string()));
  return picture.isNull() ? QColor() : QColor(picture.pixel(picture.width() / 2, picture.height() / 2));
}

class CloseDuringALoadTest : public ::testing::TestWithParam<CloseCase> {};

TEST_P(CloseDuringALoadTest, EndsEveryHelperAtOnceAndTheProgramLeavesNone) {
  ASSERT_NO_FATAL_FAILURE(xactions::ExpectOnAScreenWithItsFile());
  testsupport::TemporaryDirectory files;
  const fs::path folder = files / "Bilder";
  const std::vector<QColor> dropped = writeDropped(files.Path(), folder);
  DragSource source;
  source.setWindowTitle(QStringLiteral("Quelle"));
  source.setGeometry(100, 650, 160, 160);
  source.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&source));

  StartedProgram program(writeStore);
  ASSERT_TRUE(program.Started());
  const std::optional<QRect> main = program.AwaitWindow("bildseite");
  ASSERT_TRUE(main.has_value()) << program.Output();
  const std::vector<std::string> windows = program.VisibleWindows("bildseite");
  ASSERT_EQ(windows.size(), 1u);
  const int programId = program.Id();
  source.Drag(folder, main->topLeft() + QPoint(210, 371));
  // The first slow picture's turn: the small ones before it are stored.
  ASSERT_TRUE(WaitUntil([&] { return storedFrom(storeOf(program), kPictures) >= kFirstSmall; }, kHelperAtWork))
      << "the load stored " << storedFrom(storeOf(program), kPictures) << " pictures";
  if (GetParam().open != nullptr) {
    ASSERT_NO_FATAL_FAILURE(GetParam().open(program, *main));
  }

  // What each helper had used when it was last seen: its processor time, not the wall's,
  // says whether it was ended or ran out its time, however busy the machine.
  std::map<int, double> lastSeen = helpersOf(programId);
  ASSERT_FALSE(lastSeen.empty());
  // Counted from before the key or the click, which take their time to arrive.
  const auto pressed = Clock::now();
  if (GetParam().signal != 0)
    ::kill(programId, GetParam().signal);
  else
    GetParam().close(windows.front(), *main);
  ASSERT_TRUE(WaitUntil(
      [&] {
        for (const auto& [id, seconds] : helpersOf(programId)) lastSeen[id] = seconds;
        return !program.Running();
      },
      kClosed, 5ms))
      << "the program did not end";
  const double gone = milliseconds(Clock::now() - pressed);
  double most = 0;
  for (const auto& [id, seconds] : lastSeen) {
    most = std::max(most, seconds);
    EXPECT_LT(seconds, static_cast<double>(fw::PictureHelperService::kProcessorSeconds))
        << "helper " << id << " ran out its time for a file instead of being ended";
  }
  EXPECT_TRUE(WaitUntil(
      [&] {
        return std::all_of(lastSeen.begin(), lastSeen.end(),
                           [](const auto& seen) { return ::kill(seen.first, 0) != 0; });
      },
      kFraming))
      << "a helper outlived the program";
  int kept = 0;
  if (GetParam().storeKept) {
    for (int i = 0; i < kPictures; ++i)
      EXPECT_TRUE(fs::exists(storeOf(program) / ("Bild" + std::to_string(i)))) << "Bild" << i << " is gone";
    // The dropped pictures kept follow the page's in the folder's order, from its first on.
    kept = storedFrom(storeOf(program), kPictures);
    EXPECT_GE(kept, kFirstSmall);
    for (int i = 0; i < kept; ++i) {
      const QColor stored = middleOf(storeOf(program) / ("Bild" + std::to_string(kPictures + i)));
      EXPECT_TRUE(screenpictures::Near(stored, dropped[static_cast<size_t>(i)], kNear))
          << "dropped picture " << i + 1 << " of the " << kept << " kept is " << stored.name().toStdString()
          << ", not " << dropped[static_cast<size_t>(i)].name().toStdString();
    }
  }
  std::printf("[ figures  ] %s to program gone: %.0f ms; %zu helpers, the busiest ended at %.2f s of processor "
              "time; %d of the %zu dropped pictures kept\n",
              GetParam().name, gone, lastSeen.size(), most, kept, dropped.size());
}

INSTANTIATE_TEST_SUITE_P(Ways, CloseDuringALoadTest,
                         ::testing::Values(CloseCase{"AltF4", &altF4, true},
                                           CloseCase{"WindowClose", &windowClose, true},
                                           CloseCase{"CloseLight", &closeLight, false},
                                           CloseCase{"WindowCloseOverToolWindow", &windowClose, true, &openToolWindow},
                                           CloseCase{"WindowCloseOverHelpWindow", &windowClose, true, &openHelpWindow},
                                           CloseCase{"WindowCloseOverMessage", &windowClose, true, &openMessage},
                                           CloseCase{"SIGTERM", nullptr, true, nullptr, SIGTERM},
                                           CloseCase{"SIGINT", nullptr, true, nullptr, SIGINT},
                                           CloseCase{"SIGHUP", nullptr, true, nullptr, SIGHUP}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// The X server killed under the program (a crashed server, a session's end) while it loads a
// dropped folder, a helper at work on a file: the program ends within seconds, by no signal
// and no abort, says why on its error output, ending its helpers and keeping its store a clean prefix of the drop; it lets
// go of the running copy, so a start on another display runs and shows its window. The
// program runs on a display of the test's own, where a drag source of its own drops.
constexpr auto kDisplayGone = 15s;

TEST(DisplayGoneTest, TheProgramEndsWithinSecondsAndTheNextStartRuns) {
  ASSERT_NO_FATAL_FAILURE(xactions::ExpectOnAScreenWithItsFile());
  testsupport::TemporaryDirectory files;
  const fs::path folder = files / "Bilder";
  const std::vector<QColor> dropped = writeDropped(files.Path(), folder);
  OwnDisplay display;
  ASSERT_TRUE(display.Ready()) << "no Xvfb of the test's own";
  StartedProgram program(writeStore, StartedProgram::Cores::kAll, {.display = display.Name(), .home = {}});
  ASSERT_TRUE(program.Started());
  const int programId = program.Id();
  QProcess source;
  source.setProcessEnvironment(display.Environment());
  source.setStandardInputFile(QProcess::nullDevice());
  source.start(QStringLiteral(BILDSEITE_DRAG_SOURCE),
               {QString::fromStdString(folder.string()), QString::number(programId)});
  ASSERT_TRUE(WaitUntil(
      [&] { return storedFrom(storeOf(program), kPictures) >= kFirstSmall && !helpersOf(programId).empty(); },
      kHelperAtWork))
      << "the load stored " << storedFrom(storeOf(program), kPictures) << " pictures\n" << program.Output();

  std::map<int, double> helpers = helpersOf(programId);
  display.Kill();
  const auto killed = Clock::now();
  ASSERT_TRUE(WaitUntil(
      [&] {
        for (const auto& [id, seconds] : helpersOf(programId)) helpers[id] = seconds;
        return !program.Running();
      },
      kDisplayGone, 5ms))
      << "the program did not end\n" << program.Output();
  const double gone = milliseconds(Clock::now() - killed);
  EXPECT_TRUE(program.ExitCode().has_value()) << "a signal ended the program\n" << program.Output();
  EXPECT_NE(program.ExitCode(), 0);
  // Said as every error of the program, whichever way it noticed.
  EXPECT_NE(program.Output().find("bildseite: Die Verbindung zur Anzeige ist abgebrochen.\n"), std::string::npos)
      << program.Output();
  EXPECT_TRUE(WaitUntil(
      [&] {
        return std::all_of(helpers.begin(), helpers.end(), [](const auto& seen) { return ::kill(seen.first, 0) != 0; });
      },
      kFraming))
      << "a helper outlived the program";
  const int kept = storedFrom(storeOf(program), kPictures);
  EXPECT_GE(kept, kFirstSmall);
  EXPECT_EQ(storedFrom(storeOf(program), 0), kPictures + kept) << "the store lost pictures of the page";
  for (int i = 0; i < kept; ++i)
    EXPECT_TRUE(screenpictures::Near(middleOf(storeOf(program) / ("Bild" + std::to_string(kPictures + i))),
                                     dropped[static_cast<size_t>(i)], kNear))
        << "dropped picture " << i + 1 << " of the " << kept << " kept is not the folder's";

  StartedProgram next({}, StartedProgram::Cores::kAll, {.display = {}, .home = program.Home()});
  ASSERT_TRUE(next.Started());
  EXPECT_TRUE(next.AwaitWindow("bildseite").has_value()) << next.Output();
  std::printf("[ figures  ] X server killed to program gone: %.0f ms, exit code %d; %zu helpers; %d of the %zu "
              "dropped pictures kept\n",
              gone, program.ExitCode().value_or(-1), helpers.size(), kept, dropped.size());
}

}  // namespace
