#include "framework/core/AutoBusyCursor.h"

#include <utility>

namespace fw {

namespace {
struct BusyCursorState {
  bool enabled = true;
  int suspensions = 0;
  std::function<void(bool)> hook;
};

BusyCursorState& state() {
  static BusyCursorState s;
  return s;
}
}  // namespace

bool AutoBusyCursor::Enabled() { return state().enabled; }

void AutoBusyCursor::Enabled(bool on) {
  state().enabled = on;
  if (state().hook) state().hook(on);
}

AutoBusyCursor::Suspension::Suspension() {
  if (state().suspensions++ == 0) AutoBusyCursor::Enabled(false);
}

AutoBusyCursor::Suspension::~Suspension() {
  if (--state().suspensions == 0) AutoBusyCursor::Enabled(true);
}

void AutoBusyCursor::SetHook(std::function<void(bool)> hook) { state().hook = std::move(hook); }

}  // namespace fw
