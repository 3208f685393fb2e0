#include "framework/gui/PrinterPage.h"

#include <QFile>
#include <QPaintEngine>
#include <QPainter>
#include <QPrinter>
#include <QRectF>
#include <QtGlobal>
#include <new>
#include <system_error>

#include "framework/gui/DesktopServices.h"

namespace fw {

std::unique_ptr<PrinterPage> PrinterPage::OpenPrinterDialog() {
  auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  if (!DesktopServices::Current().PrintDialog(*printer)) return nullptr;
  return std::unique_ptr<PrinterPage>(new PrinterPage(std::move(printer)));
}

PrinterPage::PrinterPage(std::unique_ptr<QPrinter> printer) : mPrinter(std::move(printer)) {}

PrinterPage::~PrinterPage() {
  try {
    Print();
  } catch (...) {
    abandon();
  }
}

int32_t PrinterPage::Width() const { return mPrinter->width(); }

int32_t PrinterPage::Height() const { return mPrinter->height(); }

bool PrinterPage::DrawPicture(const Picture& picture, int32_t x, int32_t y, int32_t width,
                              int32_t height) {
  if (mFinished) return false;
  try {
    if (!mPainter) {
      // Taken now, while there is memory for it: abandoning the page may need it.
      mOutputFile = QFile::encodeName(mPrinter->outputFileName()).toStdString();
      mPainter = std::make_unique<QPainter>();
      if (!mPainter->begin(mPrinter.get())) return false;
    }
    if (!mPainter->isActive()) return false;
    mPainter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    mPainter->drawImage(QRectF(x, y, width, height), picture.Image(),
                        QRectF(0, 0, picture.Width(), picture.Height()));
    return true;
  } catch (const std::bad_alloc&) {
    abandon();
    return false;
  }
}

bool PrinterPage::Print() {
  if (mFinished) return false;
  mFinished = true;
  if (!mPainter || !mPainter->isActive()) return false;
  try {
    if (mPainter->end()) return true;
  } catch (const std::bad_alloc&) {
    // The engine stopped half-way through the page: given up below, as a failed end is.
  }
  abandon();
  return false;
}

void PrinterPage::abandon() noexcept {
  mFinished = true;
  // First what needs no memory: the memory may still be short.
  if (!mOutputFile.empty()) {
    // A file printer leaves what it wrote so far, which no reader would take for the page.
    std::error_code ignored;
    std::filesystem::remove(mOutputFile, ignored);
  }
  try {
    // With its engine no longer active, the painter lets go of it without ending the page
    // again, which would throw again, from the painter's destructor.
    if (mPainter) {
      if (QPaintEngine* engine = mPainter->paintEngine()) engine->setActive(false);
      mPainter.reset();
    }
    mPrinter->abort();
    // Told where Qt tells of a printer that cannot be started.
    qWarning("PrinterPage: the page could not be finished and is not printed");
  } catch (...) {
  }
}

}  // namespace fw
