#include "framework/gui/PrinterPage.h"

#include <QPainter>
#include <QPrinter>
#include <QRectF>

#include "framework/gui/DesktopServices.h"

namespace fw {

std::unique_ptr<PrinterPage> PrinterPage::OpenPrinterDialog() {
  auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  if (!DesktopServices::Current().PrintDialog(*printer)) return nullptr;
  return std::unique_ptr<PrinterPage>(new PrinterPage(std::move(printer)));
}

PrinterPage::PrinterPage(std::unique_ptr<QPrinter> printer) : mPrinter(std::move(printer)) {}

PrinterPage::~PrinterPage() {
  if (mPainter && mPainter->isActive()) mPainter->end();
}

int32_t PrinterPage::Width() const { return mPrinter->width(); }

int32_t PrinterPage::Height() const { return mPrinter->height(); }

void PrinterPage::DrawPicture(const Picture& picture, int32_t x, int32_t y, int32_t width,
                              int32_t height) {
  if (!mPainter) {
    mPainter = std::make_unique<QPainter>();
    if (!mPainter->begin(mPrinter.get())) return;
  }
  if (!mPainter->isActive()) return;
  mPainter->setRenderHint(QPainter::SmoothPixmapTransform, true);
  mPainter->drawImage(QRectF(x, y, width, height), picture.Image(),
                      QRectF(0, 0, picture.Width(), picture.Height()));
}

}  // namespace fw
