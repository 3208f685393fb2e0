#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QScreen>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "desktop/ScreenPictures.h"
#include "support/RunProgram.h"
#include "support/TemporaryDirectory.h"

// The program as a user starts it, on the X display and under the window manager that the
// test's script (under-window-manager.sh) starts: its runtime picks the xcb platform
// itself, the pointer clicks through the X server (xdotool), and the screen is read by
// this process, another X client, so what is checked is what a user sees, after the
// window manager has framed and placed the windows.
namespace {

namespace fs = std::filesystem;
using testsupport::RunProgram;

// How long a window may take to appear, and then to show its content; a window that
// paints at all does so within a few frames, one that waits for a move does not.
constexpr auto kAppearing = std::chrono::seconds(5);
constexpr auto kShowing = std::chrono::seconds(2);

// Places in the two windows, in their content's coordinates: the help button's middle
// (its canvas lies at 372, 12 at 42 x 50), and "zurück" in the help window (at 81, 367
// at 245 x 22).
constexpr int kHelpButtonX = 393;
constexpr int kHelpButtonY = 37;
constexpr int kBackButtonX = 203;
constexpr int kBackButtonY = 378;
// Where the help window shows nothing but its backdrop: the strip above its pictures
// (they begin 32 pixels down) and the one left of its texts (35 pixels in).
const QRect kHelpTopStrip(0, 0, 406, 32);
const QRect kHelpLeftStrip(0, 0, 35, 409);
// The main window's backdrop above its close light, which sits 4 pixels down.
const QRect kMainTopStrip(0, 0, 422, 4);

template <class Condition>
bool waitUntil(Condition condition, std::chrono::milliseconds bound) {
  const auto end = std::chrono::steady_clock::now() + bound;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

QImage screenPart(const QRect& area) {
  return QGuiApplication::primaryScreen()
      ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
      .toImage();
}

// The content area of a window on the screen, as the X server places it inside the
// window manager's frame; none while the window is not viewable.
std::optional<QRect> contentOnScreen(const std::string& window) {
  const auto info = RunProgram("xwininfo", {"-id", window});
  if (info.exitCode != 0) return std::nullopt;
  int left = 0, top = 0, width = 0, height = 0;
  bool viewable = false;
  std::istringstream lines(info.out);
  for (std::string line; std::getline(lines, line);) {
    const auto valueAfter = [&line](const std::string& label) {
      return std::atoi(line.substr(line.find(label) + label.size()).c_str());
    };
    if (line.find("Absolute upper-left X:") != std::string::npos)
      left = valueAfter("Absolute upper-left X:");
    else if (line.find("Absolute upper-left Y:") != std::string::npos)
      top = valueAfter("Absolute upper-left Y:");
    else if (line.find("Width:") != std::string::npos)
      width = valueAfter("Width:");
    else if (line.find("Height:") != std::string::npos)
      height = valueAfter("Height:");
    else if (line.find("Map State:") != std::string::npos)
      viewable = line.find("IsViewable") != std::string::npos;
  }
  if (!viewable || width <= 0 || height <= 0) return std::nullopt;
  return QRect(left, top, width, height);
}

// A real press and release of the left button at a point of the screen.
void clickAt(QPoint point) {
  const auto result = RunProgram("xdotool", {"mousemove", "--sync", std::to_string(point.x()),
                                             std::to_string(point.y()), "click", "1"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
}

// The program, started like a user starts it with a home of its own (so no running copy
// answers instead, and its store and settings go with the test); ended with the test.
class StartedProgram {
public:
  StartedProgram() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The runtime chooses the platform itself when the desktop asks for none.
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    const fs::path runtime = mHome / "run";
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
    environment.insert(QStringLiteral("HOME"), QString::fromStdString(mHome.Path().string()));
    environment.insert(QStringLiteral("TMPDIR"), QString::fromStdString(mHome.Path().string()));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(runtime.string()));
    for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
      environment.remove(QString::fromLatin1(variable));
    mProcess.setProcessEnvironment(environment);
    mProcess.setStandardInputFile(QProcess::nullDevice());
    mProcess.setStandardOutputFile(QString::fromStdString((mHome / "output").string()));
    mProcess.setStandardErrorFile(QString::fromStdString((mHome / "output").string()),
                                  QIODevice::Append);
    mProcess.start(QStringLiteral(BILDSEITE_PROGRAM), {});
    mStarted = mProcess.waitForStarted(5000);
  }
  ~StartedProgram() {
    if (mProcess.state() == QProcess::NotRunning) return;
    mProcess.terminate();
    if (!mProcess.waitForFinished(5000)) {
      mProcess.kill();
      mProcess.waitForFinished(5000);
    }
  }
  StartedProgram(const StartedProgram&) = delete;
  StartedProgram& operator=(const StartedProgram&) = delete;

  bool Started() const { return mStarted; }
  // Asked of the process itself: without an event loop, QProcess hears of an end only
  // when it waits.
  bool Running() {
    return mProcess.state() != QProcess::NotRunning && !mProcess.waitForFinished(0);
  }

  // The program's visible windows of that title (the window manager's name of a window
  // without a title is the program's), as X window ids.
  std::vector<std::string> VisibleWindows(const std::string& title) const {
    const auto found = RunProgram(
        "xdotool", {"search", "--onlyvisible", "--pid", std::to_string(mProcess.processId())});
    std::vector<std::string> windows;
    std::istringstream lines(found.out);
    for (std::string window; std::getline(lines, window);) {
      if (window.empty()) continue;
      if (RunProgram("xdotool", {"getwindowname", window}).out == title + "\n")
        windows.push_back(window);
    }
    return windows;
  }

  // The content area of the program's one visible window of that title, once it is on
  // the screen.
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

  // What the program wrote, for a failure's message.
  std::string Output() const {
    std::ifstream file(mHome / "output");
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }

private:
  testsupport::TemporaryDirectory mHome;
  QProcess mProcess;
  bool mStarted = false;
};

class ProgramOnScreenTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"))
        << "these tests need an X display with a window manager: run them through "
           "tests/desktop/under-window-manager.sh";
    ASSERT_FALSE(mBackdrop.isNull());
    ASSERT_TRUE(mProgram.Started());
  }

