#pragma once

#include <memory>

#include "framework/core/RuntimeException.h"

namespace fw {

// Raised where an object is used through a reference that holds none.
class NilObjectException : public RuntimeException {
public:
  NilObjectException() : RuntimeException("Nil object") {}
};

// Answers the object behind a shared reference, or raises NilObjectException for none.
template <class T>
T& Deref(const std::shared_ptr<T>& reference) {
  if (!reference) throw NilObjectException();
  return *reference;
}

// Raises NilObjectException when the reference holds none.
template <class Pointer>
void RequireObject(const Pointer& reference) {
  if (!reference) throw NilObjectException();
}

}  // namespace fw
