#pragma once

#include <memory>
#include <thread>

#include "framework/core/UniqueDescriptor.h"

namespace fw {

// The program's end when its display goes (its X server killed, the session ended under it).
// Qt's X platform, finding its connection broken, says so and calls exit() from inside its
// event handling: the static objects then go while the picture threads, the helper launcher
// and the store's decodes still run, and one of them hangs on a lock or throws out of the
// exit. Where the window's thread is busy (a render, a wait for pictures) Qt does not even
// look. So the end is taken here, once, by whichever notices first: a thread of this one's
// that watches the connection hang up, or Qt's own word of a broken connection, heard on its
// way to that exit. EndNow then ends the picture helpers, lets go of the running copy's lock
// and socket, and leaves at once: the store's files are replaced by renames, so the store
// keeps what it held.
class DisplayLoss {
public:
  // Qt's own code for the same end.
  static constexpr int kExitCode = 1;

  // Watches the connection of Qt's application to its X display; none where it has none
  // (offscreen, Wayland) or no thread can be had for the watch.
  static std::unique_ptr<DisplayLoss> OfApplication();
  // Watches that connection's descriptor, which its owner keeps open while this lives.
  explicit DisplayLoss(int connection);
  // Stops the watch and waits for its thread: the descriptor may close (and its number be
  // given to another file) once this is gone. Qt's word is passed on as before.
  ~DisplayLoss();
  DisplayLoss(const DisplayLoss&) = delete;
  DisplayLoss& operator=(const DisplayLoss&) = delete;

  // The end without a display: the loss said on the error output ("bildseite: Die Verbindung
  // zur Anzeige ist abgebrochen.", as every error of the program), the picture helpers ended
  // (waiting a short while at most for threads that hold them), the running copy let go of
  // (SingleInstance::LetGo), and the process left with kExitCode, no destructor run and no
  // lock waited for. A second caller, on another thread, waits for the first one's end.
  [[noreturn]] static void EndNow();

private:
  void watch(int connection) const;

  UniqueDescriptor mStopRead;
  UniqueDescriptor mStopWrite;
  std::thread mWatch;
};

}  // namespace fw
