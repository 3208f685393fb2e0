#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "framework/core/FolderItem.h"
#include "framework/core/WriteFault.h"
#include "framework/gui/Canvas.h"
#include "framework/gui/DragItem.h"
#include "framework/gui/Window.h"
#include "framework/media/HelperFault.h"
#include "page/PageState.h"
#include "page/PictureStore.h"

class PictureThreads;

// Takes dropped pictures into the store: the drop handler, laden and the progress strip.
// The drop is answered at once and its load starts right after, on the event loop. A
// folder's load runs the event pump after each entry and while it waits for the picture
// threads to open the next one; a further drop made meanwhile waits for the load's end and
// is loaded then, the drops in the order they came, each followed by its render. Stop (from
// "New" or the close button) drops the waiting drops and ends a running load before its
// next entry. A picture the store cannot write (a full disk, ...) ends the load, and the
// user is told how many were kept and why; a store folder removed from outside is made
// again, the drop goes on into it, and the loss is said at the load's end.
// An entry no picture helper could answer for ends the load too, the store keeping the
// drop's pictures before it: where the program ended its helpers (it is closing), silently;
// where helpers cannot work, the user is told once.
class PictureLoader {
public:
  // The most pictures a page holds; a load stores no more.
  static constexpr int32_t kMostPictures = PictureStore::kMostPictures;
  // The box dropped pictures are read for: the store keeps nothing larger.
  static constexpr int32_t kReadSide = 500;
  // What the event pump may spend after each entry of a folder.
  static constexpr int32_t kEventPumpMilliseconds = 100;

  // The load runs on `window`'s event loop and shows its wait cursor; it stores into the
  // page's store folder and counts in its `z`, filling `strip` as it goes. `showPage`
  // computes the grid and renders the page (rechnen and zeigen).
  PictureLoader(fw::Window& window, PageState& page, const PictureThreads& threads,
                fw::Canvas& strip, std::function<void()> showPage)
      : mWindow(window), mPage(page), mThreads(threads), mStrip(strip),
        mShowPage(std::move(showPage)) {}

  // Event_DropObject: the first item becomes `f`; right after the drop event, or after the
  // running load and the drops before it, laden, rechnen and zeigen.
  void Drop(fw::DragItem& item);
  // laden
  void Load();
  // bar: fills the progress strip to the share i of total.
  void Bar(int32_t total, int32_t i);

  bool Loading() const { return mLoading; }
  void Stop() {
    mStopRequested = true;
    mDropped.clear();
    ++mStops;
  }

private:
  // The next waiting drop is loaded on the event loop, once no load runs.
  void loadNextDropLater();
  void loadNextDrop();
  // Why a folder's load ended before its last entry, where the user is to be told.
  struct LoadEnd {
    // The entry (from 1) whose picture the store refused, and the cause the system gave.
    int32_t refusedEntry = 0;
    fw::WriteFault refused = fw::WriteFault::None;
    // Why no helper answered for the entry the load ended at.
    fw::HelperFault unanswered = fw::HelperFault::None;
  };

  void loadFolder(const std::vector<std::shared_ptr<fw::FolderItem>>& entries);
  // What the end of a load of `count` entries tells the user, worded now and said, each once
  // the page shows what was kept, when the answer is called: the loss of a store removed
  // meanwhile, a picture the store refused with the counts, helpers that cannot work.
  std::function<void()> endOfLoadMessages(const LoadEnd& end, int32_t count) const;
  // Stores an opened picture as the next one; nothing for nullptr (no picture). Answers
  // what the system refused when the store could not write it, None otherwise.
  fw::WriteFault storeOpened(const std::shared_ptr<fw::Picture>& picture);

  fw::Window& mWindow;
  PageState& mPage;
  const PictureThreads& mThreads;
  fw::Canvas& mStrip;
  std::function<void()> mShowPage;
  bool mLoading = false;
  bool mStopRequested = false;
  // The drops not loaded yet, in the order they came.
  std::deque<std::shared_ptr<fw::FolderItem>> mDropped;
  bool mNextDropQueued = false;
  // Counts the stops: a message prepared before one speaks of a store that is gone.
  uint64_t mStops = 0;
  // This load's pictures in the store: a store made again after a loss holds only those
  // kept since.
  int32_t mKept = 0;
  // What is said at the load's end when the store was removed from outside meanwhile.
  std::optional<std::string> mStoreLoss;
};
