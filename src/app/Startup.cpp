#include "app/Startup.h"

#include <filesystem>
#include <string>

#include "app/App.h"
#include "app/FileTypes1.h"
#include "editing/fenster2.h"
#include "framework/core/SystemServices.h"
#include "framework/gui/SingleInstance.h"
#include "framework/gui/Window.h"
#include "page/ErrorMessage.h"
#include "page/Window1.h"
#include "pictures/ProjectPictures.h"

namespace {

// A copy that holds the lock but does not answer (one stopped, or a leftover of one killed)
// keeps every new start from running: the user is told which process to end, never left
// with a start that shows nothing.
constexpr const char* kRunningButSilent =
    "Bildseite läuft schon, antwortet aber nicht. Beenden Sie das laufende Programm und starten Sie es erneut.";
// A copy that runs but could not open its socket works on: the user is told why a new start
// cannot bring it to the front, never to end a program that works.
constexpr const char* kRunningButUnreachable = "Bildseite läuft schon, ist aber nicht erreichbar: ";
constexpr const char* kSwitchToIt = ". Wechseln Sie zum Fenster des laufenden Programms.";

// Said as every error is, on the error output and in a message; the start ends.
int32_t endSaying(const std::string& text) {
  ErrorMessage::Say(text);
  return 1;
}

std::string cannotStart(const std::string& why) { return "Bildseite kann nicht starten: " + why; }

// Without its interface pictures (a program folder copied without the resource folder beside
// it) every window would show blank and without a frame: the user is told where they were
// looked for instead.
std::string interfacePicturesMissing() {
  const std::filesystem::path place = fw::SystemServices::ResourceFolderPlace();
  // Without /proc the program cannot tell where it lies, nor so where they are.
  if (place.empty()) return cannotStart("Der Ordner mit den Bildern der Oberfläche ist nicht zu finden.");
  return cannotStart("Der Ordner " + place.string() + " mit den Bildern der Oberfläche fehlt.");
}

// One picture short, a window would lack that part (a close light, a button) and nothing
// would say why: the first such file is named instead.
std::string interfacePictureUnavailable(const ProjectPictures::Unavailable& picture) {
  return cannotStart("Das Bild " + picture.file.string() + " der Oberfläche " +
                     (picture.missing ? "fehlt." : "lässt sich nicht lesen."));
}

}  // namespace

int32_t StartApplication() {
  // First: nothing is held while the message waits.
  if (fw::SystemServices::Current().ResourceFolder().empty()) return endSaying(interfacePicturesMissing());
  if (const auto unavailable = ProjectPictures::FirstUnavailable())
    return endSaying(interfacePictureUnavailable(*unavailable));
  // One running copy per user: two would share one picture store.
  auto instance = fw::SingleInstance::Claim();
  if (!instance) {
    // The call first: what the lock file says may still be a gone copy's, in the moment after
    // the running copy took the lock and before it cleared the file.
    if (fw::SingleInstance::CallRunning()) return 0;
    const std::string unreachable = fw::SingleInstance::RunningCannotListen();
    if (!unreachable.empty()) return endSaying(kRunningButUnreachable + unreachable + kSwitchToIt);
    return endSaying(kRunningButSilent);
  }
  FileTypes1::Initialise();
  App application;
  // A click on a picture of the page opens the tool window, which the page cannot name.
  Window1::SetToolWindowOpener(&fenster2::OpenFor);
  // The page is the program: closed from outside while another window is open over it, it
  // ends the program as when it is the last window, rather than leave that window alone.
  application.EndWith(Window1::instance());
  instance->FrontRequested = [] {
    // Not while the close button's quit is under way, which hid the window.
    Window1* window = fw::Window::Open<Window1>();
    if (window != nullptr && window->Visible()) window->BringToFront();
  };
  int32_t code = application.Run();
  fw::Window::CloseAll();
  Window1::SetToolWindowOpener({});
  FileTypes1::Release();
  ProjectPictures::ForgetAll();
  return code;
}
