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

#include "desktop/ScreenPictures.h"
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
          difference = screenpictures::MeanDifference(onScreen(window), window.Grab());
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
  EXPECT_LT(screenpictures::BlackShare(onScreen(window)), 0.05);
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
    EXPECT_LT(screenpictures::BlackShare(shown), 0.3) << "the buttons are black, the rest of the window is not";
    QTest::mouseClick(help->BevelButton5().Widget(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !help->Widget()->isVisible(); }, kScreenMilliseconds));
  }
  // The main window shows its page again where the help window lay over it.
  EXPECT_LT(screenAgainstPaint(window), 1.0);
}

}  // namespace
