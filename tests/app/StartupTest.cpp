#include "app/Startup.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/App.h"
#include "app/FileTypes1.h"
#include "editing/fenster2.h"
#include "framework/core/FolderItem.h"
#include "framework/gui/Canvas.h"
#include "framework/gui/SingleInstance.h"
#include "framework/gui/Window.h"
#include "framework/media/Picture.h"
#include "gui_support/FakeDesktop.h"
#include "page/Window1.h"
#include "pictures/ProjectPictures.h"
#include "support/TemporaryDirectory.h"

namespace {

TEST(FileTypes1Test, DefinesAllForDropsAndPdfForTheSaveDialog) {
  FileTypes1::Initialise();
  auto all = fw::FileType::Find("ALL");
  ASSERT_NE(all, nullptr);
  EXPECT_EQ(all, FileTypes1::pAll);
  EXPECT_EQ(all->Name, "All");
  EXPECT_EQ(all->Extensions, "");
  EXPECT_EQ(all->MacType, "");
  EXPECT_EQ(all->MacCreator, "");
  for (const char* dropped : {"Urlaub.jpg", "Ordner", "README", "x.pdf"})
    EXPECT_TRUE(all->Admits(dropped)) << dropped;

  auto pdf = fw::FileType::Find("application/pdf");
  ASSERT_NE(pdf, nullptr);
  EXPECT_EQ(pdf->Extensions, ".pdf");
  EXPECT_EQ(pdf->MacType, "PDF ");
  EXPECT_EQ(pdf->MacCreator, "prvw");
  EXPECT_TRUE(pdf->Admits("Seite.pdf"));
  EXPECT_FALSE(pdf->Admits("Seite.jpg"));

  FileTypes1::Release();
  EXPECT_EQ(fw::FileType::Find("All"), nullptr);
  EXPECT_EQ(FileTypes1::pPdf, nullptr);
}

// Fake services whose Quit really ends the event loop.
class QuittingDesktop : public testsupport::FakeDesktop {
public:
  using FakeDesktop::FakeDesktop;
  void Quit(int32_t code) override {
    FakeDesktop::Quit(code);
    QCoreApplication::exit(code);
  }
};

TEST(StartupTest, OpensTheMainWindowRunsTheLoopAndAnswersTheQuitCode) {
  testsupport::TemporaryDirectory folder;
  auto* desktop = new QuittingDesktop(folder.Path());
  desktop->resourceFolder = std::filesystem::path(BILDSEITE_SOURCE_DIR) / "resources";
  fw::SystemServices::Scope scope{std::unique_ptr<fw::SystemServices>(desktop)};

  bool windowShownInLoop = false;
  bool autoQuit = false;
  bool dropsAccepted = false;
  std::shared_ptr<fw::Picture> backdrop;
  QTimer::singleShot(0, [&] {
    backdrop = ProjectPictures::hinter();
    Window1* window = fw::Window::Open<Window1>();
    windowShownInLoop = window != nullptr && window->Widget()->isVisible();
    dropsAccepted = window != nullptr && window->Widget()->acceptDrops();
    autoQuit = App::instance().AutoQuit();
    fw::Quit(7);
  });
  EXPECT_EQ(StartApplication(), 7);
  EXPECT_TRUE(windowShownInLoop);
  EXPECT_TRUE(dropsAccepted);
  EXPECT_TRUE(autoQuit);
  EXPECT_EQ(desktop->quitCodes, std::vector<int32_t>{7});
  // The program's end leaves the store in the temporary folder.
  EXPECT_TRUE(std::filesystem::is_directory(desktop->temporaryFolder / "Tempo"));
  EXPECT_EQ(fw::Window::Open<Window1>(), nullptr);
  // The windows and the interface pictures' cache have let go of the backdrop.
  ASSERT_NE(backdrop, nullptr);
  EXPECT_EQ(backdrop.use_count(), 1);
}

// A second start while the program runs: it ends at once with 0, brings the running
// window to the front, and leaves the running copy's store as it was.
TEST(StartupTest, ASecondStartEndsAndBringsTheRunningWindowToTheFront) {
  testsupport::TemporaryDirectory folder;
  auto* desktop = new QuittingDesktop(folder.Path());
  desktop->resourceFolder = std::filesystem::path(BILDSEITE_SOURCE_DIR) / "resources";
  fw::SystemServices::Scope scope{std::unique_ptr<fw::SystemServices>(desktop)};
  const std::filesystem::path store = desktop->temporaryFolder / "Tempo";
  std::filesystem::create_directories(store);
  ASSERT_TRUE(fw::NewPicture(30, 20)->SaveAsPicture(fw::FolderItem(store / "Bild0")));
  const auto before = std::filesystem::last_write_time(store / "Bild0");

  int32_t secondStart = -1;
  bool broughtToFront = false;
  QTimer::singleShot(0, [&] {
    Window1* window = fw::Window::Open<Window1>();
    ASSERT_NE(window, nullptr);
    window->Widget()->showMinimized();
    // Should the second start run a loop of its own, this ends it.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    guard.start(3000);
    secondStart = StartApplication();
    guard.stop();
    for (int i = 0; i < 200 && window->Widget()->isMinimized(); ++i)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    broughtToFront = !window->Widget()->isMinimized() && window->Widget()->isVisible();
    EXPECT_EQ(fw::Window::Open<Window1>(), window);
    fw::Quit(7);
  });
  EXPECT_EQ(StartApplication(), 7);
  EXPECT_EQ(secondStart, 0);
  EXPECT_TRUE(broughtToFront);
  EXPECT_EQ(std::filesystem::last_write_time(store / "Bild0"), before);
  EXPECT_FALSE(std::filesystem::exists(desktop->trashFolder));
  // After the first copy ended, a start runs again.
  EXPECT_NE(fw::SingleInstance::Claim(), nullptr);
}

// A copy of the program left stopped (by a debugger, or kill -STOP) while it holds the lock
// and listens on the socket beside it: the system still queues a call to it, but nothing
// answers. A new start says so, on its error output and in a message, and ends.
TEST(StartupTest, ANewStartAgainstAStoppedHolderOfTheLockSaysSoAndEnds) {
  testsupport::TemporaryDirectory folder;
  auto* desktop = new QuittingDesktop(folder.Path());
  desktop->resourceFolder = std::filesystem::path(BILDSEITE_SOURCE_DIR) / "resources";
  fw::SystemServices::Scope scope{std::unique_ptr<fw::SystemServices>(desktop)};
  const std::string lock = (desktop->temporaryFolder / "instance.lock").string();
  const std::string socketFile = (desktop->temporaryFolder / "instance.socket").string();
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(socketFile.size(), sizeof address.sun_path);
  std::memcpy(address.sun_path, socketFile.c_str(), socketFile.size());
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t holder = ::fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    const int descriptor = ::open(lock.c_str(), O_RDWR | O_CREAT, 0600);
    const int listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const bool holding = descriptor >= 0 && ::flock(descriptor, LOCK_EX) == 0 && listening >= 0 &&
                         ::bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
                         ::listen(listening, 8) == 0;
    const char answer = holding ? '1' : '0';
    if (::write(ready[1], &answer, 1) != 1) ::_exit(1);
    for (;;) ::pause();
  }
  char answer = 0;
  const bool told = ::read(ready[0], &answer, 1) == 1;
  ::close(ready[0]);
  ::close(ready[1]);
  ::kill(holder, SIGSTOP);
  int32_t newStart = -1;
  std::string errorOutput;
  if (told && answer == '1') {
    // Should the start run a loop of its own, this ends it.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    guard.start(10000);
    testing::internal::CaptureStderr();
    newStart = StartApplication();
    errorOutput = testing::internal::GetCapturedStderr();
  }
  ::kill(holder, SIGKILL);
  ::waitpid(holder, nullptr, 0);
  ASSERT_EQ(answer, '1') << "the holder could not take the lock and the socket";

