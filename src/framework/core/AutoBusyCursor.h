#pragma once

#include <functional>

namespace fw {

// The framework's automatic busy cursor. Long loops of the PDF classes switch it off on
// entry and on again on every way out; an AutoBusyCursor::Suspension does both. Suspensions
// nest (a page's loop runs inside the writer's): only the outermost one switches it on again.
//
// Threads: the switch, its count of suspensions and the hook are one program-wide state
// behind a lock, so documents written on separate threads may each hold suspensions at
// once; the cursor is off while any of them does. The hook is called under that lock, on
// the thread whose change switched the cursor, one call at a time and in the order of the
// changes; it may read Enabled() but must not change the switch or the hook. A hook that
// touches the windows (the program's own) therefore expects every change from the event
// loop's thread, where the program writes its PDF files.
class AutoBusyCursor {
public:
  static bool Enabled();
  static void Enabled(bool on);
  // The GUI layer shows or hides the busy cursor when the switch changes.
  static void SetHook(std::function<void(bool)> hook);

  class Suspension {
  public:
    Suspension();
    ~Suspension();
    Suspension(const Suspension&) = delete;
    Suspension& operator=(const Suspension&) = delete;
  };
};

}  // namespace fw
