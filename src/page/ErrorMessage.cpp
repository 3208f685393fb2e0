#include "page/ErrorMessage.h"

#include <iostream>

#include "framework/gui/DesktopServices.h"

void ErrorMessage::Say(const std::string& text) {
  // First, so that the log has it even while the box waits for its OK.
  std::cerr << "bildseite: " << text << std::endl;
  fw::DesktopServices::Current().MessageBox("Fehler\n\n" + text);
}
