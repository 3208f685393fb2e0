#pragma once

#include <functional>

namespace fw {

// Long loops call this once per pass so the GUI layer can keep the program responsive.
// It never runs queued events itself; the GUI layer installs what it does.
void YieldToBackgroundTasks();
void SetBackgroundTaskHook(std::function<void()> hook);

}  // namespace fw
