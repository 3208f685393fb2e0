#include "app/Startup.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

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
#include "support/LockHolder.h"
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

// A start that is to end by itself: its exit code and what it wrote on its error output.
// Should it run a loop of its own instead, a guard ends that loop.
struct EndedStart {
  int32_t code = 0;
  std::string errorOutput;
};

EndedStart startThatEnds() {
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
  guard.start(5000);
  testing::internal::CaptureStderr();
  EndedStart ended;
  ended.code = StartApplication();
  ended.errorOutput = testing::internal::GetCapturedStderr();
  return ended;
}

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

// A private folder whose path is that many characters long, made in `root`; `root` itself
// where none is asked for.
std::filesystem::path privateFolderOfLength(const std::filesystem::path& root, size_t length) {
  if (length == 0) return root;
  const size_t rootLength = root.string().size();
  EXPECT_GT(length, rootLength + 1);
  const std::filesystem::path folder = root / std::string(length - rootLength - 1, 'f');
  std::filesystem::create_directories(folder);
  EXPECT_EQ(folder.string().size(), length);
  return folder;
}

struct FolderCase {
  const char* name;
  // 0 for the test's own temporary folder; a socket's path holds at most 107 bytes.
  size_t length;
  // Why a gone copy could not listen, still in the lock file as in the moment after the
  // running copy took the lock and before it cleared the file.
  const char* goneCopysRecord = nullptr;
};

void PrintTo(const FolderCase& c, std::ostream* out) { *out << c.name; }

class SecondStartTest : public testing::TestWithParam<FolderCase> {};

