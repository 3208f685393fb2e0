#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "framework/gui/Canvas.h"
#include "page/PageState.h"

// The mouse on the main window's page canvas (blatt_MouseMove, blatt_MouseExit,
// blatt_MouseDown, blatt_MouseUp): the cell under the pointer framed in two blues, the press
// that picks the framed cell's picture as `wo`, and the release that opens the tool window
// for it. Positions are page-canvas pixels. It acts on the first `picturesShown` pictures,
// those the page showed at its last rendering.
class PagePointing {
public:
  PagePointing(PageState& page, fw::Canvas& blatt, int32_t picturesShown)
      : mPage(page), mBlatt(blatt), mPicturesShown(picturesShown) {}

  // Frames the cell under (x, y) when it is another one than the framed cell, or at every
  // move on a page of one picture. Only on a cell of the page and only while the store
  // holds files.
  void Move(int32_t x, int32_t y);
  // After the page is rendered again without a frame: the click is armed again.
  void Leave();
  // `wo` from the cell under (x, y), framing it when it is not the framed one; answers
  // whether the press is taken (a picture lies there). A press where no cell lies picks
  // nothing.
  bool Press(int32_t x, int32_t y);
  // Reads picture `wo` into fbild and opens the tool window for it; q becomes 1 once the
  // opener answers that the tool window shows. Nothing opens while q is 1 or when the
  // picture does not read.
  void Release(const std::function<bool()>& openToolWindow);

private:
  // A cell of the grid, column and row counted from 1.
  struct Cell {
    int32_t column, row;
  };
  // The cell under a point of the page canvas; none off the page or past the grid.
  std::optional<Cell> cellAt(int32_t x, int32_t y) const;
  // Whether the page shows cells that may be framed.
  bool mayFrame() const;
  // The cell becomes the framed one: its place is kept and its frame drawn; the click is
  // armed again.
  void frame(Cell cell);
  void drawFrame();

  PageState& mPage;
  fw::Canvas& mBlatt;
  int32_t mPicturesShown;
};
