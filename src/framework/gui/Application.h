#pragma once

#include <QMetaObject>
#include <cstdint>

namespace fw {

class Window;

// The program's application object. There is one; its constructor registers it (a later
// one takes the place of an earlier). Needs Qt's application, which Runtime makes.
// Every way its run ends ends the picture helpers first (PictureHelpers::EndAll), so that no
// end waits for one: the last window closing with AutoQuit (or the window it ends with), and
// the loop's end however it was asked for; Quit does the same before it ends the loop.
class Application {
public:
  Application();
  virtual ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // The registered application object, or nullptr.
  static Application* Current();

  // With AutoQuit the program ends when its last window closes.
  bool AutoQuit() const;
  void AutoQuit(bool on);
  // With AutoQuit the program also ends when this window closes while the loop runs,
  // however it was closed (the window manager's close, another program destroying it) and
  // whatever else is open then: a window opened over it, a message. It ends as at its last
  // window's close, the picture helpers first; its other windows close with it.
  void EndWith(const Window& window);

  // Handles the pending events, for at most that many milliseconds of work. It never
  // waits for events to come.
  void DoEvents(int32_t milliseconds = 0);

  // Raises Open (on the first call only), then runs the event loop until Quit; answers
  // the exit code. The program is ending then: its picture helpers are ended.
  int32_t Run();

protected:
  virtual void Event_Open() {}

private:
  friend class Window;
  void windowClosed(const Window& window);

  bool mOpened = false;
  const Window* mEndsWith = nullptr;
  QMetaObject::Connection mLastWindowClosed;
};

}  // namespace fw
