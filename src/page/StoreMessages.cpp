/*
 * Builds the German texts the user is told about the picture store: writes that failed during a
 * load or an edit, a folder that cannot be used, and a folder removed while the program ran.
 * Helpers in the unnamed namespace turn a write fault or a folder refusal into a sentence, and the
 * public methods put what was kept or lost, and the folder's name, in front of it.
 */
#include "page/StoreMessages.h"

namespace {

// Where the store could not write, as the system said it.
std::string storeFault(const std::filesystem::path& store, fw::WriteFault fault) {
  const std::string folder = store.string();
  switch (fault) {
    case fw::WriteFault::NoSpace:
      return "Im Bildspeicher " + folder + " ist kein Platz mehr.";
    case fw::WriteFault::OverQuota:
      return "Im Bildspeicher " + folder + " ist das Speicherkontingent erschöpft.";
    case fw::WriteFault::ReadOnly:
      return "Der Bildspeicher " + folder + " ist schreibgeschützt.";
    case fw::WriteFault::NoPermission:
      return "In den Bildspeicher " + folder + " darf nicht geschrieben werden.";
    case fw::WriteFault::None:
    case fw::WriteFault::Other:
      break;
  }
  // WriteFault::None and WriteFault::Other leave the switch and end up with this general sentence.
  return "Beim Schreiben in den Bildspeicher " + folder + " ist ein Fehler aufgetreten.";
}

// Why a folder could not be made or closed to others, as the system said it.
std::string folderFault(fw::WriteFault fault) {
  const std::string cause = fw::WriteCause(fault);
  // An empty cause closes the sentence with a bare full stop; any other cause follows after a
  // colon.
  return cause.empty() ? "." : ": " + cause;
}

std::string counted(int32_t count, const char* one, const char* several) {
  // Only exactly 1 takes the singular, so a count of 0 reads "0 Einträge".
  return std::to_string(count) + " " + (count == 1 ? one : several);
}

std::string refusal(const fw::FolderRefused& refused) {
  switch (refused.Why()) {
    case fw::FolderRefused::Cause::NotMade:
      return "Der Ordner lässt sich nicht anlegen" + folderFault(refused.Fault());
    case fw::FolderRefused::Cause::NotPrivate:
      return "Der Ordner lässt sich nicht vor anderen Benutzern schützen" + folderFault(refused.Fault());
    case fw::FolderRefused::Cause::OtherUsers:
      return "Der Ordner gehört einem anderen Benutzer.";
    case fw::FolderRefused::Cause::ALink:
      return "Dort liegt ein Verweis statt eines Ordners.";
    case fw::FolderRefused::Cause::NotAFolder:
      return "Dort liegt eine Datei statt eines Ordners.";
    case fw::FolderRefused::Cause::Replaced:
      return "Dort liegt jetzt ein anderer Ordner.";
  }
  // Reached only for a cause the switch does not list; Unusable then ends right after its ". ".
  return {};
}

}  // namespace

std::string StoreMessages::NotAllStored(int32_t stored, int32_t notTaken, const std::filesystem::path& store,
                                        fw::WriteFault fault) {
  // Nothing was kept and the refused picture was the only entry, so the count sentence is dropped.
  if (stored == 0 && notTaken == 1) return "Das Bild ist nicht gespeichert: " + storeFault(store, fault);
  // For example, stored 0 with notTaken 3 gives "Kein Bild gespeichert, 3 Einträge …", and stored
  // 38 gives "Nur 38 Bilder gespeichert, …".
  const std::string kept = stored == 0 ? "Kein Bild" : "Nur " + counted(stored, "Bild", "Bilder");
  return kept + " gespeichert, " + counted(notTaken, "Eintrag", "Einträge") + " des Ordners nicht übernommen: " +
         storeFault(store, fault);
}

std::string StoreMessages::EditNotSaved(const std::filesystem::path& store, fw::WriteFault fault) {
  return "Die Änderung ist nicht gespeichert: " + storeFault(store, fault);
}

std::string StoreMessages::Unusable(const fw::FolderRefused& refused) {
  return "Kann den Bildspeicher nicht benutzen: " + refused.Folder().string() + ". " + refusal(refused);
}

std::string StoreMessages::Removed(const std::filesystem::path& store) {
  return "Der Bildspeicher " + store.string() + " wurde von außen entfernt, seine Bilder sind verloren.";
}
