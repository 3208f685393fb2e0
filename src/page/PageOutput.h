#pragma once

#include <memory>

#include "framework/core/FolderItem.h"
#include "framework/media/Picture.h"
#include "page/PageState.h"
#include "page/PicturePlaces.h"

class PictureThreads;

// The output picture of 1680 x 2376 (the page drawn again at four times the screen scale
// from the store, centred), printing it and saving it as a one-page PDF file. Reads the
// page state and the places the last render drew at, and writes only the page's pdfbild.
class PageOutput {
public:
  PageOutput(PageState& page, const PicturePlaces& drawn, const PictureThreads& threads)
      : mPage(page), mDrawn(drawn), mThreads(threads) {}

  // vorpdf: pdfbild anew, from the store pictures at the places of the last render;
  // nullptr when a picture of the output's size cannot be made.
  void Render();
  // ausdruck: the print dialog, then Render whatever it answered; when confirmed, pdfbild
  // stretched over the printer's page, one page.
  void Print();
  // alsPdf: asks for a file and writes the picture as a one-page PDF into it; a failed
  // write, or no picture to write, shows the one message of the program. A cancelled
  // dialog does nothing.
  void SaveAsPDF(const std::shared_ptr<fw::Picture>& pic);

private:
  // The document of one page holding the picture, written to the file; answers success,
  // and on failure the system's error number of the file's write (0 when it gave none).
  bool savePDF(const std::shared_ptr<fw::Picture>& pic, const fw::FolderItem& file, int& errorNumber);
  void drawOutlines(fw::Graphics& g) const;
  void drawPictures(fw::Graphics& g) const;

  PageState& mPage;
  const PicturePlaces& mDrawn;
  const PictureThreads& mThreads;
};
