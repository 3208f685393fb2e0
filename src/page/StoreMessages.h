#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "framework/core/FolderRefused.h"
#include "framework/core/WriteFault.h"

// What the user is told when the picture store cannot keep what it was given, or cannot be
// used at all: the cause the system gave, in the program's words, the folder named. The
// texts go to ErrorMessage::Say, which heads them as every error of the program.
class StoreMessages {
public:
  // A load that ended when a picture could not be written: the `stored` pictures it kept,
  // and the `notTaken` entries of the dropped folder from the refused picture on, which
  // may be pictures or not ("Nur 38 Bilder gespeichert, 262 Einträge des Ordners nicht
  // übernommen: Im Bildspeicher <store> ist kein Platz mehr."); where that one picture was
  // all, "Das Bild ist nicht gespeichert: …".
  static std::string NotAllStored(int32_t stored, int32_t notTaken, const std::filesystem::path& store,
                                  fw::WriteFault fault);
  // An edit (a turn, a crop, colours) whose picture could not be written over the stored one.
  static std::string EditNotSaved(const std::filesystem::path& store, fw::WriteFault fault);
  // "Kann den Bildspeicher nicht benutzen: <folder>." and what stands in the way.
  static std::string Unusable(const fw::FolderRefused& refused);
  // The store's folder was removed while the program ran, and its pictures with it.
  static std::string Removed(const std::filesystem::path& store);
};
