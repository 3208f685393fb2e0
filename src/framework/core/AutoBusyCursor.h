#pragma once

#include <functional>

namespace fw {

// The framework's automatic busy cursor. Long loops of the PDF classes switch it off on
// entry and on again on every way out; an AutoBusyCursor::Suspension does both.
class AutoBusyCursor {
public:
  static bool Enabled();
  static void Enabled(bool on);
  // The GUI layer shows or hides the busy cursor when the switch changes.
  static void SetHook(std::function<void(bool)> hook);

  class Suspension {
  public:
    Suspension() { AutoBusyCursor::Enabled(false); }
    ~Suspension() { AutoBusyCursor::Enabled(true); }
    Suspension(const Suspension&) = delete;
    Suspension& operator=(const Suspension&) = delete;
  };
};

}  // namespace fw
