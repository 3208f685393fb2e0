#include "framework/gui/Application.h"

#include <gtest/gtest.h>

#include <QCursor>
#include <QGuiApplication>
#include <QMetaObject>
#include <QTimer>
#include <optional>
#include <string>
#include <vector>

#include "framework/core/AutoBusyCursor.h"
#include "framework/gui/Runtime.h"
#include "framework/gui/Window.h"

namespace {

using fw::Application;

std::vector<std::string> gLog;

// Queues work for the event loop, as a timer or the window system would.
template <class Work>
void queue(Work work) {
  QMetaObject::invokeMethod(QCoreApplication::instance(), work, Qt::QueuedConnection);
}

// Its Open queues the end of the loop with a code, so Run shows whether Open came first.
class RecordingApplication : public Application {
public:
  int32_t exitCode = 0;

protected:
  void Event_Open() override {
    gLog.push_back("Open");
    queue([code = exitCode] {
      gLog.push_back("loop");
      QCoreApplication::exit(code);
    });
  }
};

class ApplicationTest : public testing::Test {
protected:
  void SetUp() override { gLog.clear(); }
  void TearDown() override { QGuiApplication::setQuitOnLastWindowClosed(true); }
};

TEST_F(ApplicationTest, TheApplicationObjectIsRegisteredWhileItLives) {
  EXPECT_EQ(Application::Current(), nullptr);
  {
    RecordingApplication application;
    EXPECT_EQ(Application::Current(), &application);
  }
  EXPECT_EQ(Application::Current(), nullptr);
}

TEST_F(ApplicationTest, AutoQuitIsQuittingWhenTheLastWindowCloses) {
  Application application;
  for (bool on : {false, true}) {
    application.AutoQuit(on);
    EXPECT_EQ(application.AutoQuit(), on);
    EXPECT_EQ(QGuiApplication::quitOnLastWindowClosed(), on);
  }
}

class ShownWindow : public fw::Window {};
class HiddenWindow : public fw::Window {
protected:
  void Layout() override { Visible(false); }
};

// Whether Qt, with the loop running, hears of its last window closing, the signal on which
// AutoQuit ends the program.
template <class W>
bool lastWindowClosedOnClose() {
  Application application;
  application.AutoQuit(true);
  bool heard = false;
  QMetaObject::Connection connection =
      QObject::connect(qApp, &QGuiApplication::lastWindowClosed, [&heard] { heard = true; });
  queue([] {
    fw::Window::Implicit<W>().Close();
    QCoreApplication::exit(0);
  });
  application.Run();
  QObject::disconnect(connection);
  fw::Window::CloseAll();
  QCoreApplication::processEvents();  // a quit Qt posted has no loop left to end
  return heard;
}

TEST_F(ApplicationTest, ClosingTheLastShownWindowIsWhatAutoQuitEndsTheProgramOn) {
  EXPECT_TRUE(lastWindowClosedOnClose<ShownWindow>());
  EXPECT_FALSE(lastWindowClosedOnClose<HiddenWindow>());
}

class WindowOverIt : public fw::Window {};

// The window the program ends with, closed while another window stands open: the loop ends
// as at the last window's close, and the other window closes with it.
TEST_F(ApplicationTest, TheWindowItEndsWithEndsTheLoopWhateverElseStandsOpen) {
  Application application;
  application.AutoQuit(true);
  fw::Window& main = fw::Window::Implicit<ShownWindow>();
  application.EndWith(main);
  fw::Window::Implicit<WindowOverIt>();
  queue([&main] { main.Close(); });
  // A loop that the close does not end is ended here, with another code, instead of hanging.
  QTimer bound;
  bound.setSingleShot(true);
  QObject::connect(&bound, &QTimer::timeout, [] { QCoreApplication::exit(1); });
  bound.start(10000);
  EXPECT_EQ(application.Run(), 0);
  EXPECT_EQ(fw::Window::Open<WindowOverIt>(), nullptr) << "the window over it stays open";
  fw::Window::CloseAll();
  // Qt posted a quit of its own for the last window closed. Handled after the loop, it would
  // end every event loop a later test runs at once.
  QCoreApplication::removePostedEvents(QCoreApplication::instance(), QEvent::Quit);
  QCoreApplication::processEvents();
}

// A DoEvents that waited for more events would not come back before its limit.
TEST_F(ApplicationTest, DoEventsHandlesWhatIsPendingAndReturns) {
  Application application;
  queue([] { gLog.push_back("first"); });
  queue([] { gLog.push_back("second"); });
  application.DoEvents(100);
  EXPECT_EQ(gLog, (std::vector<std::string>{"first", "second"}));
  application.DoEvents(60 * 60 * 1000);
  EXPECT_EQ(gLog.size(), 2u);
}

TEST_F(ApplicationTest, RunRaisesOpenOnceBeforeTheLoopAndAnswersItsExitCode) {
  RecordingApplication application;
  application.exitCode = 7;
  EXPECT_EQ(application.Run(), 7);
  EXPECT_EQ(gLog, (std::vector<std::string>{"Open", "loop"}));

  gLog.clear();
  queue([] { QCoreApplication::exit(3); });
  EXPECT_EQ(application.Run(), 3);
  EXPECT_TRUE(gLog.empty());
}

// Sets or clears an environment variable for a scope and puts back what was there.
class EnvironmentScope {
public:
  EnvironmentScope(const char* name, std::optional<std::string> value) : mName(name) {
    if (qEnvironmentVariableIsSet(name)) mSaved = qgetenv(name).toStdString();
    set(value);
  }
  ~EnvironmentScope() { set(mSaved); }
  EnvironmentScope(const EnvironmentScope&) = delete;
  EnvironmentScope& operator=(const EnvironmentScope&) = delete;

private:
  void set(const std::optional<std::string>& value) {
    if (value)
      qputenv(mName, QByteArray::fromStdString(*value));
    else
      qunsetenv(mName);
  }

