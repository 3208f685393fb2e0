#include "framework/gui/DisplayLoss.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <future>
#include <mutex>
#include <string_view>
#include <system_error>

#include "framework/gui/SingleInstance.h"
#include "framework/media/PictureHelpers.h"

namespace fw {

namespace {

// How Qt's X platform begins both its warnings of a broken connection ("... (error N). Did
// the X11 server die?" before its exit, and "...: <cause> (code N)").
const QLatin1StringView kBrokenConnection("The X11 connection broke");
// The longest the end waits for the helpers' end.
constexpr auto kHelpersPatience = std::chrono::seconds(2);

// Every error the program says goes to its error output headed so; Qt's own line before it
// is English.
constexpr std::string_view kSaid = "bildseite: Die Verbindung zur Anzeige ist abgebrochen.\n";

// The handler Qt had before: it hears every word first. Kept in the same step as this one's
// is installed, under this lock: a word another thread sends in between waits for it
// instead of going nowhere.
std::mutex gPassingOn;
QtMessageHandler gPassedOn = nullptr;

void hearQt(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  QtMessageHandler passedOn = nullptr;
  {
    const std::lock_guard held(gPassingOn);
    passedOn = gPassedOn;
  }
  // Called outside the lock, which a handler that itself says something would wait for.
  if (passedOn != nullptr) passedOn(type, context, message);
  if (type == QtWarningMsg && message.startsWith(kBrokenConnection)) DisplayLoss::EndNow();
}

// Written as it is, from whichever thread ends the program: no stream, no lock, no memory.
void sayTheLoss() { static_cast<void>(::write(STDERR_FILENO, kSaid.data(), kSaid.size())); }

// The helpers die with the program in any case (their death signal); ended first, they stop
// at once, but a thread of the program that holds the pool right then must not hold the end.
void endHelpers() {
  auto ended = std::make_shared<std::promise<void>>();
  std::future<void> done = ended->get_future();
  try {
    std::thread([ended] {
      PictureHelpers::EndAll();
      ended->set_value();
    }).detach();
  } catch (const std::system_error&) {
    return;
  }
  done.wait_for(kHelpersPatience);
}

// A hang-up, or the descriptor no longer open: either way the display is gone.
bool hungUp(short events) { return (events & (POLLHUP | POLLRDHUP | POLLERR | POLLNVAL)) != 0; }

}  // namespace

std::unique_ptr<DisplayLoss> DisplayLoss::OfApplication() {
  auto* application = qGuiApp;
  auto* x11 = application != nullptr ? application->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  if (x11 == nullptr || x11->connection() == nullptr) return nullptr;
  try {
    return std::make_unique<DisplayLoss>(xcb_get_file_descriptor(x11->connection()));
  } catch (const std::system_error&) {
    return nullptr;
  }
}

DisplayLoss::DisplayLoss(int connection) {
  int stop[2];
  if (::pipe2(stop, O_CLOEXEC) != 0) throw std::system_error(errno, std::generic_category(), "pipe2");
  mStopRead = UniqueDescriptor(stop[0]);
  mStopWrite = UniqueDescriptor(stop[1]);
  mWatch = std::thread([this, connection] { watch(connection); });
  const std::lock_guard held(gPassingOn);
  gPassedOn = qInstallMessageHandler(hearQt);
}

DisplayLoss::~DisplayLoss() {
  {
    const std::lock_guard held(gPassingOn);
    qInstallMessageHandler(gPassedOn);
  }
  static_cast<void>(::write(mStopWrite.Get(), "", 1));
  mWatch.join();
}

// Only a hang-up is asked for, not what there is to read: that is Qt's, and would wake the
// watch at every event.
void DisplayLoss::watch(int connection) const {
  pollfd watched[] = {{connection, POLLRDHUP, 0}, {mStopRead.Get(), POLLIN, 0}};
  for (;;) {
    if (::poll(watched, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (watched[1].revents != 0) return;
    if (hungUp(watched[0].revents)) EndNow();
  }
}

void DisplayLoss::EndNow() {
  static std::atomic_flag ending;
  if (ending.test_and_set()) {
    for (;;) ::pause();
  }
  sayTheLoss();
  endHelpers();
  SingleInstance::LetGo();
  ::_exit(kExitCode);
}

}  // namespace fw
