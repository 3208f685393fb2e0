#include <gtest/gtest.h>

#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QRect>
#include <QTest>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "desktop/DragSource.h"
#include "desktop/LargeFolder.h"
#include "desktop/ScreenPictures.h"
#include "desktop/StartedProgram.h"
#include "desktop/ToolWindowLooks.h"
#include "desktop/XActions.h"
#include "support/TemporaryDirectory.h"

// The program held to one core (as taskset, a container's limit or a busy laptop hold it)
// while it loads a folder of large pictures dropped onto it from another program: the tool
// window opened by a real click shows at once, fully painted, and goes as soon as the
// pointer leaves it, while the load goes on. Times are taken as a person sees them, from
// the screen that Xvfb keeps in a file (under-window-manager.sh).
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using xactions::PointerTo;
using xactions::WaitUntil;
using xactions::Xdotool;

// Generous against the half second a person notices, for a loaded test machine; the test
// prints what it measured.
constexpr auto kAnswer = 3s;
constexpr auto kAppearing = 10s;
// Large enough that opening one takes the one core a good while.
constexpr int kLargeSide = 3000;
constexpr int kLargePictures = 150;
constexpr int kDistinctLarge = 3;
// The click lands on the upper part of the one picture of the page (a 600 x 400 photo
// spans canvas y 174 to 426), at page canvas (152, 200); the canvas lies at (1, 71).
const QPoint kClickInWindow(1 + 152, 71 + 200);
// A point of the photo, in the window, away from where the pointer drops it (Xvfb's
// screen shows the pointer too).
const QPoint kPhotoInWindow(1 + 300, 71 + 250);
const QColor kPhotoColour(40, 120, 200);
// The progress strip, in the window, and its colour.
const QRect kStripInWindow(5, 64, 410, 5);
const QColor kStripColour(0, 204, 205);
// The tool window's buttons lie in its top 62 rows.
constexpr int kButtonRows = 62;

double milliseconds(Clock::duration duration) {
  return std::chrono::duration<double, std::milli>(duration).count();
}

// Colours this close, summed over the channels, count as one.
constexpr int kNear = 30;

bool near(const QColor& a, const QColor& b) { return screenpictures::Near(a, b, kNear); }

// Whether a part of the strip shows its fill: the load goes on.
bool stripShown(const QRect& strip) {
  return screenpictures::RowShows(strip, 2, kStripColour, kNear);
}

class LoadOnOneCoreTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(xactions::ExpectOnAScreenWithItsFile());
    ASSERT_TRUE(mProgram.Started());
    QImage photo(600, 400, QImage::Format_RGB32);
    photo.fill(kPhotoColour);
    ASSERT_TRUE(photo.save(QString::fromStdString((mFiles / "Foto.png").string())));
    ASSERT_NO_FATAL_FAILURE(
        largefolder::Write(mFiles.Path(), "Ordner", kLargeSide, kLargePictures, kDistinctLarge));
    mSource.setWindowTitle(QStringLiteral("Quelle"));
    mSource.setGeometry(100, 650, 160, 160);
    mSource.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&mSource));
  }

  testsupport::TemporaryDirectory mFiles;
  StartedProgram mProgram{{}, StartedProgram::Cores::kFirstOnly};
  DragSource mSource;
};

