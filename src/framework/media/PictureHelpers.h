#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "framework/core/FolderItem.h"
#include "framework/media/PictureAnswer.h"
#include "framework/media/StoredPictureDecodes.h"

namespace fw {

class Picture;
class PictureHelperPool;

// The program's picture helper processes: every file from outside (a dropped file or
// folder, a store file that is not the store's own format) is decoded in one of them
// (PictureHelperService), never in the program, by the program's one PictureHelperPool,
// under the limits it sets on each from outside and the operating system holds, whatever
// the helper's code does. A helper that runs out of a limit, crashes or breaks off gives no
// picture for that file and is replaced by a new one for the next. One the program ended
// itself, or one that cannot work at all, gives no answer about the file: the answer says
// which.
class PictureHelpers {
public:
  using StoredPicture = StoredPictureDecodes::StoredPicture;

  // The dropped file decoded to fit side x side and shrunk to it as the store keeps it
  // (PictureHelperDecode); no picture when it is none, breaks a limit, or its helper
  // fails, and at once on the window's thread, which never waits for a helper; no answer
  // about the file, with the fault, once EndAll came or where helpers cannot work.
  static PictureAnswer OpenToFit(const FolderItem& file, int32_t side);

  // The entry `name` of the page's store, held open, at most side x side: one in the store's
  // own format is read in the program (Picture::OpenSmall). Anything else, put there from
  // outside, answers nullptr at once and is decoded apart (StoredPictureDecodes), read in
  // that folder too: a picture is handed to the WhenStoredDecoded listener, a failure is
  // not tried again.
  static std::shared_ptr<Picture> OpenStored(const PrivateFolder& store, const std::string& name, int32_t side);
  // See StoredPictureDecodes::Listen, Take and AwaitDecoded.
  static void WhenStoredDecoded(std::function<void()> listener);
  static std::vector<StoredPicture> TakeStoredDecoded();
  static bool AwaitStoredDecoded(std::chrono::milliseconds patience);
  // How many store files OpenStored has handed to a helper so far, for measuring and
  // testing.
  static int64_t StoredDecodesAsked();

  // Makes ready the helpers a load of `files` files is about to use, without waiting for
  // them, so that its first files need not wait for them to start.
  static void Prepare(int32_t files);
  // The program is closing: every helper is ended at once and none is started from now
  // on, so that nothing it still waits for holds its end; what waited answers Ended.
  static void EndAll();

  // The most helpers running at once.
  static int32_t MostHelpers();
  // The process ids of the helpers running now, for measuring and testing.
  static std::vector<int> RunningIds();

  // The helper executable: the one beside the program's own executable, and no other, so
  // that the program never runs what someone else put where a build once lay. Where it is
  // missing (or its folder cannot be known) no file from outside is decoded: each answer
  // says so.
  static std::filesystem::path Executable();
};

}  // namespace fw
