#include <gtest/gtest.h>
#include <unistd.h>

#include <QColor>
#include <QCursor>
#include <QDrag>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QMouseEvent>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QTest>
#include <QUrl>
#include <QWidget>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "desktop/ScreenPictures.h"
#include "support/PDFReaders.h"
#include "support/RunProgram.h"
#include "support/TemporaryDirectory.h"

// The page as a user sees it, clicks it and saves it, with the program started as a user
// starts it on the X display and under the window manager that under-window-manager.sh
// starts: real clicks and drags through the X server (xdotool), the screen read from the
// file Xvfb keeps it in.
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using testsupport::RunProgram;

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
// The tool window's preview starts 62 rows down.
constexpr int kPreviewTop = 62;

const QColor kRed(200, 40, 40);
const QColor kBlue(40, 40, 200);
const QColor kGreen(40, 200, 40);

// Serves this process's events meanwhile: a drag's source answers the drop from here.
template <class Condition>
bool waitUntil(Condition condition, std::chrono::milliseconds bound,
               std::chrono::milliseconds pause = 50ms) {
  const auto end = Clock::now() + bound;
  while (!condition()) {
    if (Clock::now() >= end) return false;
    QTest::qWait(static_cast<int>(pause.count()));
  }
  return true;
}

void xdotool(const std::vector<std::string>& arguments) {
  const auto result = RunProgram("xdotool", arguments);
  ASSERT_EQ(result.exitCode, 0) << result.err;
}

void pointerTo(QPoint point) {
  xdotool({"mousemove", "--sync", std::to_string(point.x()), std::to_string(point.y())});
}

// The pointer comes to the point and clicks there at once, as a quick hand does.
void clickAt(QPoint point) {
  xdotool({"mousemove", "--sync", std::to_string(point.x()), std::to_string(point.y()), "click",
           "1"});
}

bool near(const QColor& a, const QColor& b) {
  return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
             std::abs(a.blue() - b.blue()) <
         40;
}

QColor screenColour(QPoint point) {
  const QImage pixel = screenpictures::FromScreenFile(QRect(point, QSize(1, 1)));
  return pixel.isNull() ? QColor() : QColor(pixel.pixel(0, 0));
}

std::string nameOf(const QColor& colour) { return colour.name().toStdString(); }

// Whether the strip shows its fill: a load goes on.
bool stripShown(const QRect& strip) {
  const QImage shown = screenpictures::FromScreenFile(strip);
  if (shown.isNull()) return false;
  for (int x = 0; x < shown.width(); ++x)
    if (near(QColor(shown.pixel(x, 2)), kStripColour)) return true;
  return false;
}

// The share of the pixels that are plain white.
double whiteShare(const QImage& image) {
  if (image.isNull()) return 1.0;
  int64_t white = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) white += (image.pixel(x, y) & 0xffffffu) == 0xffffffu;
  return static_cast<double>(white) / (static_cast<double>(image.width()) * image.height());
}

// The content area of an X window on the screen; none while it is not viewable.
std::optional<QRect> contentOnScreen(const std::string& window) {
  const auto info = RunProgram("xwininfo", {"-id", window});
  if (info.exitCode != 0) return std::nullopt;
  int left = 0, top = 0, width = 0, height = 0;
  bool viewable = false;
  std::istringstream lines(info.out);
  for (std::string line; std::getline(lines, line);) {
    const auto valueAfter = [&line](const std::string& label) {
      const size_t at = line.find(label);
      return at == std::string::npos ? -1 : std::atoi(line.substr(at + label.size()).c_str());
    };
    if (valueAfter("Absolute upper-left X:") >= 0) left = valueAfter("Absolute upper-left X:");
    if (valueAfter("Absolute upper-left Y:") >= 0) top = valueAfter("Absolute upper-left Y:");
    if (line.find("  Width:") == 0) width = valueAfter("Width:");
    if (line.find("  Height:") == 0) height = valueAfter("Height:");
    if (line.find("Map State:") != std::string::npos)
      viewable = line.find("IsViewable") != std::string::npos;
  }
  if (!viewable || width <= 0 || height <= 0) return std::nullopt;
  return QRect(left, top, width, height);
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

// The program as a user starts it, with a home of its own, held to the first core when
// asked (as taskset, a container's limit or a busy laptop hold it).
class Program {
public:
  Program(bool oneCore, const std::function<void(const fs::path&)>& prepare) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.remove(QStringLiteral("BILDSEITE_WORKERS"));
    const fs::path runtime = mHome / "run";
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
    const QString home = QString::fromStdString(mHome.Path().string());
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("TMPDIR"), home);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(runtime.string()));
    for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
      environment.remove(QString::fromLatin1(variable));
    if (prepare) prepare(runtime);
    mProcess.setProcessEnvironment(environment);
    mProcess.setStandardInputFile(QProcess::nullDevice());
    mProcess.setStandardOutputFile(QProcess::nullDevice());
    mProcess.setStandardErrorFile(QProcess::nullDevice());
    if (oneCore) {
      mProcess.start(QStringLiteral("taskset"),
                     {QStringLiteral("-c"), QStringLiteral("0"), QStringLiteral(BILDSEITE_PROGRAM)});
    } else {
      mProcess.start(QStringLiteral(BILDSEITE_PROGRAM), {});
    }
    mStarted = mProcess.waitForStarted(5000);
  }
  ~Program() {
    if (mProcess.state() == QProcess::NotRunning) return;
    mProcess.kill();
    mProcess.waitForFinished(5000);
  }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  bool Started() const { return mStarted; }
  bool Running() { return mProcess.state() != QProcess::NotRunning && !mProcess.waitForFinished(0); }
  fs::path Home() const { return mHome.Path(); }

  // The program's visible windows of that title, as X window ids.
  std::vector<std::string> VisibleWindows(const std::string& title) const {
    const auto found = RunProgram(
        "xdotool", {"search", "--onlyvisible", "--pid", std::to_string(mProcess.processId())});
    std::vector<std::string> windows;
    std::istringstream lines(found.out);
    for (std::string window; std::getline(lines, window);) {
      if (!window.empty() && RunProgram("xdotool", {"getwindowname", window}).out == title + "\n")
        windows.push_back(window);
    }
    return windows;
  }

  std::optional<QRect> AwaitWindow(const std::string& title,
                                   std::chrono::milliseconds bound = kAppearing) {
    std::optional<QRect> area;
    waitUntil(
        [&] {
          const auto windows = VisibleWindows(title);
          if (windows.size() == 1) area = contentOnScreen(windows.front());
          return area.has_value() || !Running();
        },
        bound);
    return area;
  }

