#pragma once

#include <QObject>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <utility>

#include "page/Window1.h"

namespace pagetest {

// Runs `action` once, in the first turn of the event loop after the running load stored
// its next picture: a person acting in the middle of a load. (The load also serves events
// while it waits for the picture threads, which may be before it stored anything.)
inline void AfterTheNextPicture(Window1& window, std::function<void()> action) {
  auto* timer = new QTimer;
  const int32_t before = window.z;
  QObject::connect(timer, &QTimer::timeout, [timer, &window, before, action = std::move(action)] {
    if (window.z <= before) return;
    timer->stop();
    timer->deleteLater();
    action();
  });
  timer->start(0);
}

}  // namespace pagetest
