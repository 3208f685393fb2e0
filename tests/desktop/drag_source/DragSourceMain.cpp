#include <QApplication>
#include <QTest>
#include <chrono>
#include <optional>
#include <sstream>
#include <string>

#include "desktop/DragSource.h"
#include "desktop/XActions.h"
#include "support/RunProgram.h"

// Drags a file or folder onto the page of the program's main window, as a file manager on the
// display this runs on would: for a test whose own display is another one.
//
//   desktop_drag_source ITEM PROGRAM_ID
// After the drop it serves on, as the program asks the source for what was dropped after the
// drag has ended, until it is ended or its display goes. Exits 2 for wrong arguments, 3 when
// no window of the program showed.
namespace {

using namespace std::chrono_literals;

// Against a hang only, for a loaded test machine.
constexpr auto kAppearing = 30s;
// Where a drop lands on the page, in the main window.
const QPoint kOnThePage(210, 371);

// How often in a row the window is found in one place before it counts as placed: a window
// may show before the program has put it in its place.
constexpr int kSteadyReads = 3;

std::optional<QRect> readProgramWindow(const std::string& program) {
  const auto found = testsupport::RunProgram("xdotool", {"search", "--onlyvisible", "--pid", program});
  std::istringstream lines(found.out);
  std::string window;
  if (!std::getline(lines, window) || window.empty()) return std::nullopt;
  return xactions::ContentOnScreen(window);
}

// The content area of the program's visible window, once it stays where it is.
std::optional<QRect> programWindow(const std::string& program) {
  std::optional<QRect> area;
  int sameReads = 0;
  xactions::WaitUntil(
      [&] {
        const std::optional<QRect> now = readProgramWindow(program);
        sameReads = now && now == area ? sameReads + 1 : (now ? 1 : 0);
        area = now;
        return sameReads >= kSteadyReads;
      },
      kAppearing);
  return sameReads >= kSteadyReads ? area : std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  if (argc != 3) return 2;
  const std::optional<QRect> window = programWindow(argv[2]);
  if (!window) return 3;
  DragSource source;
  source.setGeometry(100, 650, 160, 160);
  source.show();
  if (!QTest::qWaitForWindowExposed(&source)) return 3;
  source.Drag(argv[1], window->topLeft() + kOnThePage);
  return QApplication::exec();
}
