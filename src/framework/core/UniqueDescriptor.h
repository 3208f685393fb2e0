#pragma once

#include <utility>

namespace fw {

// An open file descriptor of the system, closed when it goes. -1 holds none.
class UniqueDescriptor {
public:
  UniqueDescriptor() = default;
  explicit UniqueDescriptor(int descriptor) : mDescriptor(descriptor) {}
  ~UniqueDescriptor() { Reset(); }
  UniqueDescriptor(UniqueDescriptor&& other) noexcept : mDescriptor(std::exchange(other.mDescriptor, -1)) {}
  UniqueDescriptor& operator=(UniqueDescriptor&& other) noexcept {
    if (this != &other) {
      Reset();
      mDescriptor = std::exchange(other.mDescriptor, -1);
    }
    return *this;
  }
  UniqueDescriptor(const UniqueDescriptor&) = delete;
  UniqueDescriptor& operator=(const UniqueDescriptor&) = delete;

  int Get() const { return mDescriptor; }
  bool Valid() const { return mDescriptor >= 0; }
  void Reset();
  // Hands the descriptor over to the caller, who closes it from now on; -1 for none.
  int Release() { return std::exchange(mDescriptor, -1); }

private:
  int mDescriptor = -1;
};

}  // namespace fw