  // How far the screen's part of a window differs from the backdrop that lies there; what
  // is left after waiting up to kShowing for the two to agree.
  double differenceFromBackdrop(const QRect& content, const QRect& strip) const {
    double difference = 255.0;
    waitUntil(
        [&] {
          difference = screenpictures::MeanDifference(screenPart(strip.translated(content.topLeft())),
                                      mBackdrop.copy(strip));
          return difference < 1.0;
        },
        kShowing);
    return difference;
  }

  const QImage mBackdrop{QString::fromStdString(
      (fs::path(BILDSEITE_SOURCE_DIR) / "resources" / "hinter.png").string())};
  StartedProgram mProgram;
};

TEST_F(ProgramOnScreenTest, HelpWindowOpenedByARealClickShowsItsContentAtOnce) {
  const std::optional<QRect> main = mProgram.AwaitWindow("bildseite");
  ASSERT_TRUE(main.has_value()) << mProgram.Output();
  EXPECT_LT(differenceFromBackdrop(*main, kMainTopStrip), 1.0);
  EXPECT_LT(screenpictures::BlackShare(screenPart(*main)), 0.05);

  // Opened, sent back with "zurück", and opened again: both times it shows at once.
  for (int opening = 1; opening <= 2; ++opening) {
    SCOPED_TRACE(opening);
    clickAt(main->topLeft() + QPoint(kHelpButtonX, kHelpButtonY));
    const std::optional<QRect> help = mProgram.AwaitWindow("Ohne Titel");
    ASSERT_TRUE(help.has_value()) << mProgram.Output();
    EXPECT_LT(differenceFromBackdrop(*help, kHelpTopStrip), 1.0);
    EXPECT_LT(differenceFromBackdrop(*help, kHelpLeftStrip), 1.0);
    EXPECT_LT(screenpictures::BlackShare(screenPart(*help)), 0.3) << "the buttons are black, the rest is not";

    clickAt(help->topLeft() + QPoint(kBackButtonX, kBackButtonY));
    EXPECT_TRUE(waitUntil([&] { return mProgram.VisibleWindows("Ohne Titel").empty(); },
                          kAppearing));
  }
  EXPECT_TRUE(mProgram.Running()) << mProgram.Output();
}

}  // namespace
