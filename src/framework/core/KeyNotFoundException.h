#pragma once

#include "framework/core/RuntimeException.h"

namespace fw {

// Raised when a dictionary is asked for the value of a key it does not hold.
class KeyNotFoundException : public RuntimeException {
public:
  KeyNotFoundException() : RuntimeException("Key not found") {}
};

}  // namespace fw
