#include <gtest/gtest.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QScreen>
#include <QColor>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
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
  // `prepare` gets the folder the program takes as its temporary folder before it starts.
  explicit StartedProgram(const std::function<void(const fs::path&)>& prepare = {}) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The runtime chooses the platform itself when the desktop asks for none.
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    const fs::path runtime = mHome / "run";
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
    environment.insert(QStringLiteral("HOME"), QString::fromStdString(mHome.Path().string()));
    environment.insert(QStringLiteral("TMPDIR"), QString::fromStdString(mHome.Path().string()));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(runtime.string()));
    if (prepare) prepare(runtime);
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

// Where the page canvas lies in the main window's content, and the tool window's buttons
// (knopf1 to knopf6 from 78 to 341, 8 down, 48 high) and preview (from 62 down).
const QPoint kPageCanvas(1, 71);
const QRect kToolButtons(78, 8, 263, 48);
const QPoint kFirstButton(102, 32);
constexpr int kPreviewTop = 62;
// Far left on the screen: outside the main window (at the screen's right) and the tool
// window (which lies at most 5 pixels left of the main window).
const QPoint kAwayFromTheWindows(40, 900);
// How long a tool window that closed at once would have taken to go.
constexpr auto kSettling = std::chrono::milliseconds(800);

// How many pixels of two pictures of one size differ; -1 for pictures of different sizes.
int differingPixels(const QImage& a, const QImage& b) {
  if (a.size() != b.size() || a.isNull()) return -1;
  int count = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) count += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
  return count;
}

void pointTo(QPoint point) {
  const auto result = RunProgram("xdotool", {"mousemove", "--sync", std::to_string(point.x()),
                                             std::to_string(point.y())});
  ASSERT_EQ(result.exitCode, 0) << result.err;
}

// The store a program left with these pictures, which the program shows at its start.
std::function<void(const fs::path&)> storeOf(int count, QSize size) {
  return [count, size](const fs::path& temporary) {
    const fs::path own = temporary / ("bildseite-" + std::to_string(::geteuid()));
    fs::create_directories(own / "Tempo");
    fs::permissions(own, fs::perms::owner_all, fs::perm_options::replace);
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(QColor(200, 40, 40));
    for (int i = 0; i < count; ++i)
      picture.save(QString::fromStdString((own / "Tempo" / ("Bild" + std::to_string(i))).string()),
                   "PNG");
  };
}

struct PageCase {
  const char* name;
  int pictures;
  QSize picture;
  std::vector<QPoint> clicks;  // on the page canvas: the picture's upper, middle, lower part
};

void PrintTo(const PageCase& page, std::ostream* out) { *out << page.name; }

class ToolWindowOnScreenTest : public ::testing::TestWithParam<PageCase> {};

// Each click on the picture opens the tool window, wherever it lies against the pointer;
// it stays while the pointer moves inside it and goes once the pointer leaves; the
// buttons show their hover look only while the pointer is over one.
TEST_P(ToolWindowOnScreenTest, EveryPartOfThePictureOpensTheToolWindow) {
  ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
  ASSERT_FALSE(screenpictures::FromScreenFile(QRect(0, 0, 1, 1)).isNull())
      << "run through tests/desktop/under-window-manager.sh, which gives Xvfb a screen file";
  const PageCase& page = GetParam();
  StartedProgram program(storeOf(page.pictures, page.picture));
  ASSERT_TRUE(program.Started());
  const std::optional<QRect> main = program.AwaitWindow("bildseite");
  ASSERT_TRUE(main.has_value()) << program.Output();
  // The page comes with the first display, a second after the opening.
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));

  for (const QPoint& click : page.clicks) {
    SCOPED_TRACE("canvas " + std::to_string(click.x()) + ", " + std::to_string(click.y()));
    clickAt(main->topLeft() + kPageCanvas + click);
    ASSERT_TRUE(program.AwaitWindow("Ohne Titel").has_value()) << "no tool window opened\n"
                                                               << program.Output();
    std::this_thread::sleep_for(kSettling);
    EXPECT_EQ(program.VisibleWindows("Ohne Titel").size(), 1u) << "closed at once";
    // The window shows before its height and top are set; on a slow run the first place
    // seen is the one it had before.
    const std::optional<QRect> tool = program.AwaitWindow("Ohne Titel");
    ASSERT_TRUE(tool.has_value()) << "closed at once\n" << program.Output();

    const QRect buttons = kToolButtons.translated(tool->topLeft());
    const QImage atOpening = screenpictures::FromScreenFile(buttons);
    const QPoint onPreview = tool->topLeft() + QPoint(tool->width() / 2,
                                                      (kPreviewTop + tool->height()) / 2);
    pointTo(onPreview);
    std::this_thread::sleep_for(kSettling);
    const QImage normal = screenpictures::FromScreenFile(buttons);
    EXPECT_EQ(differingPixels(atOpening, normal), 0)
        << "a button showed its hover look at the opening";
    pointTo(tool->topLeft() + kFirstButton);
    std::this_thread::sleep_for(kSettling);
    EXPECT_GT(differingPixels(screenpictures::FromScreenFile(buttons), normal), 50)
        << "the button under the pointer shows no hover look";
    pointTo(onPreview);
    std::this_thread::sleep_for(kSettling);
    EXPECT_EQ(program.VisibleWindows("Ohne Titel").size(), 1u) << "closed with the pointer inside";

    pointTo(kAwayFromTheWindows);
    EXPECT_TRUE(waitUntil([&] { return program.VisibleWindows("Ohne Titel").empty(); },
                          kAppearing))
        << "stays open with the pointer outside";
  }
  EXPECT_TRUE(program.Running()) << program.Output();
}

// A photo of 600 x 400 alone on the page spans canvas y 174 to 426; a panorama of 2000 x
// 300 on a 2 x 2 page spans y 146 to 174 of the first cell.
INSTANTIATE_TEST_SUITE_P(
    Pages, ToolWindowOnScreenTest,
    testing::Values(PageCase{"Photo", 1, QSize(600, 400), {{152, 200}, {152, 300}, {152, 400}}},
                    PageCase{"Panorama", 4, QSize(2000, 300), {{100, 150}, {100, 160}, {100, 170}}}),
    [](const testing::TestParamInfo<PageCase>& info) { return std::string(info.param.name); });

}  // namespace
