#include "page/StoreFolderLoss.h"

#include <filesystem>

#include "page/PictureStore.h"
#include "page/StoreMessages.h"

std::optional<std::string> StoreFolderLoss::AfterFailedSave(PageState& page) {
  if (!page.ff || page.ff->Directory()) return std::nullopt;
  const std::filesystem::path lost = page.ff->Path();
  page.ff = PictureStore::Open(&page.unusableStore);
  // The captions belonged to the lost pictures; the next ones would wear them.
  for (auto& caption : page.t) caption.clear();
  page.z = 0;
  std::string told = StoreMessages::Removed(lost);
  if (!page.ff && page.unusableStore) told += " " + StoreMessages::Unusable(*page.unusableStore);
  return told;
}
