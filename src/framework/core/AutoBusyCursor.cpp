#include "framework/core/AutoBusyCursor.h"

#include <atomic>
#include <mutex>
#include <utility>

namespace fw {

namespace {
struct BusyCursorState {
  // Guards the count and the hook, and orders the hook's calls like the changes they report.
  std::mutex lock;
  // Read without the lock, so that the hook may ask for it.
  std::atomic<bool> enabled{true};
  int suspensions = 0;
  std::function<void(bool)> hook;
};

BusyCursorState& state() {
  static BusyCursorState s;
  return s;
}

void switchLocked(BusyCursorState& s, bool on) {
  s.enabled.store(on);
  if (s.hook) s.hook(on);
}
}  // namespace

bool AutoBusyCursor::Enabled() { return state().enabled.load(); }

void AutoBusyCursor::Enabled(bool on) {
  BusyCursorState& s = state();
  const std::lock_guard<std::mutex> guard(s.lock);
  switchLocked(s, on);
}

AutoBusyCursor::Suspension::Suspension() {
  BusyCursorState& s = state();
  const std::lock_guard<std::mutex> guard(s.lock);
  if (s.suspensions++ == 0) switchLocked(s, false);
}

AutoBusyCursor::Suspension::~Suspension() {
  BusyCursorState& s = state();
  const std::lock_guard<std::mutex> guard(s.lock);
  if (--s.suspensions == 0) switchLocked(s, true);
}

void AutoBusyCursor::SetHook(std::function<void(bool)> hook) {
  BusyCursorState& s = state();
  const std::lock_guard<std::mutex> guard(s.lock);
  s.hook = std::move(hook);
}

}  // namespace fw
