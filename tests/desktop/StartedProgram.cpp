/*
 * Starts the program under test as a child QProcess with a home, runtime folder and output file of
 * its own, then lets a test watch it. The constructor builds the environment and launches the
 * program, directly or through taskset. Running and ExitCode check the process by waiting on it
 * for zero time. AwaitWindow polls VisibleWindows, which asks xdotool for windows by process id
 * and title, until one window's area reads the same several times. The destructor ends the
 * process: first politely, then by kill.
 */
#include "desktop/StartedProgram.h"

#include <QProcessEnvironment>
#include <fstream>
#include <iterator>
#include <sstream>

#include "desktop/XActions.h"
#include "support/RunProgram.h"

namespace fs = std::filesystem;

StartedProgram::StartedProgram(const std::function<void(const fs::path&)>& prepare, Cores cores, const Place& place)
    : mProgramHome(place.home.empty() ? mHome.Path() : place.home) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // The runtime chooses the platform itself when the desktop asks for none, and the
  // program its thread count from the machine.
  environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
  environment.remove(QStringLiteral("BILDSEITE_WORKERS"));
  if (!place.display.empty()) environment.insert(QStringLiteral("DISPLAY"), QString::fromStdString(place.display));
  const fs::path runtime = mProgramHome / "run";
  fs::create_directories(runtime);
  // Replacing the mode leaves the runtime folder readable, writable and enterable by its owner
  // only.
  fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
  const QString home = QString::fromStdString(mProgramHome.string());
  environment.insert(QStringLiteral("HOME"), home);
  environment.insert(QStringLiteral("TMPDIR"), home);
  environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(runtime.string()));
  for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
    environment.remove(QString::fromLatin1(variable));
  // prepare runs once the folder exists and before the process starts.
  if (prepare) prepare(runtime);
  mProcess.setProcessEnvironment(environment);
  mProcess.setStandardInputFile(QProcess::nullDevice());
  // Standard output truncates the file and standard error appends to it, so both streams end up in
  // the one file that Output reads.
  mProcess.setStandardOutputFile(QString::fromStdString((mHome / "output").string()));
  mProcess.setStandardErrorFile(QString::fromStdString((mHome / "output").string()),
                                QIODevice::Append);
  const QString program = QString::fromStdString(place.program.string());
  if (cores != Cores::kAll) {
    // kFirstOnly gives "0" and kFirstTwo gives "0,1".
    const QString held = cores == Cores::kFirstOnly ? QStringLiteral("0") : QStringLiteral("0,1");
    mProcess.start(QStringLiteral("taskset"), {QStringLiteral("-c"), held, program});
  } else {
    mProcess.start(program, {});
  }
  // mStarted is false when the process has not started within five seconds; the constructor does
  // not throw.
  mStarted = mProcess.waitForStarted(5000);
}

StartedProgram::~StartedProgram() {
  // There is nothing to end if the process never started or has already exited.
  if (mProcess.state() == QProcess::NotRunning) return;
  mProcess.terminate();
  // If terminate is ignored for five seconds, kill follows.
  if (!mProcess.waitForFinished(5000)) {
    mProcess.kill();
    mProcess.waitForFinished(5000);
  }
}

bool StartedProgram::Running() {
  // A zero-time wait lets QProcess notice an exit without an event loop; it returns true when the
  // process has just finished.
  return mProcess.state() != QProcess::NotRunning && !mProcess.waitForFinished(0);
}

std::optional<int> StartedProgram::ExitCode() {
  // A crash exit, such as an end by a signal, gives no code.
  if (Running() || mProcess.exitStatus() != QProcess::NormalExit) return std::nullopt;
  return mProcess.exitCode();
}

std::vector<std::string> StartedProgram::VisibleWindows(const std::string& title) const {
  const auto found = testsupport::RunProgram(
      "xdotool", {"search", "--onlyvisible", "--pid", std::to_string(mProcess.processId())});
  std::vector<std::string> windows;
  std::istringstream lines(found.out);
  // xdotool prints one window id per line, and each id costs a further xdotool call;
  // getwindowname's output ends in a newline, hence the appended "\n".
  for (std::string window; std::getline(lines, window);) {
    if (!window.empty() &&
        testsupport::RunProgram("xdotool", {"getwindowname", window}).out == title + "\n")
      windows.push_back(window);
  }
  return windows;
}

std::optional<QRect> StartedProgram::AwaitWindow(const std::string& title,
                                                 std::chrono::milliseconds bound,
                                                 const std::function<bool(const QRect&)>& where) {
  // Three reads span the time a window manager takes to answer a move, as each asks the X
  // server anew, which takes a while on a busy machine; the window found is read again by
  // its id alone, which is the cheaper question.
  constexpr int kSteadyReads = 3;
  std::string window;
  std::optional<QRect> area;
  int sameReads = 0;
  xactions::WaitUntil(
      [&] {
        if (window.empty()) {
          const auto windows = VisibleWindows(title);
          // Zero or several matches leave window empty, so the next poll searches again.
          if (windows.size() == 1) window = windows.front();
        }
        std::optional<QRect> now;
        if (!window.empty()) now = xactions::ContentOnScreen(window);
        // Gone or hidden: another window of that title may come.
        if (!now) window.clear();
        if (now && where && !where(*now)) now.reset();
        // For example, areas A, A, A count 1, 2, 3 and finish; A then B restarts the count at 1;
        // no area counts 0.
        sameReads = now && now == area ? sameReads + 1 : (now ? 1 : 0);
        area = now;
        // A program that has ended also stops the wait, and the line below then gives none unless
        // the area was already steady.
        return sameReads >= kSteadyReads || !Running();
      },
      bound);
  return sameReads >= kSteadyReads ? area : std::nullopt;
}

std::optional<QRect> StartedProgram::AwaitToolWindow(const QRect& main,
                                                     std::chrono::milliseconds bound) {
  constexpr int kBeyondTheMainWindow = 5;
  return AwaitWindow("Ohne Titel", bound, [&main](const QRect& tool) {
    // For example, with main left 100 and width 800, the tool window's left edge must be 95, or
    // its right edge must be 905.
    return tool.left() == main.left() - kBeyondTheMainWindow ||
           tool.left() + tool.width() == main.left() + main.width() + kBeyondTheMainWindow;
  });
}

std::string StartedProgram::Output() const {
  std::ifstream file(mHome / "output");
  // A missing output file reads as an empty string.
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}
