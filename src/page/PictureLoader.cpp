#include "page/PictureLoader.h"

#include <algorithm>

#include "framework/core/BackgroundTasks.h"
#include "framework/core/Conv.h"
#include "framework/gui/Application.h"
#include "framework/gui/MouseCursor.h"
#include "framework/media/Color.h"
#include "framework/media/Picture.h"
#include "page/Window1.h"

namespace {

const fw::Color kStripColor = fw::Color::RGB(0, 204, 205);

// Marks a load as running for as long as it lasts, whichever way it ends.
class LoadingMark {
public:
  explicit LoadingMark(bool& loading) : mLoading(loading) { mLoading = true; }
  ~LoadingMark() { mLoading = false; }
  LoadingMark(const LoadingMark&) = delete;
  LoadingMark& operator=(const LoadingMark&) = delete;

private:
  bool& mLoading;
};

}  // namespace

void PictureLoader::Drop(fw::DragItem& item) {
  // The load below hands the event loop each entry's end; a drop arriving then would
  // change `f` and the numbering under the running load, so it goes unheard.
  if (mLoading) return;
  auto dropped = item.FolderItem();
  if (!dropped) return;
  mWindow.f = dropped;
  mWindow.laden();
  mWindow.rechnen();
  mWindow.zeigen();
}

void PictureLoader::Load() {
  // Held here, so the load keeps its item whatever `f` becomes meanwhile.
  const std::shared_ptr<fw::FolderItem> item = mWindow.f;
  if (!item) return;
  LoadingMark mark(mLoading);
  mStopRequested = false;
  mWindow.MouseCursor(fw::MouseCursor::Wait);
  const int32_t count = item->Count();
  if (count != 0)
    loadFolder(*item, count);
  else
    store(*item);
  mWindow.MouseCursor(fw::MouseCursor::StandardPointer);
}

void PictureLoader::loadFolder(const fw::FolderItem& folder, int32_t count) {
  fw::Canvas& strip = mWindow.Canvas3();
  strip.Visible(true);
  // A strip shown again would otherwise still show the last load's full fill.
  strip.Refresh(true);
  for (int32_t i = 1; i <= count; ++i) {
    // "New" and the close button discard the store during the pump below.
    if (mStopRequested) break;
    Bar(count, i);
    // Entries are listed afresh each time; one gone meanwhile is simply missing.
    if (auto entry = folder.Item(i)) store(*entry);
    if (auto* application = fw::Application::Current())
      application->DoEvents(kEventPumpMilliseconds);
    fw::YieldToBackgroundTasks();
  }
  strip.Visible(false);
}

void PictureLoader::store(const fw::FolderItem& item) {
  // A camera's photo is decoded straight at about the size it is stored at.
  auto picture = fw::Picture::OpenToFit(item, kReadSide, kReadSide);
  if (!picture) return;
  mWindow.sichernO(picture, mWindow.z);
  mWindow.z = std::min(mWindow.z + 1, kMostPictures);
}

void PictureLoader::Bar(int32_t total, int32_t i) {
  fw::Canvas& strip = mWindow.Canvas3();
  auto graphics = strip.Graphics();
  graphics.ForeColor(kStripColor);
  const int32_t width = fw::conv(static_cast<double>(strip.Width()) /
                                 static_cast<double>(total) * static_cast<double>(i));
  graphics.FillRect(0, 0, width, strip.Height());
}
