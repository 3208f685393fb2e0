/*
 * Tests fw::PrinterPage against a fake desktop whose print dialog answer the fixture controls. By
 * default the dialog is accepted and the printer is pointed at a PDF file in a temporary folder,
 * so a printed page can be checked on disk. The tests cover three cases: a page that is printed
 * once and then refuses further drawing and printing, a page with nothing drawn that leaves no
 * file whether printed or only released, and a cancelled dialog that yields no page.
 */
#include "framework/gui/PrinterPage.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPrinter>
#include <filesystem>
#include <memory>

#include "framework/media/Picture.h"
#include "gui_support/FakeDesktop.h"
#include "support/PDFReaders.h"
#include "support/TemporaryDirectory.h"

namespace {

namespace fs = std::filesystem;

class PrinterPageTest : public ::testing::Test {
protected:
  // The body runs after every member is built, so printed already holds its path when the answer
  // first runs during OpenPrinterDialog.
  PrinterPageTest() : desktop(root.Path()) {
    desktop->printAnswer = [this](QPrinter& printer) {
      printer.setOutputFormat(QPrinter::PdfFormat);
      printer.setOutputFileName(QString::fromStdString(printed.string()));
      return true;
    };
  }

  // Must stay declared first: desktop and printed are both built from its path in member order.
  testsupport::TemporaryDirectory root;
  testsupport::FakeDesktopScope desktop;
  const fs::path printed = root / "printed.pdf";
};

TEST_F(PrinterPageTest, PrintHandsTheDrawnPageOverOnceAndAnswersIt) {
  auto picture = fw::NewPicture(40, 30);
  ASSERT_NE(picture, nullptr);
  picture->Image().fill(QColor(200, 30, 30));
  auto page = fw::PrinterPage::OpenPrinterDialog();
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(page->DrawPicture(*picture, 0, 0, page->Width(), page->Height()));

  EXPECT_TRUE(page->Print());
  ASSERT_TRUE(fs::exists(printed));
  testsupport::ExpectQpdfAndMutoolAccept(printed);
  // Once only: the page is gone to the printer, and nothing more is drawn on it.
  EXPECT_FALSE(page->Print());
  EXPECT_FALSE(page->DrawPicture(*picture, 0, 0, 10, 10));
}

TEST_F(PrinterPageTest, APageNothingWasDrawnOnIsNotPrinted) {
  struct Case {
    const char* name;
    bool printExplicitly;
  };
  const Case cases[] = {{"Print", true}, {"release", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto page = fw::PrinterPage::OpenPrinterDialog();
    ASSERT_NE(page, nullptr);
    if (c.printExplicitly) {
      EXPECT_FALSE(page->Print());
    }
    // Releasing the page without Print is the other way a page could reach the printer; neither
    // may leave a file.
    page.reset();
    EXPECT_FALSE(fs::exists(printed));
  }
}

TEST_F(PrinterPageTest, ACancelledDialogAnswersNoPage) {
  // Returning false stands for the user cancelling the dialog.
  desktop->printAnswer = [](QPrinter&) { return false; };
  EXPECT_EQ(fw::PrinterPage::OpenPrinterDialog(), nullptr);
}

}  // namespace
