#pragma once

#include <string>

// The one way the program tells the user of an error: a message box headed "Fehler" over
// the text, and the same text on the error output, where a desktop's log keeps it after
// the box is gone.
class ErrorMessage {
public:
  static void Say(const std::string& text);
};
