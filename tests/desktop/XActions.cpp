/*
 * Drives the X display through the xdotool and xwininfo programs, each run as a child process, and
 * reads back where a window lies. Pointer moves go through moveTo, which first asks xdotool where
 * the pointer stands, so that a pointer already on its target gets no --sync move. PointerTo and
 * ClickAt build on moveTo, and every command passes through Xdotool, whose non-zero exit fails the
 * test.
 */
#include "desktop/XActions.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <cstdlib>
#include <sstream>

#include "desktop/ScreenPictures.h"
#include "support/RunProgram.h"

namespace xactions {

void Xdotool(const std::vector<std::string>& arguments) {
  const auto result = testsupport::RunProgram("xdotool", arguments);
  // A failed ASSERT returns only from this function; the caller carries on unless it checks for a
  // fatal failure itself.
  ASSERT_EQ(result.exitCode, 0) << result.err;
}

namespace {

// The move of the pointer to the point, done once it has arrived. xdotool's --sync waits for
// the pointer to move, which one already standing there never does: it gave up only after
// some 15 seconds. Such a pointer is not moved.
std::vector<std::string> moveTo(QPoint point) {
  const std::string x = std::to_string(point.x());
  const std::string y = std::to_string(point.y());
  const auto where = testsupport::RunProgram("xdotool", {"getmouselocation"});
  // rfind at position 0 is a prefix test. The trailing space keeps a pointer at x:10 y:200 from
  // passing for y:20. If getmouselocation fails, the move is made anyway.
  if (where.exitCode == 0 && where.out.rfind("x:" + x + " y:" + y + " ", 0) == 0) return {};
  return {"mousemove", "--sync", x, y};
}

}  // namespace

void PointerTo(QPoint point) {
  const std::vector<std::string> move = moveTo(point);
  if (!move.empty()) Xdotool(move);
}

void ClickAt(QPoint point) {
  std::vector<std::string> actions = moveTo(point);
  // With the pointer already there, the command is only the click, made where the pointer stands.
  actions.insert(actions.end(), {"click", "1"});
  Xdotool(actions);
}

void PressSlideRelease(QPoint from, QPoint to) {
  Xdotool({"mousemove", "--sync", std::to_string(from.x()), std::to_string(from.y()), "mousedown",
           "1", "mousemove", "--sync", std::to_string(to.x()), std::to_string(to.y()), "mouseup",
           "1"});
}

std::optional<QRect> ContentOnScreen(const std::string& window) {
  const auto info = testsupport::RunProgram("xwininfo", {"-id", window});
  if (info.exitCode != 0) return std::nullopt;
  int left = 0, top = 0, width = 0, height = 0;
  bool viewable = false;
  std::istringstream lines(info.out);
  for (std::string line; std::getline(lines, line);) {
    const auto valueAfter = [&line](const std::string& label) {
      const size_t at = line.find(label);
      // The number after the label, or -1 when the line lacks the label, so a real 0 (a window at
      // the screen's left edge) is still taken.
      return at == std::string::npos ? -1 : std::atoi(line.substr(at + label.size()).c_str());
    };
    if (valueAfter("Absolute upper-left X:") >= 0) left = valueAfter("Absolute upper-left X:");
    if (valueAfter("Absolute upper-left Y:") >= 0) top = valueAfter("Absolute upper-left Y:");
    // Only lines that begin with this indented label count, not lines that contain Width: further
    // on.
    if (line.find("  Width:") == 0) width = valueAfter("Width:");
    if (line.find("  Height:") == 0) height = valueAfter("Height:");
    if (line.find("Map State:") != std::string::npos)
      viewable = line.find("IsViewable") != std::string::npos;
  }
  // An unmapped window, or one without area, gives none.
  if (!viewable || width <= 0 || height <= 0) return std::nullopt;
  return QRect(left, top, width, height);
}

void ExpectOnAScreenWithItsFile() {
  ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"))
      << "these tests need an X display with a window manager: run them through "
         "tests/desktop/under-window-manager.sh";
  // A null one-pixel read means the screen file could not be read.
  ASSERT_FALSE(screenpictures::FromScreenFile(QRect(0, 0, 1, 1)).isNull())
      << "no screen file: run through tests/desktop/under-window-manager.sh";
}

}  // namespace xactions
