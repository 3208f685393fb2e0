#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "framework/gui/Control.h"

class QTimer;

namespace fw {

// A timer of a window, raising Action on the event loop; once the window is closed, never.
class Timer : public Control {
public:
  static constexpr int32_t kModeOff = 0;
  static constexpr int32_t kModeSingle = 1;
  static constexpr int32_t kModeMultiple = 2;

  Timer(Window& owner, std::string name);
  ~Timer() override;

  int32_t Mode() const { return mMode; }
  // Setting single or multiple starts the period afresh; off stops the timer. A single
  // shot timer turns itself off when it fires.
  void Mode(int32_t mode);
  int32_t Period() const { return mPeriod; }
  // In milliseconds; a running timer starts the new period afresh.
  void Period(int32_t milliseconds);
  // Starts the current period afresh without changing the mode.
  void Reset();
  // Whether the timer will fire.
  bool Running() const;

  // Runs a pending firing now, as if the period had passed: the same as the event loop
  // does when it is due. False (and nothing runs) when the timer is off or its window
  // closed.
  bool FireNow();

  // The handler of the Action event.
  std::function<void(Timer&)> Action;

private:
  void fire();
  void restart();

  std::unique_ptr<QTimer> mTimer;
  int32_t mMode = kModeOff;
  int32_t mPeriod = 1000;
};

}  // namespace fw
