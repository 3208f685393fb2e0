#pragma once

#include <memory>

#include "framework/media/Picture.h"

class Window1;

// The output picture of 1680 x 2376 (the page at four times the screen scale, centred),
// printing it and saving it as a one-page PDF file.
class PageOutput {
public:
  explicit PageOutput(Window1& window) : mWindow(window) {}

  // vorpdf
  void Render();
  // ausdruck
  void Print();
  // alsPdf
  void SaveAsPDF(const std::shared_ptr<fw::Picture>& pic);

private:
  Window1& mWindow;
};
