#pragma once

#include <memory>

class QApplication;

namespace fw {

class DisplayLoss;

// The GUI runtime of the process: Qt's application (on xcb when an X display is there, so
// windows can place themselves also under Wayland) speaking the user's language, the
// desktop services, the hooks of the busy cursor, and the end of the program when its X
// display goes (DisplayLoss). Made first in main and kept for the whole run.
class Runtime {
public:
  Runtime(int& argc, char** argv);
  // Closes and releases every window while Qt's application still exists.
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // Steps of the constructor, each usable alone (tests already have their application).
  //
  // Asks for the xcb platform when none is asked for and an X display (also XWayland's)
  // is there: Wayland does not let a window place itself.
  static void PreferX11Platform();
  // Qt's own texts (the buttons and questions of the save, print and message dialogs) in
  // the language of the user's locale, from Qt's installed translations; English where Qt
  // has none for that language.
  static void InstallTranslations();
  // Lets the automatic busy cursor show Qt's wait cursor: switched on, it shows until the
  // event loop runs again, that is while a handler keeps the program busy; switched off,
  // none shows.
  static void InstallBusyCursor();
  // Takes the hook and any wait cursor it shows away again, while Qt still exists.
  static void RemoveBusyCursor();

private:
  std::unique_ptr<QApplication> mApplication;
  // Watches the application's connection: gone before the application, which closes it.
  std::unique_ptr<DisplayLoss> mDisplayLoss;
};

}  // namespace fw
