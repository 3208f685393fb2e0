#pragma once

#include <string>

namespace fw {

class Window;

// Anything a window holds under a name: timers, and the controls with a place on it
// (canvases, buttons, labels), which are RectControls.
class Control {
public:
  Control(Window& owner, std::string name) : mWindow(&owner), mName(std::move(name)) {}
  virtual ~Control();
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  const std::string& Name() const { return mName; }
  Window& TrueWindow() const { return *mWindow; }

private:
  Window* mWindow;
  std::string mName;
};

}  // namespace fw
