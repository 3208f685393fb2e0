#include <exception>
#include <iostream>

#include "app/Startup.h"
#include "framework/gui/Runtime.h"

// The start-up: the framework's runtime, the file types, the application object, the
// main window, then the event loop until the program quits.
int main(int argc, char** argv) {
  fw::Runtime runtime(argc, argv);
  try {
    return StartApplication();
  } catch (const std::exception& error) {
    std::cerr << "bildseite: " << error.what() << '\n';
  }
  return 1;
}
