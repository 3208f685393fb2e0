#include "page/PictureStore.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <utility>

#include "framework/core/BackgroundTasks.h"
#include "framework/core/Conv.h"
#include "framework/core/FileReplacement.h"
#include "framework/core/RuntimeException.h"
#include "framework/core/SystemServices.h"
#include "framework/gui/DesktopServices.h"
#include "framework/media/PictureFit.h"
#include "framework/media/PictureHelpers.h"

namespace {

const char* const kStoreFolderName = "Tempo";
const char* const kFilePrefix = "Bild";

// Two discards within one second give the same dated name; should the first one's folder
// still lie in the temporary folder (its move to the Trash failed), the later one takes a
// numbered variant so that the store still leaves its place.
std::string freeDiscardName(const fw::PrivateFolder& folder, const std::string& datedName) {
  auto parent = fw::FolderItem(folder.Path()).Parent();
  if (!parent) return datedName;
  std::string name = datedName;
  for (int32_t copy = 2;; ++copy) {
    auto sibling = parent->Child(name);
    if (!sibling || !sibling->Exists()) return name;
    name = datedName + "-" + std::to_string(copy);
  }
}

// The number of a store file's name ("Bild" and a number without leading zeros, within
// the pictures a page holds), or nothing for any other name.
std::optional<int32_t> storeNumber(std::string_view name) {
  if (!name.starts_with(kFilePrefix)) return std::nullopt;
  name.remove_prefix(std::string_view(kFilePrefix).size());
  if (name.empty() || name.size() > 3 || (name.size() > 1 && name.front() == '0')) return std::nullopt;
  int32_t number = 0;
  for (char digit : name) {
    if (digit < '0' || digit > '9') return std::nullopt;
    number = number * 10 + (digit - '0');
  }
  if (number >= PictureStore::kMostPictures) return std::nullopt;
  return number;
}

// Store pictures a helper decoded whose file could not take them in the store's format (a
// link to a file elsewhere, which is never written through): the page shows them from
// here for as long as their file stays as it was decoded. They belong to the one store in
// use, the very folder held (a store made anew at the same place is another): at most one
// picture for each of its files, all gone when the store is discarded, or when another
// store holds one of its own. A lookup holds the lock for no more than the search, as the
// render threads and the window's ask at once.
class HeldDecodes {
public:
  static HeldDecodes& Instance() {
    static HeldDecodes held;
    return held;
  }

  void Hold(const fw::PrivateFolder& store, int32_t number, const fw::FolderItem::ContentStamp& stamp,
            std::shared_ptr<fw::Picture> picture) {
    std::lock_guard lock(mMutex);
    if (!isHeldStore(store)) {
      mHeld.clear();
      mStore = store.weak_from_this();
    }
    mHeld[number] = {stamp, std::move(picture)};
  }

  // A picture of its own for every caller, as editors change what they load in place; its
  // pixels are shared until one of them does.
  std::shared_ptr<fw::Picture> Find(const fw::PrivateFolder& store, int32_t number) {
    Held found;
    {
      std::lock_guard lock(mMutex);
      if (mHeld.empty() || !isHeldStore(store)) return nullptr;
      const auto entry = mHeld.find(number);
      if (entry == mHeld.end()) return nullptr;
      found = entry->second;
    }
    if (store.EntryStamp(PictureStore::FileName(number)) != found.stamp) {
      forget(store, number, found);
      return nullptr;
    }
    return std::make_shared<fw::Picture>(*found.picture);
  }

  void Forget(const fw::PrivateFolder& store) {
    std::lock_guard lock(mMutex);
    if (!isHeldStore(store)) return;
    mHeld.clear();
    mStore.reset();
  }

private:
  struct Held {
    fw::FolderItem::ContentStamp stamp;
    std::shared_ptr<fw::Picture> picture;
  };

  // The same object, not merely the same place: its control block outlives it in mStore, so
  // no later folder can take its identity.
  bool isHeldStore(const fw::PrivateFolder& store) const {
    const std::weak_ptr<const fw::PrivateFolder> asked = store.weak_from_this();
    return !mStore.owner_before(asked) && !asked.owner_before(mStore) && !asked.expired();
  }

