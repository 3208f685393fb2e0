#pragma once

#include <cstdint>
#include <memory>

#include "framework/core/OrderedWork.h"
#include "framework/media/Picture.h"

class Window1;

namespace fw {
class Graphics;
}

// Renders the main window's page from the store (zeigen) and the New button's thumbnail
// of it (loschzeig), reading and writing the window's page state.
class PageRenderer {
public:
  explicit PageRenderer(Window1& window) : mWindow(window) {}

  // zeigen: the page picture anew (outlines, fitted pictures, captions, the drawn
  // positions), shown on the page canvas with the toolbar; or the title page while the
  // store is empty.
  void Render();
  // loschzeig
  void DrawNewButton();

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

  Window1& mWindow;
};
