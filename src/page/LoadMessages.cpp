/*
 * Maps a helper fault and the helper's path to the German reason shown when a drop's pictures
 * cannot be opened; CannotOpen puts a fixed lead before it.
 */
#include "page/LoadMessages.h"

namespace {

std::string reason(fw::HelperFault fault, const std::filesystem::path& helper) {
  // Without /proc the program cannot tell where it lies, nor so where its helper is.
  if (helper.empty()) return "Das Hilfsprogramm dazu ist nicht zu finden.";
  const std::string named = "Das Hilfsprogramm " + helper.string();
  switch (fault) {
    case fw::HelperFault::Missing:
      return named + " fehlt.";
    case fw::HelperFault::NotStarted:
      return named + " lässt sich nicht starten.";
    case fw::HelperFault::EndsAtOnce:
      return named + " endet gleich nach dem Start.";
    case fw::HelperFault::NeverReady:
      return named + " wird nicht bereit.";
    case fw::HelperFault::NotHeld:
      return named + " lässt sich nicht überwachen.";
    // These two, and any value not named here, fall out of the switch to the general sentence
    // below.
    case fw::HelperFault::None:
    case fw::HelperFault::Ended:
      break;
  }
  return named + " arbeitet nicht.";
}

}  // namespace

std::string LoadMessages::CannotOpen(fw::HelperFault fault, const std::filesystem::path& helper) {
  return "Kann keine Bilder öffnen: " + reason(fault, helper);
}