  // The file changed: its own read or decode answers from now on. A picture held anew
  // meanwhile stays.
  void forget(const fw::PrivateFolder& store, int32_t number, const Held& stale) {
    std::lock_guard lock(mMutex);
    if (!isHeldStore(store)) return;
    const auto entry = mHeld.find(number);
    if (entry != mHeld.end() && entry->second.picture == stale.picture) mHeld.erase(entry);
  }

  std::mutex mMutex;
  std::weak_ptr<const fw::PrivateFolder> mStore;
  std::map<int32_t, Held> mHeld;
};

}  // namespace

std::shared_ptr<fw::PrivateFolder> PictureStore::Open(std::optional<fw::FolderRefused>* unusable) {
  if (unusable) unusable->reset();
  std::filesystem::path temporary;
  try {
    temporary = fw::SystemServices::Current().TemporaryFolder();
  } catch (const fw::FolderRefused& refused) {
    if (unusable) *unusable = refused;
    return nullptr;
  } catch (const fw::RuntimeException& refused) {
    // Services that give no cause: what the system said, if anything.
    if (unusable)
      unusable->emplace(fw::SystemServices::TemporaryFolderPlace(), fw::FolderRefused::Cause::NotMade,
                        refused.ErrorNumber());
    return nullptr;
  }
  if (temporary.empty()) return nullptr;
  // A link there, a file, a folder of another user's or one that cannot be made leaves the
  // program without a store: every store operation then reads nothing and writes nothing,
  // so nothing of the user's is ever written as a store file.
  std::shared_ptr<fw::PrivateFolder> store;
  try {
    store = fw::PrivateFolder::Open(temporary / kStoreFolderName);
  } catch (const fw::FolderRefused& refused) {
    if (unusable) *unusable = refused;
    return nullptr;
  }
  // The new files of a run ended during a write: no store file ever names them. Only here,
  // at the start: a store made later is the program's own from its first moment.
  fw::FileReplacement::RemoveLeftovers(*store, [](std::string_view target) { return storeNumber(target).has_value(); });
  // So are the folders of a store being made anew when it ended.
  store->RemoveUnfinished();
  return store;
}

std::shared_ptr<fw::PrivateFolder> PictureStore::MakeAnew(const fw::PrivateFolder& old,
                                                          std::optional<fw::FolderRefused>* unusable) {
  if (unusable) unusable->reset();
  try {
    return old.MadeAnew();
  } catch (const fw::FolderRefused& refused) {
    if (unusable) *unusable = refused;
    return nullptr;
  }
}

std::string PictureStore::FileName(int32_t number) {
  return kFilePrefix + std::to_string(number);
}

std::shared_ptr<fw::Picture> PictureStore::Fit(const std::shared_ptr<fw::Picture>& picture,
                                               int32_t width, int32_t height) {
  return fw::PictureFit::Scaled(picture, width, height);
}

std::shared_ptr<fw::Picture> PictureStore::FitShrinking(
    const std::shared_ptr<fw::Picture>& picture, int32_t width, int32_t height) {
  return fw::PictureFit::Shrinking(picture, width, height);
}

bool PictureStore::SaveShrunk(const fw::PrivateFolder* folder, const std::shared_ptr<fw::Picture>& picture,
                              int32_t number, fw::WriteFault* fault) {
  return Save(folder, FitShrinking(picture, kStoreSide, kStoreSide), number, fault);
}

bool PictureStore::Save(const fw::PrivateFolder* folder, const std::shared_ptr<fw::Picture>& picture,
                        int32_t number, fw::WriteFault* fault) {
  if (fault) *fault = fw::WriteFault::None;
  // Without a picture the file keeps what it holds: a failed read before an edit must not
  // wipe the stored picture.
  if (!picture || folder == nullptr || !folder->InPlace()) return false;
  return picture->SaveInStore(*folder, FileName(number), fault);
}

int32_t PictureStore::Count(const fw::PrivateFolder* folder) { return folder == nullptr ? 0 : folder->Count(); }

bool PictureStore::HasEntries(const fw::PrivateFolder* folder) {
  // The first picture's file answers with one look-up, as the pointer's every move over the
  // page asks; only without it is the folder listed.
  return folder != nullptr && (folder->HasFile(FileName(0)) || folder->HasEntries());
}

