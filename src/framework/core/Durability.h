#pragma once

namespace fw {

// Whether a written file must survive a power cut once its write has answered success.
enum class Durability {
  // Put on the disk, file and folder, before success is answered: a file the user keeps.
  Kept,
  // Left to the system's cache: a scratch file that is read back and deleted at once.
  Scratch,
};

}  // namespace fw
