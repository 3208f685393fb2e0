#pragma once

#include <string_view>

namespace fw {

// Where the framework's writers put their bytes: a file, or anything a test puts in its place.
class Writeable {
public:
  virtual ~Writeable();

  virtual void Write(std::string_view bytes) = 0;
  virtual void Flush() = 0;
  // Sticky: once a write has failed it stays True, so a caller may check once at the end.
  virtual bool WriteError() = 0;
};

}  // namespace fw