int32_t PictureStore::CountPictures(const fw::PrivateFolder* folder) {
  if (folder == nullptr) return 0;
  int32_t count = 0;
  while (count < kMostPictures && folder->HasFile(FileName(count))) ++count;
  return count;
}

std::shared_ptr<fw::Picture> PictureStore::Load(const fw::PrivateFolder* folder, int32_t number) {
  // A folder gone, or another in its place, is read as holding nothing.
  if (folder == nullptr || !folder->InPlace()) return nullptr;
  // The page's render and output read these while a load's large decodes hold the
  // memory budget; a store picture is small and never queues behind them. A file put
  // there from outside is decoded by a picture helper as a dropped one is, apart from
  // every reader here.
  if (auto held = HeldDecodes::Instance().Find(*folder, number)) return held;
  return fw::PictureHelpers::OpenStored(*folder, FileName(number), kStoreSide);
}

bool PictureStore::KeepDecoded(const fw::PrivateFolder* folder, const fw::PictureHelpers::StoredPicture& decoded) {
  const std::shared_ptr<fw::Picture>& picture = decoded.Decoded;
  // Only a file of the very folder held: one of a store discarded meanwhile, even at the
  // same place, is not this store's.
  if (!picture || folder == nullptr || decoded.Folder.get() != folder || !folder->InPlace()) return false;
  const std::optional<int32_t> number = storeNumber(decoded.Name);
  if (!number) return false;
  // Changed, moved or replaced since the helper read it, or a link whose target the helper
  // read: the file stays as it is.
  if (picture->SaveInStoreOver(*folder, decoded.Name, decoded.Stamp)) return true;
  // Shown all the same while the file stays as the helper read it; a changed one is read
  // or decoded afresh.
  HeldDecodes::Instance().Hold(*folder, *number, decoded.Stamp, picture);
  return false;
}

std::shared_ptr<fw::Picture> PictureStore::LoadWithRetry(const fw::PrivateFolder* folder,
                                                         int32_t number) {
  if (auto picture = Load(folder, number)) return picture;
  // A file just being written may not read yet; give the writer a moment. Events stay
  // unhandled meanwhile, so nothing else touches the store during the wait; the sleeps
  // leave the processor to the writer instead of spinning.
  int64_t start = fw::SystemServices::Current().Ticks();
  while (fw::SystemServices::Current().Ticks() - start <= kRetryTicks) {
    fw::YieldToBackgroundTasks();
    std::this_thread::sleep_for(std::chrono::milliseconds(kRetrySleepMilliseconds));
  }
  return Load(folder, number);
}

std::string PictureStore::DiscardName(const fw::Date& moment) {
  return std::string(kStoreFolderName) + std::to_string(moment.Day()) + "-" +
         std::to_string(moment.Month()) + "-" + std::to_string(moment.Hour()) + "-" +
         std::to_string(moment.Minute()) + "-" + std::to_string(moment.Second());
}

void PictureStore::Discard(const fw::PrivateFolder* folder) {
  if (folder == nullptr) return;
  HeldDecodes::Instance().Forget(*folder);
  // What took the store's place is not the store's to move: it stays where it is. Only the
  // folder held leaves its place, renamed inside the folder it lies in and checked to be
  // itself, and only that is removed or moved on.
  if (!folder->InPlace()) return;
  const bool empty = !folder->HasEntries();
  // The caller's reference keeps naming "Tempo", so store operations before a new store is
  // made find no folder and do nothing instead of writing into the discarded one.
  const std::string asideName = freeDiscardName(*folder, DiscardName(fw::Date()));
  auto discarded = folder->RenamedAside(asideName);
  if (!discarded) return;
  // A store without pictures holds nothing to get back: it would only fill the Trash with
  // empty folders, one for each close or "New" of an empty page. Only an empty folder
  // goes this way.
  if (empty && folder->RemoveAside(asideName)) return;
  // The desktop's Trash takes a path: the folder is handed over only while its path leads to
  // it, as the moment before.
  if (folder->AsideInPlace(asideName)) fw::DesktopServices::Current().MoveToTrash(*discarded);
}
