#include <gtest/gtest.h>
#include <unistd.h>

#include <QColor>
#include <QImage>
#include <QRect>
#include <QTest>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "desktop/DragSource.h"
#include "desktop/LargeFolder.h"
#include "desktop/ScreenPictures.h"
#include "desktop/StartedProgram.h"
#include "desktop/XActions.h"
#include "support/PDFReaders.h"
#include "support/RunProgram.h"
#include "support/TemporaryDirectory.h"

// The page as a user sees it, clicks it and saves it, with the program started as a user
// starts it on the X display and under the window manager that under-window-manager.sh
// starts: real clicks and drags through the X server (xdotool), the screen read from the
// file Xvfb keeps it in.
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testsupport::RunProgram;
using xactions::ClickAt;
using xactions::PointerTo;
using xactions::WaitUntil;
using xactions::Xdotool;

constexpr auto kAppearing = 10s;
// Where the page canvas lies in the main window, and the page in it.
const QPoint kPageCanvas(1, 71);
const QRect kPageInWindow(1 + 20, 71 + 20, 380, 560);
// The toolbar's New and PDF buttons, in the window, and a point of the strip above them.
const QPoint kNewButton(192 + 25, 12 + 25);
const QPoint kPDFButton(246 + 25, 12 + 25);
const QPoint kToolbar(120, 30);
// The progress strip, in the window, and its colour.
const QRect kStripInWindow(5, 64, 410, 5);
const QColor kStripColour(0, 204, 205);
// A point of a photo alone on the page, in the window.
const QPoint kPhotoInWindow(1 + 200, 71 + 300);
// The tool window's preview starts 62 rows down.
constexpr int kPreviewTop = 62;

const QColor kRed(200, 40, 40);
const QColor kBlue(40, 40, 200);
const QColor kGreen(40, 200, 40);

// Colours this close, summed over the channels, count as one.
constexpr int kNear = 40;

bool near(const QColor& a, const QColor& b) { return screenpictures::Near(a, b, kNear); }

std::string nameOf(const QColor& colour) { return colour.name().toStdString(); }

// The title Qt gives its save dialog.
const std::string kSaveDialog = "Save As";

// Whether the window manager has given the keyboard to the one window of these.
bool hasTheKeyboard(const std::vector<std::string>& windows) {
  return windows.size() == 1 &&
         RunProgram("xdotool", {"getactivewindow"}).out == windows.front() + "\n";
}

// Whether the strip shows its fill: a load goes on.
bool stripShown(const QRect& strip) {
  return screenpictures::RowShows(strip, 2, kStripColour, kNear);
}

// The share of the pixels that are plain white.
double whiteShare(const QImage& image) {
  if (image.isNull()) return 1.0;
  int64_t white = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) white += (image.pixel(x, y) & 0xffffffu) == 0xffffffu;
  return static_cast<double>(white) / (static_cast<double>(image.width()) * image.height());
}

// A store a program left behind, which the program shows at its start: one picture of
// each colour, 300 x 200.
std::function<void(const fs::path&)> storeOf(std::vector<QColor> colours) {
  return [colours](const fs::path& temporary) {
    const fs::path own = temporary / ("bildseite-" + std::to_string(::geteuid()));
    fs::create_directories(own / "Tempo");
    fs::permissions(own, fs::perms::owner_all, fs::perm_options::replace);
    QImage picture(300, 200, QImage::Format_RGB32);
    for (size_t i = 0; i < colours.size(); ++i) {
      picture.fill(colours[i]);
      picture.save(
          QString::fromStdString((own / "Tempo" / ("Bild" + std::to_string(i))).string()), "PNG");
    }
  };
}

// --- A click edits the picture under it ---

struct EdgeCase {
  const char* name;
  QPoint onCanvas;
};

void PrintTo(const EdgeCase& edge, std::ostream* out) { *out << edge.name; }

class ClickOnThePageTest : public ::testing::TestWithParam<EdgeCase> {};

