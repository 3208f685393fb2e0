#pragma once

#include <cstdint>

namespace fw {

// The program's application object. There is one; its constructor registers it (a later
// one takes the place of an earlier). Needs Qt's application, which Runtime makes.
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

  // Handles the pending events, for at most that many milliseconds of work. It never
  // waits for events to come.
  void DoEvents(int32_t milliseconds = 0);

  // Raises Open (on the first call only), then runs the event loop until Quit; answers
  // the exit code.
  int32_t Run();

protected:
  virtual void Event_Open() {}

private:
  bool mOpened = false;
};

}  // namespace fw