  const char* mName;
  std::optional<std::string> mSaved;
};

TEST(RuntimeTest, AsksForXcbOnlyWhenNoPlatformIsAskedForAndAnXDisplayIsThere) {
  const struct {
    std::optional<std::string> platform;
    std::optional<std::string> display;
    std::optional<std::string> chosen;
  } cases[] = {
      {std::nullopt, ":0", "xcb"},
      {"wayland", ":0", "wayland"},
      {std::nullopt, std::nullopt, std::nullopt},
      {std::nullopt, "", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.platform.value_or("-") + " " + c.display.value_or("-"));
    EnvironmentScope platform("QT_QPA_PLATFORM", c.platform);
    EnvironmentScope display("DISPLAY", c.display);
    fw::Runtime::PreferX11Platform();
    std::optional<std::string> chosen;
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) chosen = qgetenv("QT_QPA_PLATFORM").toStdString();
    EXPECT_EQ(chosen, c.chosen);
  }
}

Qt::CursorShape overrideShape() {
  const QCursor* cursor = QGuiApplication::overrideCursor();
  return cursor == nullptr ? Qt::ArrowCursor : cursor->shape();
}

// Switched on, the busy cursor shows while the program stays in the current handler;
// switched off (a long loop of the PDF classes), none shows.
TEST(RuntimeTest, TheBusyCursorShowsUntilTheEventLoopRunsAgain) {
  fw::Runtime::InstallBusyCursor();
  fw::AutoBusyCursor::Enabled(true);
  EXPECT_EQ(overrideShape(), Qt::WaitCursor);
  QCoreApplication::processEvents();
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

  fw::AutoBusyCursor::Enabled(true);
  {
    fw::AutoBusyCursor::Suspension longLoop;
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  }
  EXPECT_EQ(overrideShape(), Qt::WaitCursor);
  fw::Runtime::RemoveBusyCursor();
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  fw::AutoBusyCursor::Enabled(true);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  QCoreApplication::processEvents();
}

}  // namespace