private:
  testsupport::TemporaryDirectory mHome;
  QProcess mProcess;
  bool mStarted = false;
};

// A window of this test process from which files are dragged, as from a file manager: a
// real press on it starts the drag, which the pointer then carries to the target and
// releases there.
class DragSource : public QWidget {
public:
  void Drag(const fs::path& item, QPoint target) {
    mItem = item;
    mTarget = target;
    mDone = false;
    const QPoint middle = mapToGlobal(rect().center());
    xdotool({"mousemove", "--sync", std::to_string(middle.x()), std::to_string(middle.y()),
             "mousedown", "1"});
    ASSERT_TRUE(QTest::qWaitFor([this] { return mDone; }, 20000)) << "the drag did not end";
  }

protected:
  void mousePressEvent(QMouseEvent* /*event*/) override {
    auto* data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(QString::fromStdString(mItem.string()))});
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    // The pointer moves while the drag's own loop runs here.
    std::thread carrier([start = QCursor::pos(), target = mTarget] {
      std::this_thread::sleep_for(300ms);
      for (int step = 1; step <= 10; ++step) {
        pointerTo(start + (target - start) * step / 10);
        std::this_thread::sleep_for(30ms);
      }
      std::this_thread::sleep_for(300ms);
      pointerTo(target + QPoint(2, 2));
      std::this_thread::sleep_for(300ms);
      xdotool({"mouseup", "1"});
    });
    drag->exec(Qt::CopyAction);
    carrier.join();
    mDone = true;
  }

private:
  fs::path mItem;
  QPoint mTarget;
  bool mDone = false;
};