TEST_F(LoadOnOneCoreTest, TheToolWindowOpensPaintedAndClosesAtOnceWhileAFolderOfLargePicturesLoads) {
  const std::optional<QRect> main = mProgram.AwaitWindow("bildseite");
  ASSERT_TRUE(main.has_value());
  const QPoint onPage = main->topLeft() + QPoint(210, 371);
  const QPoint click = main->topLeft() + kClickInWindow;
  // Left of both windows, where the pointer has left the tool window.
  const QPoint outside = main->topLeft() + QPoint(-120, 200);

  // One photo on the page, dragged in as a user does.
  QTest::qWait(1500);
  mSource.Drag(mFiles / "Foto.png", onPage);
  ASSERT_TRUE(WaitUntil([&] { return near(screenpictures::ColourAt(main->topLeft() + kPhotoInWindow), kPhotoColour); },
                        kAppearing))
      << "the photo did not reach the page: "
      << screenpictures::ColourAt(main->topLeft() + kPhotoInWindow).name().toStdString();

  // The tool window as it looks with nothing else going on.
  PointerTo(click);
  QTest::qWait(300);
  const auto calmClicked = Clock::now();
  Xdotool({"click", "1"});
  const std::optional<QRect> tool = mProgram.AwaitToolWindow(*main);
  ASSERT_TRUE(tool.has_value());
  // Once it is painted whole: every button with its look, which the caption and crop buttons
  // get once the window is active, and the whole window holding still.
  ASSERT_FALSE(
      toolwindowlooks::PaintedButtons(toolwindowlooks::kButtons.translated(tool->topLeft()), kPhotoColour, true)
          .isNull())
      << "the buttons were not painted";
  const QImage calm = toolwindowlooks::StillOnScreen(*tool);
  const double calmClickToPainted = milliseconds(Clock::now() - calmClicked);
  ASSERT_LT(screenpictures::BlackShare(calm), 0.02);
  PointerTo(outside);
  ASSERT_TRUE(WaitUntil([&] { return mProgram.VisibleWindows("Ohne Titel").empty(); }, kAppearing));
  const QRect buttons(tool->topLeft(), QSize(tool->width(), kButtonRows));
  const QImage calmButtons = calm.copy(QRect(QPoint(0, 0), buttons.size()));

  // The folder, then four seconds of its load.
  mSource.Drag(mFiles / "Ordner", onPage);
  const auto dropped = Clock::now();
  const QRect strip = kStripInWindow.translated(main->topLeft());
  QTest::qWait(static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   dropped + 4s - Clock::now()).count()));

  PointerTo(click);
  QTest::qWait(200);
  const auto clicked = Clock::now();
  Xdotool({"click", "1"});
  double shownAgainst = 255;
  const bool shown = WaitUntil(
      [&] {
        shownAgainst = screenpictures::MeanDifference(screenpictures::FromScreenFile(*tool), calm);
        return shownAgainst < 2.0;
      },
      kAnswer, 5ms);
  const double clickToShown = milliseconds(Clock::now() - clicked);
  EXPECT_TRUE(shown) << "after " << static_cast<int>(clickToShown)
                     << " ms the tool window differs from its calm look by " << shownAgainst;
  // It stays painted: the five buttons, no black.
  QTest::qWait(300);
  const QImage painted = screenpictures::FromScreenFile(*tool);
  EXPECT_LT(screenpictures::MeanDifference(painted, calm), 2.0);
  EXPECT_LT(screenpictures::BlackShare(painted), 0.02);

  const auto left = Clock::now();
  PointerTo(outside);
  double closedAgainst = 0;
  const bool closed = WaitUntil(
      [&] {
        closedAgainst =
            screenpictures::MeanDifference(screenpictures::FromScreenFile(buttons), calmButtons);
        return closedAgainst > 20.0;
      },
      kAnswer, 5ms);
  const double leaveToClosed = milliseconds(Clock::now() - left);
  EXPECT_TRUE(closed) << "after " << static_cast<int>(leaveToClosed) << " ms the tool window's buttons still show";
  EXPECT_TRUE(WaitUntil([&] { return mProgram.VisibleWindows("Ohne Titel").empty(); }, kAnswer));
  // Where it lay, the main window shows its page again, not black.
  EXPECT_TRUE(WaitUntil(
      [&] { return screenpictures::BlackShare(screenpictures::FromScreenFile(*main)) < 0.02; },
      kAnswer));
  EXPECT_TRUE(stripShown(strip)) << "the load ended before the tool window was tried";
  EXPECT_TRUE(mProgram.Running());

  std::printf("[ figures  ] on one core: click to tool window painted whole %.0f ms with nothing else going on; "
              "%d pictures of %d x %d loading: click to tool window shown %.0f ms, pointer left to closed %.0f ms\n",
              calmClickToPainted, kLargePictures, kLargeSide, kLargeSide, clickToShown, leaveToClosed);
  RecordProperty("click_to_shown_ms", std::to_string(static_cast<int>(clickToShown)));
  RecordProperty("leave_to_closed_ms", std::to_string(static_cast<int>(leaveToClosed)));
}

}  // namespace
