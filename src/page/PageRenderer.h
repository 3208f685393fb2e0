#pragma once

class Window1;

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
  Window1& mWindow;
};
