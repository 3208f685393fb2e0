#include "desktop/ToolWindowLooks.h"

#include <chrono>
#include <filesystem>
#include <string>

#include "desktop/ScreenPictures.h"
#include "desktop/XActions.h"

namespace toolwindowlooks {

namespace {

namespace fs = std::filesystem;

// A window that paints at all does so within this on a busy machine.
constexpr auto kPainting = std::chrono::seconds(20);
// The left edges of the tool window's shown buttons (knopf1 to knopf4 and knopf6), 48 wide.
constexpr int kButtonLefts[] = {78, 132, 185, 239, 293};
constexpr int kButtonSide = 48;
// The row of the buttons through the middle of their thumbnails.
constexpr int kThumbnailRow = 24;
// Colours this close, summed over the channels, count as one.
constexpr int kNear = 40;

// Whether each of the shown buttons (`shown`, their kButtons part of the screen) shows a look
// of its own over an eighth of it, not the backdrop that lies there until a button is
// painted. The caption and crop buttons get their looks once the window is active, which on a
// busy core comes a good while after the first paint; the pointer drawn over a button covers
// far less.
bool everyButtonShowsItsLook(const QImage& shown, const QImage& backdrop) {
  for (const int left : kButtonLefts) {
    int own = 0;
    for (int y = 0; y < kButtonSide; ++y) {
      for (int x = 0; x < kButtonSide; ++x) {
        const QColor onScreen(shown.pixel(left - kButtons.left() + x, y));
        const QColor underneath(backdrop.pixel(left + x, kButtons.top() + y));
        own += screenpictures::Near(onScreen, underneath, kNear) ? 0 : 1;
      }
    }
    if (own < kButtonSide * kButtonSide / 8) return false;
  }
  return true;
}

}  // namespace

int DifferingPixels(const QImage& a, const QImage& b) {
  if (a.size() != b.size() || a.isNull()) return -1;
  int count = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) count += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
  return count;
}

QImage PaintedButtons(const QRect& buttons, const QColor& picture, bool everyLook) {
  static const QImage backdrop(
      QString::fromStdString((fs::path(BILDSEITE_SOURCE_DIR) / "resources" / "hinter.png").string()));
  QImage shown;
  QImage before;
  const bool painted = xactions::WaitUntil(
      [&] {
        before = shown;
        shown = screenpictures::FromScreenFile(buttons);
        if (shown.isNull() || DifferingPixels(shown, before) != 0) return false;
        if (everyLook && !everyButtonShowsItsLook(shown, backdrop)) return false;
        for (int x = 0; x < shown.width(); ++x) {
          if (screenpictures::Near(QColor(shown.pixel(x, kThumbnailRow)), picture, kNear)) return true;
        }
        return false;
      },
      kPainting);
  return painted ? shown : QImage();
}

QImage StillOnScreen(const QRect& area) {
  QImage shown;
  QImage previous;
  xactions::WaitUntil(
      [&] {
        previous = shown;
        shown = screenpictures::FromScreenFile(area);
        return DifferingPixels(shown, previous) == 0;
      },
      kPainting);
  return shown;
}

}  // namespace toolwindowlooks
