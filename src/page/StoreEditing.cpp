#include "page/StoreEditing.h"

#include <string>
#include <utility>
#include <vector>

#include "framework/core/BackgroundTasks.h"
#include "framework/core/PrivateFolder.h"
#include "framework/media/Graphics.h"
#include "framework/media/Picture.h"
#include "page/ErrorMessage.h"
#include "page/PictureStore.h"
#include "page/StoreMessages.h"

namespace {

// Places beyond the array hold no caption, so the last ones take an empty one.
std::string captionAt(const std::vector<std::string>& t, int32_t k) {
  if (k < 0 || static_cast<size_t>(k) >= t.size()) return {};
  return t[static_cast<size_t>(k)];
}

void setCaption(std::vector<std::string>& t, int32_t k, std::string caption) {
  if (k < 0 || static_cast<size_t>(k) >= t.size()) return;
  t[static_cast<size_t>(k)] = std::move(caption);
}

}  // namespace

void StoreEditing::Delete(int32_t n) {
  const std::shared_ptr<fw::PrivateFolder> folder = mPage.ff;
  // A folder that something else took the place of is lost, not edited: nothing there is
  // removed or renamed. Every step below stays inside the folder the store holds open.
  if (!folder || !folder->InPlace() || n < 0) return;

  const std::string doomed = PictureStore::FileName(n);
  folder->RemoveEntry(doomed);
  // Moving the next file onto a name still taken would fail at every step, and the
  // captions would part from their pictures.
  if (folder->HasEntry(doomed)) return;

  const int32_t last = mPage.z;
  for (int32_t i = n; i <= last; ++i) {
    const std::string next = PictureStore::FileName(i + 1);
    // A rename never replaces an entry, so a failure here overwrites nothing.
    if (folder->HasEntry(next) && !folder->RenameEntry(next, PictureStore::FileName(i))) {
      stopMoving(i);
      return;
    }
    setCaption(mPage.t, i + 1, captionAt(mPage.t, i + 2));
    fw::YieldToBackgroundTasks();
  }
  if (mPage.z > 0) mPage.z = mPage.z - 1;
  if (!folder->HasEntries()) {
    mDrucken.Visible(false);
    mLoeschen.Visible(false);
  }
}

void StoreEditing::stopMoving(int32_t place) {
  setCaption(mPage.t, place + 1, {});
  // The last place of the page still holds its file unless the gap reached it.
  if (place >= mPage.z - 1 && mPage.z > 0) mPage.z = mPage.z - 1;
}

void StoreEditing::TurnRight(int32_t n) { turn(n, true); }

void StoreEditing::TurnLeft(int32_t n) { turn(n, false); }

void StoreEditing::turn(int32_t n, bool clockwise) {
  const fw::PrivateFolder* folder = mPage.ff.get();
  auto opened = PictureStore::Load(folder, n);
  if (!opened) return;
  const int32_t width = opened->Width();
  const int32_t height = opened->Height();
  auto result = fw::NewPicture(height, width);
  auto copy = fw::NewPicture(width, height);
  if (!result || !copy) return;
  // The copy brings whatever layout the file had to the one the surfaces read quickly.
  copy->Graphics().DrawPicture(opened.get(), 0, 0);

  const fw::RGBSurface from = copy->Surface();
  fw::RGBSurface to = result->Surface();
  for (int32_t x = width - 1; x >= 0; --x) {
    for (int32_t y = height - 1; y >= 0; --y) {
      if (clockwise) {
        to.Pixel(height - 1 - y, x, from.Pixel(x, y));
      } else {
        to.Pixel(y, width - 1 - x, from.Pixel(x, y));
      }
      fw::YieldToBackgroundTasks();
    }
    fw::YieldToBackgroundTasks();
  }
  // The save replaces the file only once the whole picture is written: a full disk leaves
  // the stored picture as it was, and says so.
  fw::WriteFault fault = fw::WriteFault::None;
  if (!PictureStore::Save(folder, result, n, &fault) && fault != fw::WriteFault::None)
    ErrorMessage::Say(StoreMessages::EditNotSaved(folder->Path(), fault));
}
