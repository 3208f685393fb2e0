#pragma once

#include <cstdint>
#include <memory>

#include "framework/media/Picture.h"

class QPainter;
class QPrinter;

namespace fw {

// One printed page, as the print dialog answers it: what is drawn on it goes to the
// printer when the object goes. The dialog is the installed desktop services' PrintDialog,
// so a test answers it without a person.
class PrinterPage {
public:
  // The modal print dialog; nullptr when the user cancelled.
  static std::unique_ptr<PrinterPage> OpenPrinterDialog();

  ~PrinterPage();
  PrinterPage(const PrinterPage&) = delete;
  PrinterPage& operator=(const PrinterPage&) = delete;

  // The page in the printer's pixels.
  int32_t Width() const;
  int32_t Height() const;

  // The whole picture stretched over the rectangle, its shape not kept. The printer
  // scales it itself: a copy resampled to the printer's resolution would be hundreds of
  // megabytes. Nothing is drawn when the printer cannot be started.
  void DrawPicture(const Picture& picture, int32_t x, int32_t y, int32_t width, int32_t height);

private:
  explicit PrinterPage(std::unique_ptr<QPrinter> printer);

  std::unique_ptr<QPrinter> mPrinter;
  // Started at the first drawing, ended (and the page printed) with the object.
  std::unique_ptr<QPainter> mPainter;
};

}  // namespace fw
