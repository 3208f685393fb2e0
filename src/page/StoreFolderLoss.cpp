#include "page/StoreFolderLoss.h"

#include <filesystem>

#include "page/PictureStore.h"
#include "page/StoreMessages.h"

std::optional<std::string> StoreFolderLoss::StartAnewIfLost(PageState& page) {
  if (!page.ff || page.ff->InPlace()) return std::nullopt;
  const std::filesystem::path lost = page.ff->Path();
  // Only an empty place is made again: what stands there otherwise is someone else's, even
  // a folder the start would take.
  page.unusableStore = page.ff->TakenBy();
  page.ff = page.unusableStore ? nullptr : PictureStore::MakeAnew(*page.ff, &page.unusableStore);
  // The captions belonged to the lost pictures; the next ones would wear them.
  for (auto& caption : page.t) caption.clear();
  page.z = 0;
  std::string told = StoreMessages::Removed(lost);
  if (!page.ff && page.unusableStore) told += " " + StoreMessages::Unusable(*page.unusableStore);
  return told;
}
