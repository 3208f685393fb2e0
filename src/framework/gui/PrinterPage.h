#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>

#include "framework/media/Picture.h"

class QPainter;
class QPrinter;

namespace fw {

// One printed page, as the print dialog answers it: what is drawn on it goes to the
// printer at Print, or when the object goes. The dialog is the installed desktop services'
// PrintDialog, so a test answers it without a person.
//
// A page the memory runs out for (the printer's engine converts and packs a whole picture
// while drawing and ending the page) is abandoned: nothing of it is printed, and the
// failure is answered, never thrown.
class PrinterPage {
public:
  // The modal print dialog; nullptr when the user cancelled.
  static std::unique_ptr<PrinterPage> OpenPrinterDialog();

  // Prints the page if Print has not: a destructor cannot report, so a failure here goes
  // unheard.
  ~PrinterPage();
  PrinterPage(const PrinterPage&) = delete;
  PrinterPage& operator=(const PrinterPage&) = delete;

  // The page in the printer's pixels.
  int32_t Width() const;
  int32_t Height() const;

  // The whole picture stretched over the rectangle, its shape not kept. The printer
  // scales it itself: a copy resampled to the printer's resolution would be hundreds of
  // megabytes. Answers whether it was drawn: not when the printer cannot be started, nor
  // when the memory runs out, which abandons the page.
  bool DrawPicture(const Picture& picture, int32_t x, int32_t y, int32_t width, int32_t height);

  // Ends the page and hands it to the printer; answers whether it got there. A page
  // nothing was drawn on, or one abandoned, is not printed. Once only: later calls answer
  // false.
  bool Print();

private:
  explicit PrinterPage(std::unique_ptr<QPrinter> printer);
  // Nothing of the page reaches the printer; for a printer that writes a file, the file
  // the page was being written into goes.
  void abandon() noexcept;

  std::unique_ptr<QPrinter> mPrinter;
  // Started at the first drawing, ended (and the page printed) by Print.
  std::unique_ptr<QPainter> mPainter;
  bool mFinished = false;
  // Where a printer that prints into a file writes it; empty for a real printer.
  std::filesystem::path mOutputFile;
};

}  // namespace fw
