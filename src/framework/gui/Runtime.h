#pragma once

#include <memory>

class QApplication;

namespace fw {

// The GUI runtime of the process: Qt's application (on xcb when an X display is there, so
// windows can place themselves also under Wayland), the desktop services, and the hooks of
// the busy cursor. Made first in main and kept for the whole run.
class Runtime {
public:
  Runtime(int& argc, char** argv);
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

private:
  std::unique_ptr<QApplication> mApplication;
};

}  // namespace fw
