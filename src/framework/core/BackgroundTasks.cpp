/*
 * Keeps one program-wide hook in a function-local static; YieldToBackgroundTasks calls it only
 * while one is set.
 */
#include "framework/core/BackgroundTasks.h"

#include <utility>

namespace fw {

namespace {
std::function<void()>& backgroundTaskHook() {
  static std::function<void()> hook;
  return hook;
}
}  // namespace

void YieldToBackgroundTasks() {
  if (auto& hook = backgroundTaskHook()) hook();
}

void SetBackgroundTaskHook(std::function<void()> hook) { backgroundTaskHook() = std::move(hook); }

}  // namespace fw
