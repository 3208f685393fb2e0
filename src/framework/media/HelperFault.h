#pragma once

namespace fw {

// Why no picture helper could be had for a file: never the file's fault, so no answer about
// it. Ended: the program ended its helpers itself, which it does only on its way out
// (PictureHelpers::EndAll); a stopped load ends none. The others say that helpers cannot
// work at all, whatever the file.
enum class HelperFault {
  None,
  Ended,
  // Not where the program runs it from (or that place cannot be known).
  Missing,
  // The system would not start it: one there that may not be run among them.
  NotStarted,
  // It ended before it said it was ready.
  EndsAtOnce,
  // It did not say it was ready within its bound, or said something else.
  NeverReady,
  // Its size could not be read or its limits not set, so it cannot be held to them.
  NotHeld,
};

}  // namespace fw
