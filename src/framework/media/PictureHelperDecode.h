#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "framework/core/FolderItem.h"
#include "framework/core/MemoryBudget.h"
#include "framework/core/UniqueDescriptor.h"
#include "framework/media/PictureAnswer.h"

namespace fw {

class Picture;
class PictureHelperLease;
class PictureHelperPool;

// An outside picture file decoded by a helper of a pool to fit side x side and shrunk to
// it, as the store keeps it: the file opened by the program and handed over, its bytes and
// decode waiting their turn in Picture::DecodeBudget. A decode that would have to wait for
// more memory than it holds (more than `mostAtOnce`, for one that may not wait at all; see
// Picture's readPictureFile) gives everything back and is asked again, with the whole from
// the start, in its turn: a thread holding memory never waits for more.
class PictureHelperDecode {
public:
  PictureHelperDecode(PictureHelperPool& pool, int32_t side, int64_t mostAtOnce)
      : mPool(pool), mSide(side), mMostAtOnce(mostAtOnce) {}

  // No picture when it is none, breaks a limit, or its helper fails; no answer about the
  // file where the pool ended (its helper may have been ended by that) or helpers cannot
  // work. A file that reached no living helper (its send refused, or the helper found gone
  // before the first byte of its answer: one killed from outside after its last answer, say)
  // has not been tried and goes once more to a fresh one; only a file that two helpers
  // leave so gives no picture, as the likely cause of their end.
  PictureAnswer Of(const FolderItem& file) const;
  // As Of, for a file the caller opened for reading (a store's entry, opened inside the
  // folder held open).
  PictureAnswer OfOpened(UniqueDescriptor opened) const;

private:
  // The most helpers a file that reaches none is handed to.
  static constexpr int kHelpersUnreached = 2;

  // The opened file where it is a regular file that is not empty, not too large and starts
  // like a picture, for the helper; its length beside it.
  struct OutsideFile {
    UniqueDescriptor descriptor;
    int64_t length = 0;
  };
  static std::optional<OutsideFile> look(UniqueDescriptor descriptor);

  // The memory of one round: held in `share` (the file's bytes to begin with) and grown to
  // the decode's estimate where the budget lets it without waiting (`atOnce`), or as it
  // comes. `refused` is set to the estimate the budget would have had to wait for, and
  // `unreached` where the file reached no living helper.
  struct Round {
    MemoryBudget::Share& share;
    bool atOnce = false;
    int64_t refused = 0;
    bool unreached = false;
  };
  // One conversation with the helper about the file.
  std::shared_ptr<Picture> ask(PictureHelperLease& helper, const OutsideFile& file, Round& round) const;

  PictureHelperPool& mPool;
  const int32_t mSide;
  const int64_t mMostAtOnce;
};

}  // namespace fw