// A red photo above a blue one. The pointer frames the red one, leaves the window, and
// comes back to click on the blue one's right or bottom edge: the tool window that opens
// shows the blue photo.
TEST_P(ClickOnThePageTest, AClickOnTheBluePhotosEdgeOpensItsToolWindowNeverTheRedOnes) {
  xactions::ExpectOnAScreenWithItsFile();
  StartedProgram program(storeOf({kRed, kBlue}));
  ASSERT_TRUE(program.Started());
  const std::optional<QRect> main = program.AwaitWindow("bildseite");
  ASSERT_TRUE(main.has_value());
  const QPoint canvas = main->topLeft() + kPageCanvas;
  const QPoint away(40, 900);
  // The page comes with the first display, a second after the opening.
  ASSERT_TRUE(WaitUntil([&] { return near(screenpictures::ColourAt(canvas + QPoint(200, 450)), kBlue); },
                        kAppearing));

  PointerTo(canvas + QPoint(200, 150));
  QTest::qWait(300);
  PointerTo(away);
  QTest::qWait(800);
  ClickAt(canvas + GetParam().onCanvas);

  const std::optional<QRect> tool = program.AwaitToolWindow(*main);
  ASSERT_TRUE(tool.has_value()) << "no tool window opened";
  const QPoint preview = tool->topLeft() + QPoint(tool->width() / 2, kPreviewTop + 60);
  // Until the new window has painted itself the screen shows what lay there, which may be
  // the red photo: only a preview that never turns blue is the red photo's.
  QColor shown;
  EXPECT_TRUE(WaitUntil(
      [&] {
        shown = screenpictures::ColourAt(preview);
        return near(shown, kBlue);
      },
      10s))
      << "the tool window shows " << nameOf(shown);
  EXPECT_FALSE(near(shown, kRed)) << "the tool window opened for the red photo";
  EXPECT_TRUE(program.Running());
}

INSTANTIATE_TEST_SUITE_P(BlueEdges, ClickOnThePageTest,
                         ::testing::Values(EdgeCase{"right edge", QPoint(390, 450)},
                                           EdgeCase{"bottom edge", QPoint(200, 570)}),
                         [](const auto& info) {
                           return std::string(info.param.name) == "right edge" ? "RightEdge"
                                                                                 : "BottomEdge";
                         });

// --- The page during a load ---

class PageDuringALoadTest : public ::testing::Test {
protected:
  static constexpr int kLargeSide = 3000;
  static constexpr int kLargePictures = 200;
  static constexpr int kDistinctLarge = 3;

  void SetUp() override {
    xactions::ExpectOnAScreenWithItsFile();
    ASSERT_NO_FATAL_FAILURE(
        largefolder::Write(mFiles.Path(), "Gross", kLargeSide, kLargePictures, kDistinctLarge));
    fs::create_directories(mFiles / "Klein");
    QImage photo(600, 400, QImage::Format_RGB32);
    photo.fill(kGreen);
    for (int k = 1; k <= 2; ++k)
      ASSERT_TRUE(
          photo.save(QString::fromStdString((mFiles / "Klein" / ("Foto" + std::to_string(k) + ".png")).string())));
    mSource.setWindowTitle(QStringLiteral("Quelle"));
    mSource.setGeometry(100, 650, 160, 160);
    mSource.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&mSource));
  }

  testsupport::TemporaryDirectory mFiles;
  DragSource mSource;
};

struct StartCase {
  const char* name;
  std::vector<QColor> store;
};

class PageKeptDuringALoadTest : public PageDuringALoadTest,
                                public ::testing::WithParamInterface<StartCase> {};

void PrintTo(const StartCase& start, std::ostream* out) { *out << start.name; }

// The pointer crosses the page and leaves it for the toolbar and the desktop while a
// folder of large pictures loads on one core: the page goes on showing what it showed.
TEST_P(PageKeptDuringALoadTest, ThePageKeepsWhatItShowedAfterThePointerLeftIt) {
  StartedProgram program(storeOf(GetParam().store), StartedProgram::Cores::kFirstOnly);
  ASSERT_TRUE(program.Started());
  const std::optional<QRect> main = program.AwaitWindow("bildseite");
  ASSERT_TRUE(main.has_value());
  const QRect page = kPageInWindow.translated(main->topLeft());
  const QPoint onPage = main->topLeft() + QPoint(210, 371);
  const QPoint outside = main->topLeft() + QPoint(-120, 200);
  // The first display, a second after the opening: until then the page shows the window's
  // backdrop, then its white paper, then the store's photo on it.
  const auto photoShown = [&] {
    return GetParam().store.empty() ||
           near(screenpictures::ColourAt(main->topLeft() + kPhotoInWindow), GetParam().store[0]);
  };
  ASSERT_TRUE(WaitUntil([&] { return whiteShare(screenpictures::FromScreenFile(page)) > 0.3 && photoShown(); },
                        kAppearing))
      << "the page did not show";
  PointerTo(outside);
  // As it stands: the same pixels read twice in a row.
  QImage before;
  QImage previous;
  ASSERT_TRUE(WaitUntil(
      [&] {
        previous = before;
        before = screenpictures::FromScreenFile(page);
        return !before.isNull() && before == previous;
      },
      kAppearing));

  mSource.Drag(mFiles / "Gross", onPage);
  QTest::qWait(3000);
  for (const QPoint& step : {QPoint(100, 200), QPoint(300, 400), QPoint(200, 600)})
    PointerTo(main->topLeft() + step);
  PointerTo(main->topLeft() + kToolbar);
  QTest::qWait(300);
  PointerTo(outside);
  // The page is rendered again as the pointer leaves it, on the one core the load takes.
  QTest::qWait(3000);
  const QImage during = screenpictures::FromScreenFile(page);

  EXPECT_TRUE(stripShown(kStripInWindow.translated(main->topLeft())))
      << "the load ended before the page was tried";
  EXPECT_LT(whiteShare(during), 0.95) << "the page went blank";
  EXPECT_LT(screenpictures::MeanDifference(during, before), 3.0);
  EXPECT_TRUE(photoShown()) << "the page's photo is gone";
  EXPECT_TRUE(program.Running());
}

