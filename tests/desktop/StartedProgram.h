#pragma once

#include <QProcess>
#include <QRect>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/TemporaryDirectory.h"

// Where a StartedProgram runs, and which program: outside the class, whose default argument
// takes the defaults of its members.
struct StartedProgramPlace {
  // As DISPLAY names it.
  std::string display;
  // An earlier start's, which that one keeps: the same running copy's lock and store.
  std::filesystem::path home;
  // The build's, or a copy of it elsewhere.
  std::filesystem::path program = BILDSEITE_PROGRAM;
};

// The program, started like a user starts it on the test's X display, with a home of its
// own (so no running copy answers instead, and its store and settings go with the test);
// ended with the test.
class StartedProgram {
public:
  enum class Cores { kAll, kFirstOnly, kFirstTwo };
  // Where it runs: on the test's display with a home of its own, the build's program, unless given.
  using Place = StartedProgramPlace;

  // `prepare` gets the folder the program takes as its temporary folder before it starts.
  // Held to the first core (or two), it runs as taskset, a container's limit or a busy laptop hold it.
  explicit StartedProgram(const std::function<void(const std::filesystem::path&)>& prepare = {},
                          Cores cores = Cores::kAll, const Place& place = {});
  ~StartedProgram();
  StartedProgram(const StartedProgram&) = delete;
  StartedProgram& operator=(const StartedProgram&) = delete;

  bool Started() const { return mStarted; }
  // Asked of the process itself: without an event loop, QProcess hears of an end only
  // when it waits.
  bool Running();
  std::filesystem::path Home() const { return mProgramHome; }
  // The code it exited with once it ended; none while it runs or where a signal ended it.
  std::optional<int> ExitCode();
  // The program's process id (taskset, where it holds the program to a core, becomes it).
  int Id() const { return static_cast<int>(mProcess.processId()); }

  // The program's visible windows of that title (the window manager's name of a window
  // without a title is the program's), as X window ids.
  std::vector<std::string> VisibleWindows(const std::string& title) const;

  // The content area of the program's one visible window of that title, once it is on
  // the screen and stays where it is: the same place read several times in a row, and one
  // that `where` accepts where it is given. A window may show before the program or the
  // window manager has put it in its place, and the screen there still shows what lies
  // under it. None when it did not come within the bound or the program ended.
  std::optional<QRect> AwaitWindow(const std::string& title,
                                   std::chrono::milliseconds bound = std::chrono::seconds(20),
                                   const std::function<bool(const QRect&)>& where = {});

  // The tool window that a click on a picture of the page opened, where the program puts
  // it: 5 pixels beyond the left or the right edge of the main window (`main`, its content
  // area on the screen).
  std::optional<QRect> AwaitToolWindow(const QRect& main,
                                       std::chrono::milliseconds bound = std::chrono::seconds(20));

  // What the program wrote, for a failure's message.
  std::string Output() const;

private:
  // Its output lies here, whatever its home.
  testsupport::TemporaryDirectory mHome;
  std::filesystem::path mProgramHome;
  QProcess mProcess;
  bool mStarted = false;
};