// A second start while the program runs: it ends at once with 0, brings the running
// window to the front, and leaves the running copy's store as it was, wherever the private
// folder lies and whatever a gone copy left in the lock file.
TEST_P(SecondStartTest, EndsAndBringsTheRunningWindowToTheFront) {
  testsupport::TemporaryDirectory folder;
  auto* desktop = new QuittingDesktop(folder.Path());
  desktop->resourceFolder = std::filesystem::path(BILDSEITE_SOURCE_DIR) / "resources";
  desktop->temporaryFolder = privateFolderOfLength(desktop->temporaryFolder, GetParam().length);
  fw::SystemServices::Scope scope{std::unique_ptr<fw::SystemServices>(desktop)};
  const std::filesystem::path store = desktop->temporaryFolder / "Tempo";
  std::filesystem::create_directories(store);
  ASSERT_TRUE(fw::NewPicture(30, 20)->SaveAsPicture(fw::FolderItem(store / "Bild0")));
  const auto before = std::filesystem::last_write_time(store / "Bild0");

  int32_t secondStart = -1;
  double secondStartSeconds = -1;
  bool broughtToFront = false;
  QTimer::singleShot(0, [&] {
    Window1* window = fw::Window::Open<Window1>();
    ASSERT_NE(window, nullptr);
    window->Widget()->showMinimized();
    if (GetParam().goneCopysRecord)
      std::ofstream(desktop->temporaryFolder / "instance.lock") << GetParam().goneCopysRecord;
    // Should the second start run a loop of its own, this ends it.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    guard.start(3000);
    const auto started = std::chrono::steady_clock::now();
    secondStart = StartApplication();
    secondStartSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    guard.stop();
    QElapsedTimer raising;
    raising.start();
    while (window->Widget()->isMinimized() && raising.elapsed() < 2000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    broughtToFront = !window->Widget()->isMinimized() && window->Widget()->isVisible();
    EXPECT_EQ(fw::Window::Open<Window1>(), window);
    fw::Quit(7);
  });
  EXPECT_EQ(StartApplication(), 7);
  EXPECT_EQ(secondStart, 0);
  EXPECT_TRUE(broughtToFront);
  EXPECT_EQ(desktop->messages, std::vector<std::string>{});
  EXPECT_EQ(std::filesystem::last_write_time(store / "Bild0"), before);
  EXPECT_FALSE(std::filesystem::exists(desktop->trashFolder));
  // The first copy took its socket away with it; after it ended, a start runs again.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(desktop->temporaryFolder / "instance.socket")));
  EXPECT_NE(fw::SingleInstance::Claim(), nullptr);
  std::printf("[ figures  ] %s: the second start ended with %d after %.3f s\n", GetParam().name, secondStart,
              secondStartSeconds);
}

INSTANTIATE_TEST_SUITE_P(PrivateFolders, SecondStartTest,
                         testing::Values(FolderCase{"TemporaryFolder", 0}, FolderCase{"FolderOf150Characters", 150},
                                         FolderCase{"RecordOfAGoneCopyNotYetCleared", 0,
                                                    "/gone/instance.socket: Address already in use"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A copy that holds the lock but cannot be called keeps a new start from running: the new
// start says so, on its error output and in a message, and ends, once its call has had the
// time the running copy's answer takes.
enum class Holder {
  // Left stopped (by a debugger, or kill -STOP) while it listens: the system still queues a
  // call to it, but nothing answers.
  kStopped,
  // Running, but its socket's name is taken by a folder: it could not listen.
  kCannotListen,
};

struct HolderCase {
  const char* name;
  Holder holder;
  const char* said;
};

void PrintTo(const HolderCase& c, std::ostream* out) { *out << c.name; }

class NewStartBesideAHolderTest : public testing::TestWithParam<HolderCase> {};

TEST_P(NewStartBesideAHolderTest, SaysWhatIsWrongAndEnds) {
  // The call's two seconds, and some time to start and to say so.
  constexpr auto kSaidWithin = std::chrono::seconds(3);
  testsupport::TemporaryDirectory folder;
  auto* desktop = new QuittingDesktop(folder.Path());
  desktop->resourceFolder = std::filesystem::path(BILDSEITE_SOURCE_DIR) / "resources";
  fw::SystemServices::Scope scope{std::unique_ptr<fw::SystemServices>(desktop)};
  std::optional<testsupport::LockHolder> stopped;
  std::unique_ptr<fw::SingleInstance> cannotListen;
  if (GetParam().holder == Holder::kStopped) {
    stopped.emplace(desktop->temporaryFolder, testsupport::LockHolder::Socket::kListening);
    ASSERT_TRUE(stopped->Holding()) << "the holder could not take the lock and the socket";
    stopped->Stop();
  } else {
    std::filesystem::create_directories(desktop->temporaryFolder / "instance.socket" / "taken");
    cannotListen = fw::SingleInstance::Claim();
    ASSERT_NE(cannotListen, nullptr);
  }

  // Should the start run a loop of its own, this ends it.
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
  guard.start(5000);
  testing::internal::CaptureStderr();
  const auto started = std::chrono::steady_clock::now();
  const int32_t newStart = StartApplication();
  const auto took = std::chrono::steady_clock::now() - started;
  const std::string errorOutput = testing::internal::GetCapturedStderr();

  EXPECT_EQ(newStart, 1);
  EXPECT_LT(took, kSaidWithin);
  const std::string said = GetParam().said;
  ASSERT_EQ(desktop->messages.size(), 1u);
  EXPECT_NE(desktop->messages.front().find(said), std::string::npos) << desktop->messages.front();
  EXPECT_NE(errorOutput.find(said), std::string::npos) << errorOutput;
  // Where it could not listen, and what the system said.
  if (GetParam().holder == Holder::kCannotListen) {
    EXPECT_NE(desktop->messages.front().find((desktop->temporaryFolder / "instance.socket").string() + ": "),
              std::string::npos)
        << desktop->messages.front();
  }
  EXPECT_EQ(fw::Window::Open<Window1>(), nullptr);
  std::printf("[ figures  ] %s: said after %.3f s\n", GetParam().name, std::chrono::duration<double>(took).count());
}

INSTANTIATE_TEST_SUITE_P(
    Holders, NewStartBesideAHolderTest,
    testing::Values(HolderCase{"Stopped", Holder::kStopped, "Bildseite läuft schon, antwortet aber nicht."},
                    HolderCase{"CannotListen", Holder::kCannotListen,
                               "Bildseite läuft schon, ist aber nicht erreichbar: "}),
    [](const auto& info) { return std::string(info.param.name); });

// A program folder copied without the folder of interface pictures beside it would open a
// blank window without a frame, one only Alt+F4 closes: the start says where it looked for
// them, on its error output and in a message, and ends without a window.
TEST(StartupTest, WithoutItsInterfacePicturesSaysWhereItLookedForThemAndEnds) {
  testsupport::TemporaryDirectory folder;
  auto* desktop = new QuittingDesktop(folder.Path());
  // As the system's services answer where the folder is missing.
  desktop->resourceFolder.clear();
  fw::SystemServices::Scope scope{std::unique_ptr<fw::SystemServices>(desktop)};
  const auto [start, errorOutput] = startThatEnds();

  EXPECT_EQ(start, 1);
  const std::string said = "Bildseite kann nicht starten: Der Ordner " +
                           fw::SystemServices::ResourceFolderPlace().string() +
                           " mit den Bildern der Oberfläche fehlt.";
  EXPECT_EQ(desktop->messages, std::vector<std::string>{"Fehler\n\n" + said});
  EXPECT_NE(errorOutput.find(said), std::string::npos) << errorOutput;
  EXPECT_EQ(fw::Window::Open<Window1>(), nullptr);
}

// A resource folder short of one interface picture would open a window without that part (an
// empty one: a blank window without a frame), nothing said. The start reads every one and
// names the first it cannot draw, as it names a missing folder, before it takes the running
// copy's place: a copy started beside it could still start.
struct ShortFolderCase {
  const char* name;
  // Fills the resource folder, where the committed pictures lie.
  void (*prepare)(const std::filesystem::path& resources);
  const char* namedFile;
  const char* said;
};

void PrintTo(const ShortFolderCase& c, std::ostream* out) { *out << c.name; }

const std::filesystem::path kCommittedPictures = std::filesystem::path(BILDSEITE_SOURCE_DIR) / "resources";

void copyCommittedPictures(const std::filesystem::path& resources) {
  for (const auto& file : std::filesystem::directory_iterator(kCommittedPictures))
    std::filesystem::copy_file(file.path(), resources / file.path().filename());
}

class ShortResourceFolderTest : public testing::TestWithParam<ShortFolderCase> {
protected:
  void TearDown() override { ProjectPictures::ForgetAll(); }
};

TEST_P(ShortResourceFolderTest, NamesTheFirstPictureItCannotDrawAndEnds) {
  testsupport::TemporaryDirectory folder;
  auto* desktop = new QuittingDesktop(folder.Path());
  std::filesystem::create_directories(desktop->resourceFolder);
  GetParam().prepare(desktop->resourceFolder);
  fw::SystemServices::Scope scope{std::unique_ptr<fw::SystemServices>(desktop)};
  ProjectPictures::ForgetAll();
  const auto [start, errorOutput] = startThatEnds();

  EXPECT_EQ(start, 1);
  const std::string said = "Bildseite kann nicht starten: Das Bild " +
                           (desktop->resourceFolder / GetParam().namedFile).string() + " der Oberfläche " +
                           GetParam().said;
  EXPECT_EQ(desktop->messages, std::vector<std::string>{"Fehler\n\n" + said});
  EXPECT_NE(errorOutput.find("bildseite: " + said), std::string::npos) << errorOutput;
  EXPECT_EQ(fw::Window::Open<Window1>(), nullptr);
  EXPECT_FALSE(std::filesystem::exists(desktop->temporaryFolder / "instance.lock"))
      << "the start took the running copy's place before it found the picture missing";
}

INSTANTIATE_TEST_SUITE_P(
    Folders, ShortResourceFolderTest,
    testing::Values(
        ShortFolderCase{"Empty", [](const std::filesystem::path&) {}, "hinter.png", "fehlt."},
        ShortFolderCase{"WithoutTheCloseLight",
                        [](const std::filesystem::path& resources) {
                          copyCommittedPictures(resources);
                          std::filesystem::remove(resources / "ledB.png");
                        },
                        "ledB.png", "fehlt."},
        ShortFolderCase{"WithALinkThatLeadsNowhere",
                        [](const std::filesystem::path& resources) {
                          copyCommittedPictures(resources);
                          std::filesystem::remove(resources / "ver1.png");
                          std::filesystem::create_symlink(resources / "gone.png", resources / "ver1.png");
                        },
                        "ver1.png", "fehlt."},
        ShortFolderCase{"WithGarbageForAPicture",
                        [](const std::filesystem::path& resources) {
                          copyCommittedPictures(resources);
                          std::ofstream(resources / "undo.png", std::ios::binary | std::ios::trunc)
                              << std::string("\x89PNG\r\n\x1a\n", 8) << "kein Bild, nur Bytes";
                        },
                        "undo.png", "lässt sich nicht lesen."},
        ShortFolderCase{"WithAPictureCutShort",
                        [](const std::filesystem::path& resources) {
                          copyCommittedPictures(resources);
                          std::filesystem::resize_file(resources / "titelbild.png",
                                                       std::filesystem::file_size(resources / "titelbild.png") / 2);
                        },
                        "titelbild.png", "lässt sich nicht lesen."}),
    [](const auto& info) { return std::string(info.param.name); });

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