INSTANTIATE_TEST_SUITE_P(Starts, PageKeptDuringALoadTest,
                         ::testing::Values(StartCase{"title page", {}},
                                           StartCase{"page of one photo", {kRed}}),
                         [](const auto& info) { return info.param.store.empty() ? "TitlePage" : "OnePhoto"; });

// A page of twelve, "New", a folder of two photos, then a folder of large pictures: the
// PDF saved while the last one loads shows the page the screen shows.
TEST_F(PageDuringALoadTest, APDFSavedDuringALoadShowsThePageTheScreenShows) {
  StartedProgram program(storeOf(std::vector<QColor>(12, kRed)), StartedProgram::Cores::kFirstOnly);
  ASSERT_TRUE(program.Started());
  const std::optional<QRect> main = program.AwaitWindow("bildseite");
  ASSERT_TRUE(main.has_value());
  const QPoint window = main->topLeft();
  const QRect page = kPageInWindow.translated(window);
  const QPoint onPage = window + QPoint(210, 371);
  ASSERT_TRUE(WaitUntil([&] { return near(screenpictures::ColourAt(window + QPoint(60, 140)), kRed); }, kAppearing))
      << "the page of twelve did not show";

  ClickAt(window + kNewButton);
  ASSERT_TRUE(WaitUntil([&] { return !near(screenpictures::ColourAt(window + QPoint(60, 140)), kRed); }, kAppearing))
      << "New left the page of twelve";
  mSource.Drag(mFiles / "Klein", onPage);
  ASSERT_TRUE(WaitUntil([&] { return near(screenpictures::ColourAt(window + QPoint(1 + 200, 71 + 150)), kGreen); },
                        kAppearing))
      << "the two photos did not reach the page";
  mSource.Drag(mFiles / "Gross", onPage);
  QTest::qWait(4000);

  ClickAt(window + kPDFButton);
  // The save dialog proposes "Seite.pdf" in the home folder; Return takes it once the dialog
  // stands on the screen and the window manager has given it the keyboard.
  ASSERT_TRUE(program.AwaitWindow(kSaveDialog).has_value()) << "no save dialog opened";
  ASSERT_TRUE(
      WaitUntil([&] { return hasTheKeyboard(program.VisibleWindows(kSaveDialog)); }, kAppearing))
      << "the save dialog did not get the keyboard";
  Xdotool({"key", "--clearmodifiers", "Return"});
  const fs::path saved = program.Home() / "Seite.pdf";
  ASSERT_TRUE(WaitUntil([&] { return fs::exists(saved) && fs::file_size(saved) > 0; }, 30s))
      << "no PDF was saved";
  QTest::qWait(1000);
  EXPECT_TRUE(stripShown(kStripInWindow.translated(window))) << "the load ended before the save";
  const QImage shown = screenpictures::FromScreenFile(page);
  testsupport::ExpectQpdfAndMutoolAccept(saved);

  // At 72 dpi a unit is a pixel: the page lies at (10 + 80, 10 + 68) at four times its size.
  const fs::path raster = mFiles / "raster";
  const auto result = RunProgram("pdftoppm", {"-r", "72", "-singlefile", saved.string(), raster.string()});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const QImage rendered = QImage(QString::fromStdString(raster.string() + ".ppm"))
                              .convertToFormat(QImage::Format_RGB32)
                              .copy(QRect(90, 78, 1520, 2240))
                              .scaled(380, 560, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  ASSERT_FALSE(rendered.isNull());
  EXPECT_LT(screenpictures::MeanDifference(rendered, shown), 8.0)
      << "the PDF's page differs from the screen's";
  EXPECT_TRUE(program.Running());
}

}  // namespace
