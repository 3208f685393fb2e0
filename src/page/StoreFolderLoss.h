#pragma once

#include <optional>
#include <string>

#include "page/PageState.h"

// The store folder gone while the program runs (a cleaner of temporary files, a user's
// rm): its pictures are lost with it. A save into it would otherwise fail as a refusal of
// the store's own, and a drop would keep nothing without a word.
class StoreFolderLoss {
public:
  // After a save that failed: when the page's store folder is no longer there, the store
  // is opened anew as at the start (made private, held to the same checks), the page's
  // count and captions start again from nothing, and the answer is what the user is to be
  // told, once: that the store was removed and its pictures are lost, and, where it cannot
  // be made again, why. Nothing when the folder is still there: the save failed for
  // another reason.
  static std::optional<std::string> AfterFailedSave(PageState& page);
};
