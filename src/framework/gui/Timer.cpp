#include "framework/gui/Timer.h"

#include <QTimer>
#include <algorithm>

#include "framework/gui/Window.h"

namespace fw {

Timer::Timer(Window& owner, std::string name)
    : Control(owner, std::move(name)), mTimer(std::make_unique<QTimer>()) {
  QObject::connect(mTimer.get(), &QTimer::timeout, [this] { fire(); });
}

Timer::~Timer() = default;

void Timer::Mode(int32_t mode) {
  if (mode != kModeOff && mode != kModeSingle && mode != kModeMultiple) return;
  mMode = mode;
  if (mMode == kModeOff)
    mTimer->stop();
  else
    restart();
}

void Timer::Period(int32_t milliseconds) {
  mPeriod = std::max(milliseconds, 0);
  if (Running()) restart();
}

void Timer::Reset() {
  if (Running()) restart();
}

bool Timer::Running() const { return mMode != kModeOff; }

bool Timer::FireNow() {
  if (!Running() || !TrueWindow().live()) return false;
  if (mMode == kModeMultiple) restart();
  fire();
  return true;
}

void Timer::fire() {
  // A closed window lingers until its release, and its handlers must not run meanwhile.
  if (!TrueWindow().live()) {
    mTimer->stop();
    return;
  }
  if (mMode == kModeSingle) {
    mMode = kModeOff;
    mTimer->stop();
  }
  // The action may set the timer again or even delete it: it runs from a copy, and nothing
  // of the timer is touched once it has started.
  auto action = Action;
  Window::HandlerScope handling;
  if (action) action(*this);
}

void Timer::restart() {
  mTimer->setSingleShot(mMode == kModeSingle);
  mTimer->start(mPeriod);
}

}  // namespace fw
