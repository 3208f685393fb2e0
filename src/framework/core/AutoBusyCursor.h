#pragma once

#include <functional>

namespace fw {

// The framework's automatic busy cursor. Long loops of the PDF classes switch it off on
// entry and on again on every way out; an AutoBusyCursor::Suspension does both. Suspensions
// nest (a page's loop runs inside the writer's): only the outermost one switches it on again.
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
