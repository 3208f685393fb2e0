#pragma once

#include <optional>
#include <string>

#include "page/PageState.h"

// The store folder lost while the program runs: gone (a cleaner of temporary files, a
// user's rm), or something else in its place (a link, a folder not the store's). Its
// pictures are lost with it. A save into it would otherwise fail as a refusal of the
// store's own, and a drop or an edit would keep nothing without a word.
class StoreFolderLoss {
public:
  // When the page's store folder no longer stands at its place (found by a save that
  // failed, an edit, a click, or the timer's look): the store starts anew. Where nothing
  // stands there now, the program makes a new folder there itself (PictureStore::MakeAnew);
  // where something else does, or comes first, the page is left without a store, as at a
  // start that refused it. Either way the page's
  // count and captions start again from nothing, and the answer is what the user is to be
  // told, once: that the store was removed and its pictures are lost, and, where it cannot
  // be had again, why. Nothing while the folder is still in its place.
  static std::optional<std::string> StartAnewIfLost(PageState& page);
};
