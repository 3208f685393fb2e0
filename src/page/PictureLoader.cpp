#include "page/PictureLoader.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <string>
#include <utility>

#include "framework/core/BackgroundTasks.h"
#include "framework/core/Conv.h"
#include "framework/core/OrderedWork.h"
#include "framework/gui/Application.h"
#include "framework/gui/FileManagerOrder.h"
#include "framework/gui/MouseCursor.h"
#include "framework/media/Color.h"
#include "framework/media/Picture.h"
#include "framework/media/PictureHelpers.h"
#include "page/ErrorMessage.h"
#include "page/LoadMessages.h"
#include "page/PictureThreads.h"
#include "page/StoreFolderLoss.h"
#include "page/StoreMessages.h"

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

// A dropped file as the store will keep it: decoded by a picture helper at about its fit
// and shrunk to the store's size there (the shrinking half of sichernO, which then finds
// nothing left to shrink). No picture when the file is none; no answer about it where no
// helper could be had.
fw::PictureAnswer openForStore(const fw::FolderItem& item) {
  static_assert(PictureLoader::kReadSide == PictureStore::kStoreSide);
  return fw::PictureHelpers::OpenToFit(item, PictureLoader::kReadSide);
}

// An entry opened by a worker ahead of its turn, with the state of the file it read. As
// made by default it stands for a read that failed on its worker (an exception there),
// which counts as no picture.
struct OpenedEntry {
  bool read = false;
  std::optional<fw::FolderItem::ContentStamp> stamp;
  fw::PictureAnswer answer;
};

void pumpEvents() {
  if (auto* application = fw::Application::Current())
    application->DoEvents(PictureLoader::kEventPumpMilliseconds);
}

OpenedEntry openAhead(const fw::FolderItem& item) {
  // Taken before the read: a change while reading shows as a changed stamp at the turn.
  auto stamp = item.Stamp();
  return OpenedEntry{true, stamp, openForStore(item)};
}

// The entry read again as it was read ahead: on a picture thread, the window serving its
// events meanwhile, however long its helper takes.
fw::PictureAnswer readAgain(const PictureThreads& threads, const std::shared_ptr<fw::FolderItem>& item) {
  fw::OrderedWork<OpenedEntry> again(threads.Pool(), 1, 1, [item](int32_t) { return openAhead(*item); });
  again.ServeWhileWaiting(pumpEvents);
  return again.Next().answer;
}

// The entry's picture as the load would have read it at its turn: the worker's, unless
// the pump since let the file go (no picture, as if read now) or change (read again now).
fw::PictureAnswer atItsTurn(const PictureThreads& threads, const std::shared_ptr<fw::FolderItem>& item,
                            OpenedEntry opened) {
  if (!opened.read) return {};
  // Whatever became of the file, no helper could be had for it: the load stops there.
  if (opened.answer.Fault != fw::HelperFault::None) return opened.answer;
  const auto now = item->Stamp();
  if (!now) return {};
  if (now == opened.stamp) return std::move(opened.answer);
  return readAgain(threads, item);
}

}  // namespace

void PictureLoader::Drop(fw::DragItem& item) {
  auto dropped = item.FolderItem();
  if (!dropped) return;
  // The load hands the event loop each entry's end; a drop arriving then would change `f`
  // and the numbering under the running load, so it waits for the load's end. The program
  // the picture was dragged from waits until the drop event returns.
  if (!mLoading && mDropped.empty()) mPage.f = dropped;
  mDropped.push_back(std::move(dropped));
  loadNextDropLater();
}

void PictureLoader::loadNextDropLater() {
  if (mLoading || mNextDropQueued || mDropped.empty()) return;
  mNextDropQueued = true;
  mWindow.Later([this] { loadNextDrop(); });
}

void PictureLoader::loadNextDrop() {
  mNextDropQueued = false;
  // "New" or the close button came first; or a load started meanwhile, whose end asks again.
  if (mLoading || mDropped.empty()) return;
  mPage.f = mDropped.front();
  mDropped.pop_front();
  Load();
  mShowPage();
}

void PictureLoader::Load() {
  // Held here, so the load keeps its item whatever `f` becomes meanwhile.
  const std::shared_ptr<fw::FolderItem> item = mPage.f;
  if (!item) return;
  {
    LoadingMark mark(mLoading);
    mStopRequested = false;
    mWindow.MouseCursor(fw::MouseCursor::Wait);
    // One listing, taken once: entries added or removed during the load do not shift the
    // ones still to come.
    // A single file is a folder of one: its helper decodes it while the window answers.
    auto entries = fw::FileManagerOrder::Entries(*item);
    if (entries.empty() && !item->Directory()) entries.push_back(item);
    if (!entries.empty()) loadFolder(entries);
    mWindow.MouseCursor(fw::MouseCursor::StandardPointer);
  }
  // The drops made during the load, after the render that follows it.
  loadNextDropLater();
}