void expectOnAScreenWithItsFile() {
  ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"))
      << "these tests need an X display with a window manager: run them through "
         "tests/desktop/under-window-manager.sh";
  ASSERT_FALSE(screenpictures::FromScreenFile(QRect(0, 0, 1, 1)).isNull())
      << "no screen file: run through tests/desktop/under-window-manager.sh";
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
  expectOnAScreenWithItsFile();
  Program program(false, storeOf({kRed, kBlue}));
  ASSERT_TRUE(program.Started());
  const std::optional<QRect> main = program.AwaitWindow("bildseite");
  ASSERT_TRUE(main.has_value());
  const QPoint canvas = main->topLeft() + kPageCanvas;
  const QPoint away(40, 900);
  // The page comes with the first display, a second after the opening.
  ASSERT_TRUE(waitUntil([&] { return near(screenColour(canvas + QPoint(200, 450)), kBlue); },
                        kAppearing));

  pointerTo(canvas + QPoint(200, 150));
  QTest::qWait(300);
  pointerTo(away);
  QTest::qWait(800);
  clickAt(canvas + GetParam().onCanvas);

  const std::optional<QRect> tool = program.AwaitWindow("Ohne Titel", 5s);
  ASSERT_TRUE(tool.has_value()) << "no tool window opened";
  const QPoint preview = tool->topLeft() + QPoint(tool->width() / 2, kPreviewTop + 60);
  QColor shown;
  EXPECT_TRUE(waitUntil(
      [&] {
        shown = screenColour(preview);
        return near(shown, kBlue) || near(shown, kRed);
      },
      3s));
  EXPECT_TRUE(near(shown, kBlue)) << "the tool window shows " << nameOf(shown);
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

// Noise, so the picture neither compresses nor opens quickly.
QImage noise(int side, unsigned seed) {
  QImage image(side, side, QImage::Format_RGB32);
  std::mt19937 random(seed);
  for (int y = 0; y < side; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(image.scanLine(y));
    for (int x = 0; x < side; ++x) row[x] = static_cast<uint32_t>(random()) | 0xff000000u;
  }
  return image;
}

class PageDuringALoadTest : public ::testing::Test {
protected:
  static constexpr int kLargeSide = 3000;
  static constexpr int kLargePictures = 200;
  static constexpr int kDistinctLarge = 3;

  void SetUp() override {
    expectOnAScreenWithItsFile();
    for (int k = 0; k < kDistinctLarge; ++k) {
      ASSERT_TRUE(noise(kLargeSide, static_cast<unsigned>(k))
                      .save(QString::fromStdString((mFiles / ("noise" + std::to_string(k) + ".png")).string())));
    }
    // Linked, so the folder costs the disk only the few distinct pictures.
    fs::create_directories(mFiles / "Gross");
    for (int k = 1; k <= kLargePictures; ++k) {
      char name[32];
      std::snprintf(name, sizeof name, "Bild%03d.png", k);
      fs::create_hard_link(mFiles / ("noise" + std::to_string(k % kDistinctLarge) + ".png"),
                           mFiles / "Gross" / name);
    }
    fs::create_directories(mFiles / "Klein");
    QImage photo(600, 400, QImage::Format_RGB32);
    photo.fill(kGreen);
    for (int k = 1; k <= 2; ++k)
      ASSERT_TRUE(photo.save(QString::fromStdString((mFiles / "Klein" / ("Foto" + std::to_string(k) + ".png")).string())));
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
  Program program(true, storeOf(GetParam().store));
  ASSERT_TRUE(program.Started());
  const std::optional<QRect> main = program.AwaitWindow("bildseite");
  ASSERT_TRUE(main.has_value());
  const QRect page = kPageInWindow.translated(main->topLeft());
  const QPoint onPage = main->topLeft() + QPoint(210, 371);
  const QPoint outside = main->topLeft() + QPoint(-120, 200);
  // The first display, a second after the opening.
  QTest::qWait(2500);
  pointerTo(outside);
  QTest::qWait(1000);
  const QImage before = screenpictures::FromScreenFile(page);

  mSource.Drag(mFiles / "Gross", onPage);
  QTest::qWait(3000);
  for (const QPoint& step : {QPoint(100, 200), QPoint(300, 400), QPoint(200, 600)})
    pointerTo(main->topLeft() + step);
  pointerTo(main->topLeft() + kToolbar);
  QTest::qWait(300);
  pointerTo(outside);
  // The page is rendered again as the pointer leaves it, on the one core the load takes.
  QTest::qWait(3000);
  const QImage during = screenpictures::FromScreenFile(page);

  EXPECT_TRUE(stripShown(kStripInWindow.translated(main->topLeft())))
      << "the load ended before the page was tried";
  EXPECT_LT(whiteShare(during), 0.95) << "the page went blank";
  EXPECT_LT(screenpictures::MeanDifference(during, before), 3.0);
  if (!GetParam().store.empty()) {
    EXPECT_TRUE(near(screenColour(main->topLeft() + QPoint(1 + 200, 71 + 300)), GetParam().store[0]))
        << "the page's photo is gone";
  }
  EXPECT_TRUE(program.Running());
}

INSTANTIATE_TEST_SUITE_P(Starts, PageKeptDuringALoadTest,
                         ::testing::Values(StartCase{"title page", {}},
                                           StartCase{"page of one photo", {kRed}}),
                         [](const auto& info) { return info.param.store.empty() ? "TitlePage" : "OnePhoto"; });

// A page of twelve, "New", a folder of two photos, then a folder of large pictures: the
// PDF saved while the last one loads shows the page the screen shows.
TEST_F(PageDuringALoadTest, APDFSavedDuringALoadShowsThePageTheScreenShows) {
  Program program(true, storeOf(std::vector<QColor>(12, kRed)));
  ASSERT_TRUE(program.Started());
  const std::optional<QRect> main = program.AwaitWindow("bildseite");
  ASSERT_TRUE(main.has_value());
  const QPoint window = main->topLeft();
  const QRect page = kPageInWindow.translated(window);
  const QPoint onPage = window + QPoint(210, 371);
  ASSERT_TRUE(waitUntil([&] { return near(screenColour(window + QPoint(60, 140)), kRed); }, kAppearing))
      << "the page of twelve did not show";

  clickAt(window + kNewButton);
  QTest::qWait(2000);
  mSource.Drag(mFiles / "Klein", onPage);
  ASSERT_TRUE(waitUntil([&] { return near(screenColour(window + QPoint(1 + 200, 71 + 150)), kGreen); },
                        kAppearing))
      << "the two photos did not reach the page";
  mSource.Drag(mFiles / "Gross", onPage);
  QTest::qWait(4000);

  clickAt(window + kPDFButton);
  // The save dialog proposes "Seite.pdf" in the home folder; Return takes it.
  QTest::qWait(2500);
  xdotool({"key", "--clearmodifiers", "Return"});
  const fs::path saved = program.Home() / "Seite.pdf";
  ASSERT_TRUE(waitUntil([&] { return fs::exists(saved) && fs::file_size(saved) > 0; }, 30s))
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
