/*
 * Keeps one lazily filled slot per interface picture of the resource folder, pairing the file's
 * name with the picture read from it. Each accessor passes its own slot to load, which answers the
 * kept picture or looks for the file and keeps what it reads. The slots are file-level objects, so
 * every caller of one accessor shares the same slot. allCaches lists the slots so that ForgetAll
 * can empty each of them.
 */
#include "app/pictures/ProjectPictures.h"

#include <array>
#include <filesystem>

#include "framework/core/FolderItem.h"
#include "framework/core/SystemServices.h"

namespace ProjectPictures {

namespace {

// A null picture means the file has not been read yet, or the last attempt found no file or could
// not read it. fileName points at a string literal, so it stays valid for the whole run.
struct PictureCache {
  const char* fileName;
  std::shared_ptr<fw::Picture> picture;
};

// Each name must match a file in the resource folder exactly, case included where the file system
// tells case apart, as with "Fliege.bmp".
PictureCache hinterCache{"hinter.png", nullptr};
PictureCache titelbildCache{"titelbild.png", nullptr};
PictureCache FliegeCache{"Fliege.bmp", nullptr};
PictureCache ledACache{"ledA.png", nullptr};
PictureCache ledBCache{"ledB.png", nullptr};
PictureCache titel1Cache{"titel1.png", nullptr};
PictureCache t3Cache{"t3.png", nullptr};
PictureCache t4Cache{"t4.png", nullptr};
PictureCache loCache{"lo.png", nullptr};
PictureCache saveiconCache{"saveicon.png", nullptr};
PictureCache d2Cache{"d2.png", nullptr};
PictureCache he1Cache{"he1.png", nullptr};
PictureCache del1Cache{"del1.png", nullptr};
PictureCache rotateRCache{"rotateR.png", nullptr};
PictureCache rotateLCache{"rotateL.png", nullptr};
PictureCache texCache{"tex.png", nullptr};
PictureCache reg1Cache{"reg1.png", nullptr};
PictureCache cut1Cache{"cut1.png", nullptr};
PictureCache cut2Cache{"cut2.png", nullptr};
PictureCache regler1Cache{"regler1.png", nullptr};
PictureCache ledCCache{"ledC.png", nullptr};
PictureCache ledC1Cache{"ledC1.png", nullptr};
PictureCache ein1Cache{"ein1.png", nullptr};
PictureCache ein2Cache{"ein2.png", nullptr};
PictureCache ein3Cache{"ein3.png", nullptr};
PictureCache ein4Cache{"ein4.png", nullptr};
PictureCache undoCache{"undo.png", nullptr};
PictureCache undo1Cache{"undo1.png", nullptr};
PictureCache okCache{"ok.png", nullptr};
PictureCache ok1Cache{"ok1.png", nullptr};
PictureCache plCache{"pl.png", nullptr};
PictureCache pl1Cache{"pl1.png", nullptr};
PictureCache poCache{"po.png", nullptr};
PictureCache po1Cache{"po1.png", nullptr};
PictureCache prCache{"pr.png", nullptr};
PictureCache pr1Cache{"pr1.png", nullptr};
PictureCache puCache{"pu.png", nullptr};
PictureCache pu1Cache{"pu1.png", nullptr};
PictureCache verCache{"ver.png", nullptr};
PictureCache ver1Cache{"ver1.png", nullptr};

// Adding a pointer here without raising 40 fails to compile. Adding a slot above without a pointer
// here compiles, but ForgetAll would then never empty that slot.
const std::array<PictureCache*, 40> allCaches = {
    &hinterCache, &titelbildCache, &FliegeCache, &ledACache, &ledBCache,
    &titel1Cache, &t3Cache, &t4Cache, &loCache, &saveiconCache,
    &d2Cache, &he1Cache, &del1Cache, &rotateRCache, &rotateLCache,
    &texCache, &reg1Cache, &cut1Cache, &cut2Cache, &regler1Cache,
    &ledCCache, &ledC1Cache, &ein1Cache, &ein2Cache, &ein3Cache,
    &ein4Cache, &undoCache, &undo1Cache, &okCache, &ok1Cache,
    &plCache, &pl1Cache, &poCache, &po1Cache, &prCache,
    &pr1Cache, &puCache, &pu1Cache, &verCache, &ver1Cache};

// Only a successful load is kept: a file that is missing now may be put in place later.
std::shared_ptr<fw::Picture> load(PictureCache& cache) {
  // A kept picture is answered without looking at the folder again, which is what lets every
  // caller share one object.
  if (cache.picture) return cache.picture;
  const std::filesystem::path folder = fw::SystemServices::Current().ResourceFolder();
  // No resource folder means there is nowhere to look: nothing is kept, so a later call tries
  // again.
  if (folder.empty()) return nullptr;
  const auto file = fw::FolderItem(folder).Child(cache.fileName);
  // A file missing from the folder answers null the same way and leaves the slot empty.
  if (!file) return nullptr;
  // Open's result is stored even when it is null. An unreadable file therefore leaves the slot
  // empty, and the next call reads the file again.
  cache.picture = fw::Picture::Open(*file);
  return cache.picture;
}

}  // namespace

// Each accessor is a single call of load on its own slot, and until one read succeeds every call
// goes back to the folder.
std::shared_ptr<fw::Picture> hinter() { return load(hinterCache); }
std::shared_ptr<fw::Picture> titelbild() { return load(titelbildCache); }
std::shared_ptr<fw::Picture> Fliege() { return load(FliegeCache); }
std::shared_ptr<fw::Picture> ledA() { return load(ledACache); }
std::shared_ptr<fw::Picture> ledB() { return load(ledBCache); }
std::shared_ptr<fw::Picture> titel1() { return load(titel1Cache); }
std::shared_ptr<fw::Picture> t3() { return load(t3Cache); }
std::shared_ptr<fw::Picture> t4() { return load(t4Cache); }
std::shared_ptr<fw::Picture> lo() { return load(loCache); }
std::shared_ptr<fw::Picture> saveicon() { return load(saveiconCache); }
std::shared_ptr<fw::Picture> d2() { return load(d2Cache); }
std::shared_ptr<fw::Picture> he1() { return load(he1Cache); }
std::shared_ptr<fw::Picture> del1() { return load(del1Cache); }
std::shared_ptr<fw::Picture> rotateR() { return load(rotateRCache); }
std::shared_ptr<fw::Picture> rotateL() { return load(rotateLCache); }
std::shared_ptr<fw::Picture> tex() { return load(texCache); }
std::shared_ptr<fw::Picture> reg1() { return load(reg1Cache); }
std::shared_ptr<fw::Picture> cut1() { return load(cut1Cache); }
std::shared_ptr<fw::Picture> cut2() { return load(cut2Cache); }
std::shared_ptr<fw::Picture> regler1() { return load(regler1Cache); }
std::shared_ptr<fw::Picture> ledC() { return load(ledCCache); }
std::shared_ptr<fw::Picture> ledC1() { return load(ledC1Cache); }
std::shared_ptr<fw::Picture> ein1() { return load(ein1Cache); }
std::shared_ptr<fw::Picture> ein2() { return load(ein2Cache); }
std::shared_ptr<fw::Picture> ein3() { return load(ein3Cache); }
std::shared_ptr<fw::Picture> ein4() { return load(ein4Cache); }
std::shared_ptr<fw::Picture> undo() { return load(undoCache); }
std::shared_ptr<fw::Picture> undo1() { return load(undo1Cache); }
std::shared_ptr<fw::Picture> ok() { return load(okCache); }
std::shared_ptr<fw::Picture> ok1() { return load(ok1Cache); }
std::shared_ptr<fw::Picture> pl() { return load(plCache); }
std::shared_ptr<fw::Picture> pl1() { return load(pl1Cache); }
std::shared_ptr<fw::Picture> po() { return load(poCache); }
std::shared_ptr<fw::Picture> po1() { return load(po1Cache); }
std::shared_ptr<fw::Picture> pr() { return load(prCache); }
std::shared_ptr<fw::Picture> pr1() { return load(pr1Cache); }
std::shared_ptr<fw::Picture> pu() { return load(puCache); }
std::shared_ptr<fw::Picture> pu1() { return load(pu1Cache); }
std::shared_ptr<fw::Picture> ver() { return load(verCache); }
std::shared_ptr<fw::Picture> ver1() { return load(ver1Cache); }

void ForgetAll() {
  // reset drops only this module's share of each picture. A picture that a window still holds
  // stays alive until that holder lets it go. The next accessor call then reads the file into a
  // new object, which is not the one the earlier callers hold.
  for (PictureCache* cache : allCaches) cache->picture.reset();
}

}  // namespace ProjectPictures
