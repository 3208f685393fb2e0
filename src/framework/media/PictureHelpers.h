#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "framework/core/FolderItem.h"
#include "framework/media/PictureHelperService.h"

namespace fw {

class Picture;

// The program's picture helper processes: every file from outside (a dropped file or
// folder, a store file that is not the store's own format) is decoded in one of them
// (PictureHelperService), never in the program, under limits the program sets on each
// from outside and the operating system holds, whatever the helper's code does:
//   - memory: hard for good at the helper's size at rest (read by the program once the
//     helper says it is ready), PictureHelperService::kFixedStateBytes and
//     Picture::kLargestDecodeMemory; for each file the soft limit the helper meets is the
//     memory granted for its decode from Picture::DecodeBudget instead of the largest;
//   - processor time: PictureHelperService::kProcessorSeconds a file, and
//     kLifetimeProcessorSeconds for good: a helper that has not a file's time left before
//     that is replaced;
//   - no core file.
// The program also watches the helper while it waits for its answer and ends it once it
// has used kProcessorMargin more than its time for the file (it lifted its soft limit) or
// no processor time for kStandstillSeconds (it waits on something that never comes). A
// helper that runs out of a limit, crashes or breaks off gives no picture for that file and
// is replaced by a new one for the next.
//
// Helpers are started when a file needs one (or ahead, by Prepare), at most as many as the
// process may use cores, whatever the number of threads asking; each serves one file at a
// time, and one left idle for kIdleSeconds ends. Every helper is started from one thread
// that lives as long as the program, as a helper ends with the thread that started it.
class PictureHelpers {
public:
  static constexpr int32_t kIdleSeconds = 5;
  static constexpr int32_t kStandstillSeconds = 15;
  static constexpr std::chrono::milliseconds kProcessorMargin{500};
  // Each file's time many times over: a helper serves hundreds of photos before it is
  // replaced, and at worst a dozen files that take all their time.
  static constexpr int64_t kLifetimeProcessorSeconds = 12 * PictureHelperService::kProcessorSeconds;

  // How long the program waits for a helper at a file: until it has used its processor
  // time for it (and kProcessorMargin past it) or none for a standstill. Every helper is
  // held to it from its next file on; tests of helpers that break it set it shorter, so as
  // not to wait for the real one.
  struct Patience {
    std::chrono::milliseconds ProcessorTime{PictureHelperService::kProcessorSeconds * 1000};
    std::chrono::milliseconds Standstill{kStandstillSeconds * 1000};
  };
  static void SetPatience(const Patience& patience);

  // The dropped file decoded to fit side x side and shrunk to it as the store keeps it; its
  // bytes and decode wait their turn in Picture::DecodeBudget. nullptr when it is no
  // picture, breaks a limit, or its helper fails, and at once on the window's thread, which
  // never waits for a helper.
  static std::shared_ptr<Picture> OpenToFit(const FolderItem& file, int32_t side);

  // A file of the page's store, at most side x side: one in the store's own format is read
  // in the program (Picture::OpenSmall). Anything else, put there from outside, answers
  // nullptr at once and is decoded by a helper on a thread of its own, fitted to side x
  // side, once a run as the file stands: a picture is handed to the WhenStoredDecoded
  // listener, a failure is not tried again.
  static std::shared_ptr<Picture> OpenStored(const FolderItem& file, int32_t side);
  // A store file's picture that a helper decoded for OpenStored, with the path and content
  // stamp it was asked for.
  struct StoredPicture {
    std::filesystem::path Path;
    FolderItem::ContentStamp Stamp;
    std::shared_ptr<Picture> Decoded;
  };
  // Called on the decoding thread each time such a picture is ready to be taken (with
  // TakeStoredDecoded, on the caller's own thread); nullptr for none. Once this returns, a
  // listener replaced is no longer called.
  static void WhenStoredDecoded(std::function<void()> listener);
  // The pictures decoded since the last call, oldest first.
  static std::vector<StoredPicture> TakeStoredDecoded();
  // How many store files OpenStored has handed to a helper so far, for measuring and
  // testing.
  static int64_t StoredDecodesAsked();

  // Starts the helpers a load of `files` files is about to use (no more than MostHelpers()
  // run), so that its first files need not wait for them to start.
  static void Prepare(int32_t files);

  // The most helpers running at once.
  static int32_t MostHelpers();
  // The process ids of the helpers running now, for measuring and testing.
  static std::vector<int> RunningIds();

  // The helper executable: the one beside the program's own executable, and no other, so
  // that the program never runs what someone else put where a build once lay. Where it is
  // missing the program says so once on its error output and decodes no file from outside.
  static std::filesystem::path Executable();
};

}  // namespace fw
