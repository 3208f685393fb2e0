#pragma once

#include <cstdint>

#include "framework/gui/DragItem.h"

class Window1;

// Takes dropped pictures into the store: the drop handler, laden and the progress strip.
// A folder's load runs the event pump after each entry; during it a further drop is
// ignored, and Stop (from "New" or the close button) ends the load before its next entry.
class PictureLoader {
public:
  explicit PictureLoader(Window1& window) : mWindow(window) {}

  // Event_DropObject: the first item becomes `f`, then laden, rechnen and zeigen.
  void Drop(fw::DragItem& item);
  // laden
  void Load();
  // bar: fills the progress strip to the share i of total.
  void Bar(int32_t total, int32_t i);

  bool Loading() const { return mLoading; }
  void Stop() { mStopRequested = true; }

private:
  Window1& mWindow;
  bool mLoading = false;
  bool mStopRequested = false;
};
