#pragma once

#include <cstdint>

// The start-up sequence and the event loop: the file types, the application object, the
// main window, then events until the program quits. Answers the exit code. Qt's
// application (fw::Runtime) must exist.
int32_t StartApplication();
