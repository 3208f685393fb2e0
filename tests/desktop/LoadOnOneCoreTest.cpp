#include <gtest/gtest.h>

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
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "desktop/ScreenPictures.h"
#include "support/RunProgram.h"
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
using testsupport::RunProgram;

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

// Serves this process's events meanwhile: the program asks the drag's source for the
// dropped files after the drop.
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

double milliseconds(Clock::duration duration) {
  return std::chrono::duration<double, std::milli>(duration).count();
}

void xdotool(const std::vector<std::string>& arguments) {
  const auto result = RunProgram("xdotool", arguments);
  ASSERT_EQ(result.exitCode, 0) << result.err;
}

void pointerTo(QPoint point) {
  xdotool({"mousemove", "--sync", std::to_string(point.x()), std::to_string(point.y())});
}

bool near(const QColor& a, const QColor& b) {
  return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
             std::abs(a.blue() - b.blue()) <
         30;
}

QColor screenColour(QPoint point) {
  const QImage pixel = screenpictures::FromScreenFile(QRect(point, QSize(1, 1)));
  return pixel.isNull() ? QColor() : QColor(pixel.pixel(0, 0));
}

// Whether a part of the strip shows its fill: the load goes on.
bool stripShown(const QRect& strip) {
  const QImage shown = screenpictures::FromScreenFile(strip);
  if (shown.isNull()) return false;
  for (int x = 0; x < shown.width(); ++x)
    if (near(QColor(shown.pixel(x, 2)), kStripColour)) return true;
  return false;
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

// The program as a user starts it, held to the first core, with a home of its own.
class ProgramOnOneCore {
public:
  ProgramOnOneCore() {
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
    mProcess.setProcessEnvironment(environment);
    mProcess.setStandardInputFile(QProcess::nullDevice());
    mProcess.setStandardOutputFile(QProcess::nullDevice());
    mProcess.setStandardErrorFile(QProcess::nullDevice());
    mProcess.start(QStringLiteral("taskset"),
                   {QStringLiteral("-c"), QStringLiteral("0"), QStringLiteral(BILDSEITE_PROGRAM)});
    mStarted = mProcess.waitForStarted(5000);
  }
  ~ProgramOnOneCore() {
    if (mProcess.state() == QProcess::NotRunning) return;
    mProcess.kill();
    mProcess.waitForFinished(5000);
  }
  ProgramOnOneCore(const ProgramOnOneCore&) = delete;
  ProgramOnOneCore& operator=(const ProgramOnOneCore&) = delete;

  bool Started() const { return mStarted; }
  bool Running() { return mProcess.state() != QProcess::NotRunning && !mProcess.waitForFinished(0); }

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

  std::optional<QRect> AwaitWindow(const std::string& title) {
    std::optional<QRect> area;
    waitUntil(
        [&] {
          const auto windows = VisibleWindows(title);
          if (windows.size() == 1) area = contentOnScreen(windows.front());
          return area.has_value() || !Running();
        },
        kAppearing);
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

class LoadOnOneCoreTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"))
        << "these tests need an X display with a window manager: run them through "
           "tests/desktop/under-window-manager.sh";
    ASSERT_FALSE(screenpictures::FromScreenFile(QRect(0, 0, 1, 1)).isNull())
        << "no screen file: run through tests/desktop/under-window-manager.sh";
    ASSERT_TRUE(mProgram.Started());
    QImage photo(600, 400, QImage::Format_RGB32);
    photo.fill(kPhotoColour);
    ASSERT_TRUE(photo.save(QString::fromStdString((mFiles / "Foto.png").string())));
    fs::create_directories(mFiles / "Ordner");
    for (int k = 0; k < kDistinctLarge; ++k) {
      ASSERT_TRUE(noise(kLargeSide, static_cast<unsigned>(k))
                      .save(QString::fromStdString((mFiles / ("noise" + std::to_string(k) + ".png")).string())));
    }
    // Linked, so the folder costs the disk only the few distinct pictures.
    for (int k = 1; k <= kLargePictures; ++k) {
      char name[32];
      std::snprintf(name, sizeof name, "Bild%03d.png", k);
      fs::create_hard_link(mFiles / ("noise" + std::to_string(k % kDistinctLarge) + ".png"),
                           mFiles / "Ordner" / name);
    }
    mSource.setWindowTitle(QStringLiteral("Quelle"));
    mSource.setGeometry(100, 650, 160, 160);
    mSource.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&mSource));
  }

  testsupport::TemporaryDirectory mFiles;
  ProgramOnOneCore mProgram;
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
  ASSERT_TRUE(waitUntil([&] { return near(screenColour(main->topLeft() + kPhotoInWindow), kPhotoColour); },
                        kAppearing))
      << "the photo did not reach the page: " << screenColour(main->topLeft() + kPhotoInWindow).name().toStdString();

  // The tool window as it looks with nothing else going on.
  pointerTo(click);
  QTest::qWait(300);
  xdotool({"click", "1"});
  const std::optional<QRect> tool = mProgram.AwaitWindow("Ohne Titel");
  ASSERT_TRUE(tool.has_value());
  QTest::qWait(1000);
  const QImage calm = screenpictures::FromScreenFile(*tool);
  ASSERT_LT(screenpictures::BlackShare(calm), 0.02);
  pointerTo(outside);
  ASSERT_TRUE(waitUntil([&] { return mProgram.VisibleWindows("Ohne Titel").empty(); }, kAppearing));
  const QRect buttons(tool->topLeft(), QSize(tool->width(), kButtonRows));
  const QImage calmButtons = calm.copy(QRect(QPoint(0, 0), buttons.size()));

  // The folder, then four seconds of its load.
  mSource.Drag(mFiles / "Ordner", onPage);
  const auto dropped = Clock::now();
  const QRect strip = kStripInWindow.translated(main->topLeft());
  QTest::qWait(static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   dropped + 4s - Clock::now()).count()));

  pointerTo(click);
  QTest::qWait(200);
  const auto clicked = Clock::now();
  xdotool({"click", "1"});
  double shownAgainst = 255;
  const bool shown = waitUntil(
      [&] {
        shownAgainst = screenpictures::MeanDifference(screenpictures::FromScreenFile(*tool), calm);
        return shownAgainst < 2.0;
      },
      kAnswer, 5ms);
  const double clickToShown = milliseconds(Clock::now() - clicked);
  EXPECT_TRUE(shown) << "after " << static_cast<int>(clickToShown) << " ms the tool window differs from its calm look by "
                     << shownAgainst;
  // It stays painted: the five buttons, no black.
  QTest::qWait(300);
  const QImage painted = screenpictures::FromScreenFile(*tool);
  EXPECT_LT(screenpictures::MeanDifference(painted, calm), 2.0);
  EXPECT_LT(screenpictures::BlackShare(painted), 0.02);

  const auto left = Clock::now();
  pointerTo(outside);
  double closedAgainst = 0;
  const bool closed = waitUntil(
      [&] {
        closedAgainst =
            screenpictures::MeanDifference(screenpictures::FromScreenFile(buttons), calmButtons);
        return closedAgainst > 20.0;
      },
      kAnswer, 5ms);
  const double leaveToClosed = milliseconds(Clock::now() - left);
  EXPECT_TRUE(closed) << "after " << static_cast<int>(leaveToClosed) << " ms the tool window's buttons still show";
  EXPECT_TRUE(waitUntil([&] { return mProgram.VisibleWindows("Ohne Titel").empty(); }, kAnswer));
  // Where it lay, the main window shows its page again, not black.
  EXPECT_TRUE(waitUntil(
      [&] { return screenpictures::BlackShare(screenpictures::FromScreenFile(*main)) < 0.02; },
      kAnswer));
  EXPECT_TRUE(stripShown(strip)) << "the load ended before the tool window was tried";
  EXPECT_TRUE(mProgram.Running());

  std::printf("[ figures  ] on one core, %d pictures of %d x %d loading: click to tool window "
              "shown %.0f ms, pointer left to closed %.0f ms\n",
              kLargePictures, kLargeSide, kLargeSide, clickToShown, leaveToClosed);
  RecordProperty("click_to_shown_ms", std::to_string(static_cast<int>(clickToShown)));
  RecordProperty("leave_to_closed_ms", std::to_string(static_cast<int>(leaveToClosed)));
}

}  // namespace
