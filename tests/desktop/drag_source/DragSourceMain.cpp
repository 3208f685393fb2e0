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

// The content area of the program's visible window, once there is one.
std::optional<QRect> programWindow(const std::string& program) {
  std::optional<QRect> area;
  xactions::WaitUntil(
      [&] {
        const auto found = testsupport::RunProgram("xdotool", {"search", "--onlyvisible", "--pid", program});
        std::istringstream lines(found.out);
        std::string window;
        if (std::getline(lines, window) && !window.empty()) area = xactions::ContentOnScreen(window);
        return area.has_value();
      },
      kAppearing);
  return area;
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
