#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <cstdlib>
#include <string>

#include "framework/gui/Window.h"
#include "help/Hilfefenster.h"
#include "page/MainWindowFixture.h"
#include "page/Window1.h"

// The program's windows on a real X display under a window manager, which the test's script
// (under-window-manager.sh) starts: what the screen shows of a window right after it opens
// must be what the window paints, not black or stale pixels that only a later move would
// replace.
namespace {

// How long a window may take to reach the screen; a window that shows its content at all
// does so within a few frames.
constexpr int kScreenMilliseconds = 3000;

// The mean of |a - b| over every channel of two pictures of one size.
double meanDifference(const QImage& a, const QImage& b) {
  const QImage first = a.convertToFormat(QImage::Format_RGB32);
  const QImage second = b.convertToFormat(QImage::Format_RGB32);
  if (first.size() != second.size() || first.isNull()) return 255.0;
  double sum = 0;
  for (int y = 0; y < first.height(); ++y) {
    const auto* p = reinterpret_cast<const QRgb*>(first.constScanLine(y));
    const auto* q = reinterpret_cast<const QRgb*>(second.constScanLine(y));
    for (int x = 0; x < first.width(); ++x) {
      sum += std::abs(qRed(p[x]) - qRed(q[x])) + std::abs(qGreen(p[x]) - qGreen(q[x])) +
             std::abs(qBlue(p[x]) - qBlue(q[x]));
    }
  }
  return sum / (3.0 * first.width() * first.height());
}

// The share of the pixels that are black.
double blackShare(const QImage& image) {
  const QImage pixels = image.convertToFormat(QImage::Format_RGB32);
  int64_t black = 0;
  for (int y = 0; y < pixels.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
    for (int x = 0; x < pixels.width(); ++x) black += (row[x] & 0xffffffu) == 0 ? 1 : 0;
  }
  return pixels.isNull() ? 1.0 : static_cast<double>(black) / (pixels.width() * pixels.height());
}

// The window's content area as the X server holds it on the screen.
QImage onScreen(const fw::Window& window) {
  const QWidget* widget = window.Widget();
  const QPoint origin = widget->mapToGlobal(QPoint(0, 0));
  return QGuiApplication::primaryScreen()
      ->grabWindow(0, origin.x(), origin.y(), widget->width(), widget->height())
      .toImage();
}

class WindowsOnScreenTest : public pagetest::MainWindowFixture {
protected:
  void SetUp() override {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"))
        << "these tests need an X display with a window manager: run them through "
           "tests/desktop/under-window-manager.sh";
  }

  // Waits until the window is shown on the screen and the screen shows what it paints;
  // the difference that is left after the wait.
  static double screenAgainstPaint(fw::Window& window) {
    QWindow* handle = window.Widget()->windowHandle();
    if (handle == nullptr || !QTest::qWaitForWindowExposed(handle, kScreenMilliseconds))
      return 255.0;
    double difference = 255.0;
    const bool alike = QTest::qWaitFor(
        [&] {
          difference = meanDifference(onScreen(window), window.Grab());
          return difference < 1.0;
        },
        kScreenMilliseconds);
    return alike ? 0.0 : difference;
  }
};

TEST_F(WindowsOnScreenTest, MainWindowShowsItsPageOnTheScreen) {
  Window1& window = Window1::instance();
  // The title page comes with the first display, a second after the opening.
  QTest::qWait(1300);
  EXPECT_LT(screenAgainstPaint(window), 1.0);
  EXPECT_LT(blackShare(onScreen(window)), 0.05);
}

TEST_F(WindowsOnScreenTest, HelpWindowOpenedByTheHelpButtonShowsItsContentAtOnce) {
  Window1& window = Window1::instance();
  ASSERT_LT(screenAgainstPaint(window), 1.0);
  // Opened, sent back with "zurück", and opened again: both times it is drawn at once.
  for (int opening = 1; opening <= 2; ++opening) {
    SCOPED_TRACE(opening);
    click(window.hilfe());
    Hilfefenster* help = fw::Window::Open<Hilfefenster>();
    ASSERT_NE(help, nullptr);
    EXPECT_LT(screenAgainstPaint(*help), 1.0);
    const QImage shown = onScreen(*help);
    EXPECT_LT(blackShare(shown), 0.3) << "the buttons are black, the rest of the window is not";
    QTest::mouseClick(help->BevelButton5().Widget(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !help->Widget()->isVisible(); }, kScreenMilliseconds));
  }
  // The main window shows its page again where the help window lay over it.
  EXPECT_LT(screenAgainstPaint(window), 1.0);
}

}  // namespace
