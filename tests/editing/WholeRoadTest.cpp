#include <gtest/gtest.h>

#include <QImage>
#include <QString>
#include <QTest>
#include <filesystem>
#include <memory>
#include <string>

#include "EditingFixture.h"
#include "editing/fenster2.h"
#include "editing/fenster3.h"
#include "framework/core/FolderItem.h"
#include "framework/media/Picture.h"
#include "page/Window1.h"
#include "support/PDFReaders.h"
#include "support/RunProgram.h"

// The whole road as a person takes it: point at a picture, click it, turn it right, click
// it again, give it a caption, leave, and save the page as PDF.
namespace {

namespace fs = std::filesystem;
using editingtest::find;
using editingtest::isDark;

const QRgb kGreen = qRgb(20, 170, 40);
const QRgb kInnerFrame = qRgb(0x00, 0x44, 0xFF);

bool isGreen(QRgb p) { return qGreen(p) > 130 && qRed(p) < 80 && qBlue(p) < 90; }

QImage rasterise(const fs::path& file) {
  const fs::path prefix = file.parent_path() / "raster";
  const auto result = testsupport::RunProgram(
      "pdftoppm", {"-r", "72", "-singlefile", file.string(), prefix.string()});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  return QImage(QString::fromStdString(prefix.string() + ".ppm"));
}

using WholeRoadTest = editingtest::EditingFixture;

TEST_F(WholeRoadTest, HoverClickTurnCaptionLeaveAndTheSavedPDFShowsIt) {
  Window1& main = pageOf({editingtest::cornered(300, 200, kGreen),
                          pagetest::solidPicture(300, 200, qRgb(30, 30, 200))});
  fw::Canvas& page = main.blatt();

  // Point at the upper picture: its cell is framed.
  moveOver(page, 100, 100);
  EXPECT_GT(find(page.Grab(), editingtest::exactly(kInnerFrame)).count, 0);
  // Click it: the tool window opens beside the main window, and the pointer is now over it.
  press(page, 100, 100);
  release(page, 100, 100);
  fenster2* tool = fw::Window::Open<fenster2>();
  ASSERT_NE(tool, nullptr);
  leave(page);
  activate(*tool);

  // Turn it right.
  enter(tool->knopf2());
  press(tool->knopf2(), 20, 20);
  release(tool->knopf2(), 20, 20);
  ASSERT_EQ(fw::Window::Open<fenster2>(), nullptr);
  auto stored = fw::Picture::Open(fw::FolderItem(storeFile(0)));
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->Image().size(), QSize(200, 300));
  EXPECT_EQ(stored->Image().pixel(199, 0) | 0xff000000u, editingtest::kTopLeft);

  // Back on the page, click it again and open the caption window.
  moveOver(page, 100, 100);
  press(page, 100, 100);
  release(page, 100, 100);
  tool = fw::Window::Open<fenster2>();
  ASSERT_NE(tool, nullptr);
  leave(page);
  activate(*tool);
  EXPECT_EQ(tool->bild->Image().size(), QSize(233, 350));
  enter(tool->knopf4());
  press(tool->knopf4(), 20, 20);
  release(tool->knopf4(), 20, 20);
  fenster3* caption = fw::Window::Open<fenster3>();
  ASSERT_NE(caption, nullptr);
  activate(*caption);
  for (QChar character : QString::fromUtf8("Grüße"))
    QTest::sendKeyEvent(QTest::Click, caption->edit1().Widget(), Qt::Key_unknown,
                        QString(character), Qt::NoModifier);
  leaveWindow(*caption);
  EXPECT_EQ(fw::Window::Open<fenster3>(), nullptr);
  EXPECT_EQ(main.t[1], "Grüße");

  // The page shows the caption at the bottom of the upper cell.
  EXPECT_EQ(main.ty[1], 277);
  EXPECT_GT(find(main.blattB->Image(), isDark, QRect(0, 262, 380, 18)).count, 10);

  // Save as PDF with the toolbar's button.
  const fs::path saved = folder.Path() / "out" / "Seite.pdf";
  fs::create_directories(saved.parent_path());
  desktop->saveAnswer = std::make_shared<fw::FolderItem>(saved);
  clickAt(main.sichern(), 10, 10);
  ASSERT_TRUE(fs::exists(saved));
  testsupport::ExpectReadersAccept(saved);
  const QImage rendered = rasterise(saved);
  ASSERT_EQ(rendered.size(), QSize(1680, 2376));
  // The page lies at (90, 78) of the PDF page, four times its screen size: the upper cell
  // is 1520 x 1120 there. The turned picture stands upright; its caption lies below it.
  const QRect upperCell(90, 78, 1520, 1120);
  const auto picture = find(rendered, isGreen, upperCell);
  ASSERT_GT(picture.count, 0);
  EXPECT_GT(picture.extent.height(), picture.extent.width());
  const auto text = find(rendered, isDark, QRect(90, 78 + 1040, 1520, 80));
  EXPECT_GT(text.count, 50);
  EXPECT_GT(text.extent.top(), picture.extent.bottom());
}

}  // namespace
