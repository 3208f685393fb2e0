#pragma once

#include <cstdint>
#include <memory>

#include "framework/core/OrderedWork.h"
#include "framework/gui/Canvas.h"
#include "framework/media/Picture.h"
#include "page/PageState.h"
#include "page/PicturePlaces.h"

class PictureThreads;
class ToolbarButtons;

namespace fw {
class Graphics;
}

// Renders the main window's page from the store (zeigen) onto the page canvas `blatt`:
// the page picture and the canvas picture anew, the cell size, and where each picture and
// caption was drawn; the toolbar shows the buttons that go with the page.
class PageRenderer {
public:
  PageRenderer(PageState& page, PicturePlaces& drawn, const PictureThreads& threads,
               fw::Canvas& blatt, ToolbarButtons& toolbar)
      : mPage(page), mDrawn(drawn), mThreads(threads), mBlatt(blatt), mToolbar(toolbar) {}

  // zeigen: the page picture anew (outlines, fitted pictures, captions, the drawn
  // places), shown on the page canvas with the toolbar; or the title page while the
  // store is empty or the grid has no cells. Answers how many pictures the page shows,
  // from picture 1 on.
  int32_t Render();

private:
  // Outlines, pictures and captions into the page picture, cell by cell.
  void drawCells(fw::Graphics& page);
  // How many pictures the cells draw, from picture 1 on.
  int32_t picturesDrawn() const;
  // Reads store file `index` and fits it into its cell's box, for picture index + 1.
  fw::OrderedWork<std::shared_ptr<fw::Picture>>::Task fitTask() const;
  // One picture, already fitted, centred in the cell at (column, row), with its caption;
  // nothing but the outline when its store file did not open (nullptr).
  void drawPicture(fw::Graphics& page, int32_t picture, int32_t column, int32_t row,
                   const std::shared_ptr<fw::Picture>& fitted);
  void showPage();
  void showTitlePage();

  PageState& mPage;
  PicturePlaces& mDrawn;
  const PictureThreads& mThreads;
  fw::Canvas& mBlatt;
  ToolbarButtons& mToolbar;
};
