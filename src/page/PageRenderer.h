#pragma once

#include <cstdint>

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
  // One picture fitted and centred in the cell at (column, row), with its caption;
  // nothing but the outline when its store file does not open.
  void drawPicture(fw::Graphics& page, int32_t picture, int32_t column, int32_t row);
  void showPage();
  void showTitlePage();

  Window1& mWindow;
};
