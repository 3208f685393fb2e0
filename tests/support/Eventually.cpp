/*
 * Polls the condition every 5 ms against a steady clock, which wall-clock changes cannot move;
 * with zero patience it still looks once.
 */
#include "support/Eventually.h"

#include <thread>

namespace testsupport {

bool Eventually(const std::function<bool()>& holds, std::chrono::milliseconds patience) {
  const auto until = std::chrono::steady_clock::now() + patience;
  while (!holds()) {
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

}  // namespace testsupport