  EXPECT_EQ(newStart, 1);
  const std::string said = "Bildseite läuft schon, antwortet aber nicht.";
  ASSERT_EQ(desktop->messages.size(), 1u);
  EXPECT_NE(desktop->messages.front().find(said), std::string::npos) << desktop->messages.front();
  EXPECT_NE(errorOutput.find(said), std::string::npos) << errorOutput;
  EXPECT_EQ(fw::Window::Open<Window1>(), nullptr);
}

void sendToPage(Window1& window, QEvent::Type type) {
  QWidget* page = window.blatt().Widget();
  const QPointF at(100, 100);
  QMouseEvent event(type, at, page->mapToGlobal(at),
                    type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                    type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                    Qt::NoModifier);
  QApplication::sendEvent(page, &event);
}

// The page cannot name the tool window; the start-up gives it the way there.
TEST(StartupTest, AClickOnAPictureOfThePageOpensTheToolWindow) {
  testsupport::TemporaryDirectory folder;
  auto* desktop = new QuittingDesktop(folder.Path());
  desktop->resourceFolder = std::filesystem::path(BILDSEITE_SOURCE_DIR) / "resources";
  fw::SystemServices::Scope scope{std::unique_ptr<fw::SystemServices>(desktop)};

  bool toolWindowShown = false;
  QTimer::singleShot(0, [&] {
    Window1& window = Window1::instance();
    auto picture = fw::NewPicture(40, 30);
    picture->SaveAsPicture(fw::FolderItem(desktop->temporaryFolder / "Tempo" / "Bild0"));
    window.z = 1;
    window.rechnen();
    window.zeigen();
    sendToPage(window, QEvent::MouseMove);
    sendToPage(window, QEvent::MouseButtonPress);
    sendToPage(window, QEvent::MouseButtonRelease);
    fenster2* tool = fw::Window::Open<fenster2>();
    toolWindowShown = tool != nullptr && tool->Widget()->isVisible();
    fw::Quit(0);
  });
  EXPECT_EQ(StartApplication(), 0);
  EXPECT_TRUE(toolWindowShown);
}

}  // namespace
