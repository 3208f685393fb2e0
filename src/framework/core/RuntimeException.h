#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace fw {

// The framework's base of all errors raised on purpose: a message and an error number.
class RuntimeException : public std::runtime_error {
public:
  explicit RuntimeException(const std::string& message = std::string(), int32_t errorNumber = 0)
      : std::runtime_error(message), mMessage(message), mErrorNumber(errorNumber) {}

  const std::string& Message() const { return mMessage; }
  int32_t ErrorNumber() const { return mErrorNumber; }

private:
  std::string mMessage;
  int32_t mErrorNumber;
};

}  // namespace fw
