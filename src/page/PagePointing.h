#pragma once

#include <cstdint>

#include "page/Window1.h"

// The mouse on the main window's page canvas (blatt_MouseMove, blatt_MouseExit,
// blatt_MouseDown, blatt_MouseUp): the cell under the pointer framed in two blues, the press
// that picks the framed cell's picture as `wo`, and the release that opens the tool window
// for it. Positions are page-canvas pixels.
class PagePointing {
public:
  explicit PagePointing(Window1& window) : mWindow(window) {}

  // Frames the cell under (x, y) when it is another one than the framed cell, or at every
  // move on a page of one picture. Only inside the page's reacting region and only while
  // the store holds files.
  void Move(int32_t x, int32_t y);
  // The page rendered again without a frame; the click is armed again.
  void Leave();
  // `wo` from the framed cell; answers whether the press is taken (a picture lies there).
  bool Press();
  // Reads picture `wo` and hands it to the opener; q becomes 1 once the tool window shows.
  // Nothing opens while q is 1, when the picture does not read, or without an opener.
  void Release(const Window1::ToolWindowOpener& opener);

private:
  void drawFrame();

  Window1& mWindow;
};
