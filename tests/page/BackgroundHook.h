#pragma once

#include <functional>
#include <utility>

#include "framework/core/BackgroundTasks.h"

namespace pagetest {

// Runs the action at every yield to background tasks while it lives.
class BackgroundHook {
public:
  explicit BackgroundHook(std::function<void()> action) {
    fw::SetBackgroundTaskHook(std::move(action));
  }
  ~BackgroundHook() { fw::SetBackgroundTaskHook({}); }
  BackgroundHook(const BackgroundHook&) = delete;
  BackgroundHook& operator=(const BackgroundHook&) = delete;
};

}  // namespace pagetest
