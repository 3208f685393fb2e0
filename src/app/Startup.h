#pragma once

#include <cstdint>

// The start-up sequence and the event loop: the file types, the application object, the
// click's way into the editing windows, the main window, then events until the program
// quits; then the windows close and the file types and interface pictures are let go.
// Answers the exit code. A start while another copy of the program runs for the user
// brings that one's window to the front and answers 0 at once; where that copy does not
// answer, the start says so in a message and answers 1; so does a start that finds no
// folder of interface pictures, or one of them missing or unreadable, before it claims the
// running copy's place. Qt's application (fw::Runtime) must exist.
int32_t StartApplication();
