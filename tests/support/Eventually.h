#pragma once

#include <chrono>
#include <functional>

namespace testsupport {

// Whether `holds` came true within `patience`, looked at every few milliseconds: a busy
// machine may take a while, and a fault fails at the deadline instead of hanging.
bool Eventually(const std::function<bool()>& holds,
                std::chrono::milliseconds patience = std::chrono::seconds(10));

}  // namespace testsupport