void PictureLoader::loadFolder(const std::vector<std::shared_ptr<fw::FolderItem>>& entries) {
  fw::Canvas& strip = mStrip;
  strip.Visible(true);
  // A strip shown again would otherwise still show the last load's full fill.
  strip.Refresh(true);
  const auto count = static_cast<int32_t>(
      std::min<size_t>(entries.size(), std::numeric_limits<int32_t>::max()));
  // The workers open the entries ahead of this loop, which stores each in its turn: the
  // numbering, the strip and the pump stay as they were, and the store is written here
  // alone. Leaving the loop (a stop, or an exception) drops what was opened ahead.
  fw::OrderedWork<OpenedEntry> opened(
      mThreads.Pool(), count, mThreads.Ahead(),
      [entries](int32_t index) { return openAhead(*entries[static_cast<size_t>(index)]); });
  // A large picture takes the workers a while, longer still where they share few cores
  // with the rest of the machine: the window answers meanwhile, as it does in the pump
  // after each entry.
  opened.ServeWhileWaiting(pumpEvents);
  mKept = 0;
  mStoreLoss.reset();
  LoadEnd end;
  for (int32_t i = 1; i <= count; ++i) {
    // "New" and the close button discard the store during the pump below; a full page
    // takes no more pictures.
    if (mStopRequested || mPage.z >= kMostPictures) break;
    Bar(count, i);
    OpenedEntry entry = opened.Next();
    // The wait served events too: a stop may have come while it lasted.
    if (mStopRequested) break;
    // An entry gone meanwhile simply does not open.
    auto answer = atItsTurn(mThreads, entries[static_cast<size_t>(i) - 1], std::move(entry));
    // Reading it again served events too.
    if (mStopRequested) break;
    // An entry no helper answered for is not skipped as no picture: nothing after it is
    // stored, so that the store keeps the drop's pictures in order up to there (the
    // program's close ends every helper, the later entries' too).
    end.unanswered = answer.Fault;
    if (end.unanswered != fw::HelperFault::None) break;
    end.refused = storeOpened(answer.Fitted);
    // The load ends here: the next picture would find no more room than this one, and a
    // smaller one that still fitted would leave this one missing from the drop's order.
    if (end.refused != fw::WriteFault::None) {
      end.refusedEntry = i;
      break;
    }
    pumpEvents();
    fw::YieldToBackgroundTasks();
  }
  // Worded now: the wait below serves events, and "New" may empty the page meanwhile.
  const auto sayWhyItEnded = endOfLoadMessages(end, count);
  // A stop leaves pictures being opened; the window answers until they are done.
  opened.Cancel();
  strip.Visible(false);
  sayWhyItEnded();
}

std::function<void()> PictureLoader::endOfLoadMessages(const LoadEnd& end, int32_t count) const {
  // Of the entries only their number is known; those before the refused one that gave no
  // picture were no pictures, those after it were never read.
  std::string notAllStored;
  if (end.refused != fw::WriteFault::None && mPage.ff)
    notAllStored = StoreMessages::NotAllStored(mKept, count - end.refusedEntry + 1, mPage.ff->Path(), end.refused);
  // Helpers the program ended itself (its close) are no fault of theirs to tell.
  std::string cannotOpen;
  if (end.unanswered != fw::HelperFault::None && end.unanswered != fw::HelperFault::Ended)
    cannotOpen = LoadMessages::CannotOpen(end.unanswered, fw::PictureHelpers::Executable());
  return [this, storeLoss = mStoreLoss, notAllStored, cannotOpen, stopsBefore = mStops] {
    if (storeLoss) mWindow.Later([text = *storeLoss] { ErrorMessage::Say(text); });
    // Said once the page shows what was kept, unless "New" or the close button discarded
    // the store by then.
    if (!notAllStored.empty()) {
      mWindow.Later([this, notAllStored, stopsBefore] {
        if (mStops == stopsBefore) ErrorMessage::Say(notAllStored);
      });
    }
    // Said once for the drop: the next entries would find the helpers as this one did.
    if (!cannotOpen.empty()) mWindow.Later([cannotOpen] { ErrorMessage::Say(cannotOpen); });
  };
}

fw::WriteFault PictureLoader::storeOpened(const std::shared_ptr<fw::Picture>& picture) {
  // The store keeps only what the page shows: a picture past a full page would come up
  // after a restart, or move onto the page with the next delete.
  if (!picture || mPage.z >= kMostPictures) return fw::WriteFault::None;
  // Only a picture that reached the store counts: a count ahead of the store would leave
  // an empty cell and put every later picture one place behind.
  fw::WriteFault fault = fw::WriteFault::None;
  if (!PictureStore::SaveShrunk(mPage.ff.get(), picture, mPage.z, &fault)) {
    // A store folder removed from outside is made again, and the drop goes on into it.
    auto lost = StoreFolderLoss::StartAnewIfLost(mPage);
    if (!lost) return fault;
    mStoreLoss = std::move(lost);
    mKept = 0;
    // Nothing more is kept where even the new folder keeps nothing.
    if (!PictureStore::SaveShrunk(mPage.ff.get(), picture, mPage.z, &fault))
      return fault == fw::WriteFault::None ? fw::WriteFault::Other : fault;
  }
  mPage.z = std::min(mPage.z + 1, kMostPictures);
  ++mKept;
  return fw::WriteFault::None;
}

void PictureLoader::Bar(int32_t total, int32_t i) {
  fw::Canvas& strip = mStrip;
  auto graphics = strip.Graphics();
  graphics.ForeColor(kStripColor);
  const int32_t width = fw::conv(static_cast<double>(strip.Width()) /
                                 static_cast<double>(total) * static_cast<double>(i));
  graphics.FillRect(0, 0, width, strip.Height());
}
