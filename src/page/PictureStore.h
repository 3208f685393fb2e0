#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "framework/core/Date.h"
#include "framework/core/FolderItem.h"
#include "framework/core/FolderRefused.h"
#include "framework/core/PrivateFolder.h"
#include "framework/core/WriteFault.h"
#include "framework/media/Picture.h"
#include "framework/media/PictureHelpers.h"

// The pictures of the page as numbered files in the private folder "Tempo" inside the
// temporary folder: picture k of the page is the file "Bild" followed by k - 1, without an
// extension, in the framework's store format. The main window holds the folder (its `ff`)
// and calls these on behalf of its own store operations.
//
// Every operation takes the folder it works in, held open as the store opened and checked
// it, and reads, counts and writes only inside that very folder; its path only names it. A
// nullptr folder, a folder that is gone or one whose place something else took (a link, a
// folder not the store's) behaves as if it held nothing: reads answer nullptr, counts 0,
// saves and discards do nothing, and nothing is read, counted or written through what
// stands there now. A folder lost is the window's to make again, or to say
// (StoreFolderLoss).
class PictureStore {
public:
  // The biggest size a picture enters the store with.
  static constexpr int32_t kStoreSide = 500;
  // bild_holen's wait before its second attempt, in ticks (strictly more than this).
  static constexpr int64_t kRetryTicks = 120;
  // The sleep between two looks at the tick counter during that wait.
  static constexpr int32_t kRetrySleepMilliseconds = 10;
  // The most pictures a page holds.
  static constexpr int32_t kMostPictures = 245;

  // neuerOrdner: the entry "Tempo" of the temporary folder, made as a folder when it does
  // not exist; an existing folder keeps its files, less the new files a run ended during a
  // write left. "Tempo" is held to what the temporary folder is held to: a folder of the
  // user's own, private, not a link. nullptr when there is no such folder to be had, and
  // then `unusable`, when given, names the folder that could not be used and why (nothing
  // when there is no temporary folder at all).
  static std::shared_ptr<fw::PrivateFolder> Open(std::optional<fw::FolderRefused>* unusable = nullptr);
  // A new, empty store in the place of `old` (discarded or lost), made by the program itself
  // only where nothing stands (PrivateFolder::MadeAnew), in the temporary folder the start
  // found: a folder that stands there is never taken, its files never removed. nullptr
  // when none is made, and then `unusable`, when given, says what stands there.
  static std::shared_ptr<fw::PrivateFolder> MakeAnew(const fw::PrivateFolder& old,
                                                     std::optional<fw::FolderRefused>* unusable = nullptr);

  // "Bild" followed by the number in decimal.
  static std::string FileName(int32_t number);

  // skalieren: the picture fitted into width x height, keeping its shape, scaled up or
  // down; always a new picture, each side at least 1 pixel. nullptr for a nullptr picture,
  // an empty one, or a box that is not positive.
  static std::shared_ptr<fw::Picture> Fit(const std::shared_ptr<fw::Picture>& picture,
                                          int32_t width, int32_t height);
  // skalierenO: as Fit, but only shrinks: a picture that already fits (touching the box
  // included) is answered itself, the same object.
  static std::shared_ptr<fw::Picture> FitShrinking(const std::shared_ptr<fw::Picture>& picture,
                                                   int32_t width, int32_t height);

  // sichernO: the picture shrunk to fit 500 x 500, saved as file number `number`,
  // replacing the store's entry of that number, a link there as an entry (its target stays
  // as it is); an entry that is neither a regular file nor a link is left alone. Answers
  // whether it was written; when not, `fault`, when given, says what the system refused
  // (a full disk, ...), None for a refusal of the store's own. The entry keeps what it held.
  static bool SaveShrunk(const fw::PrivateFolder* folder, const std::shared_ptr<fw::Picture>& picture,
                         int32_t number, fw::WriteFault* fault = nullptr);
  // bild_sichern: the picture saved unchanged as file number `number`, replacing the
  // entry as SaveShrunk does. Answers whether it was written, and `fault` as SaveShrunk.
  static bool Save(const fw::PrivateFolder* folder, const std::shared_ptr<fw::Picture>& picture,
                   int32_t number, fw::WriteFault* fault = nullptr);
  // The number of store files Bild0, Bild1, ... that follow each other without a gap, at
  // most kMostPictures: the pictures an earlier run left.
  static int32_t CountPictures(const fw::PrivateFolder* folder);
  // The number of the folder's entries, and whether it has any.
  static int32_t Count(const fw::PrivateFolder* folder);
  static bool HasEntries(const fw::PrivateFolder* folder);
  // One attempt to read file number `number`; nullptr when it is missing or no picture.
  // Its memory never waits behind the decodes of dropped files (fw::Picture::OpenSmall),
  // and it never waits for a picture helper: a file in another format than the store's
  // answers nullptr until a helper has decoded it (KeepDecoded). Each call answers a
  // picture of its own.
  static std::shared_ptr<fw::Picture> Load(const fw::PrivateFolder* folder, int32_t number);
  // A picture that a helper decoded from a store file in another format than the store's
  // (Load answered nullptr for it meanwhile), written over that file in the store's format,
  // so that the page reads it as its own from now on: only where the file was read in
  // `folder` itself (not in a store discarded meanwhile, even at the same place) and its
  // entry is still the very regular file that was read (its content stamp, as the
  // replacement found it). Answers whether it was written. One that is not written (the
  // entry is a link, which is replaced only by an edit, never written through, or a file
  // system without an exchange cannot show what the rename would replace) is kept in memory
  // instead, for store files Bild0 to Bild244 of the one store in use, and Load answers it
  // while the file stays as it was read, until that store is discarded.
  static bool KeepDecoded(const fw::PrivateFolder* folder, const fw::PictureHelpers::StoredPicture& decoded);
  // bild_holen: Load; when that fails, a wait in short sleeps (yielding to background
  // tasks, handling no events) until the tick counter has moved on by more than 120 ticks,
  // then Load once more, whatever it answers.
  static std::shared_ptr<fw::Picture> LoadWithRetry(const fw::PrivateFolder* folder, int32_t number);

  // The name a discarded store takes: "Tempo" with day, month, hour, minute and second,
  // "-" between them, no leading zeros (7 March 09:05:03 gives "Tempo7-3-9-5-3").
  static std::string DiscardName(const fw::Date& moment);
  // ordner_weg: renames the folder after the current date and time and moves it to the
  // Trash. Nothing happens when it does not exist, or something else took its place (that
  // stays where it is); an empty one is simply removed. Only the folder held is renamed,
  // removed or moved, never what stands at its path.
  static void Discard(const fw::PrivateFolder* folder);
};
