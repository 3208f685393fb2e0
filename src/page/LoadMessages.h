#pragma once

#include <filesystem>
#include <string>

#include "framework/media/HelperFault.h"

// What the user is told when a drop's pictures cannot be opened at all, as the helper
// program that opens them cannot work: the reason, the helper named. The text goes to
// ErrorMessage::Say, which heads it as every error of the program.
class LoadMessages {
public:
  // "Kann keine Bilder öffnen: Das Hilfsprogramm <helper> fehlt."
  static std::string CannotOpen(fw::HelperFault fault, const std::filesystem::path& helper);
};
