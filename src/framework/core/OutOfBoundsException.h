#pragma once

#include "framework/core/RuntimeException.h"

namespace fw {

// Raised for an index or position outside the storage it addresses.
class OutOfBoundsException : public RuntimeException {
public:
  OutOfBoundsException() : RuntimeException() {}
};

}  // namespace fw
