/*
 * Checks how the page is laid out and drawn: each test writes solid pictures into the store
 * through the fixture, sets z, and calls rechnen and then zeigen, in that order, before reading
 * pixels from blattB's surface or from a grab of the canvas or a button. The grid (aw, ah, ww, hh)
 * and each picture's box (x, y, w, h) and caption point (tx, ty) are read straight from Window1
 * and compared with worked numbers. Later tests cover store files that fail to open or need a
 * helper to decode, the canvas backdrop and toolbar, the title page shown for an empty store, and
 * the thumbnail on the New button.
 */
#include "page/PageRenderer.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QCoreApplication>
#include <QImage>
#include <algorithm>
#include <chrono>
#include <thread>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "BackgroundHook.h"
#include "MainWindowFixture.h"
#include "framework/media/PictureHelpers.h"
#include "page/Window1.h"
#include "pictures/ProjectPictures.h"

namespace {

using fw::Color;
using pagetest::BackgroundHook;

const Color kWhite = Color::RGB(255, 255, 255);
// Grey of the cell outlines; the page background is kWhite.
const Color kOutline = Color::RGB(200, 200, 200);

// Solid and different for every picture number up to 29, and never white, grey or black.
Color pictureColour(int32_t k) {
  // Picture 1 gives (8, 242, 60) and picture 29 gives (232, 18, 60); red and green never match for
  // a whole k, so no picture reads as grey.
  return Color::RGB(static_cast<uint8_t>(8 * k), static_cast<uint8_t>(250 - 8 * k), 60);
}

// Stretching a solid picture keeps its colour up to the resampler's rounding.
bool near(Color actual, Color expected) {
  // A channel off by 3 or more counts as a different colour.
  return std::abs(actual.Red - expected.Red) <= 2 && std::abs(actual.Green - expected.Green) <= 2 &&
         std::abs(actual.Blue - expected.Blue) <= 2;
}

// Drops the alpha, so only the RGB of a grabbed widget is compared.
Color colourOf(const QImage& image, int32_t x, int32_t y) {
  const QColor pixel = image.pixelColor(x, y);
  return Color::RGB(static_cast<uint8_t>(pixel.red()), static_cast<uint8_t>(pixel.green()),
                    static_cast<uint8_t>(pixel.blue()));
}

// Used only to make failure messages readable.
std::string describe(Color colour) {
  return std::to_string(colour.Red) + "," + std::to_string(colour.Green) + "," +
         std::to_string(colour.Blue);
}

// Its helpers read the page through Window1::instance(), so they see whatever the last rechnen and
// zeigen left in blattB and in the x, y, w, h arrays.
class PageRendererTest : public pagetest::MainWindowFixture {
protected:
  // Picture k of the page, a solid picture of its own colour.
  void storePageColour(int32_t k, int32_t width, int32_t height) const {
    // The store is numbered from 0: picture k goes to slot k - 1, which is why storeFile(1) below
    // is the second picture.
    storePicture(k - 1, pagetest::solidPicture(width, height, pictureColour(k)));
  }

  // A page of `count` pictures as the loader leaves it, rendered.
  Window1& renderPage(int32_t count, int32_t width = 60, int32_t height = 40) {
    Window1& window = Window1::instance();
    for (int32_t k = 1; k <= count; ++k) storePageColour(k, width, height);
    window.z = count;
    // rechnen lays out the grid from the store; zeigen then draws the pictures up to z.
    window.rechnen();
    window.zeigen();
    return window;
  }

  Color pagePixel(int32_t x, int32_t y) const {
    // Page coordinates without the canvas margins; the canvas test adds randx and randy itself.
    return Window1::instance().blattB->Surface().Pixel(x, y);
  }

  // The centre of picture k as the render placed it, lifted as drawn when it was.
  void expectPictureInItsBox(int32_t k, int32_t lift = 0) const {
    Window1& window = Window1::instance();
    const auto i = static_cast<size_t>(k);
    const int32_t centreX = window.x[i] + window.w[i] / 2;
    // y[i] is the top of the fitted box; a captioned picture that fills the box is drawn higher,
    // so the lift is subtracted to hit its centre.
    const int32_t centreY = window.y[i] - lift + window.h[i] / 2;
    const Color shown = pagePixel(centreX, centreY);
    EXPECT_TRUE(near(shown, pictureColour(k)))
        << "picture " << k << " shows " << describe(shown) << " at " << centreX << "," << centreY;
  }
};

// --- The grid of cells ---

struct OutlineCase {
  int32_t pictures;
  int32_t columns, rows, cellWidth, cellHeight;
  // Only the cells listed here must have white edges; all others keep the grey outline.
  std::vector<int32_t> cellsWithoutOutline;  // 1-based, row by row
};

// With 29 pictures in 5 x 7 cells, row 6 holds pictures 26 to 29 and the outlined empty cell 30,
// row 7 keeps only cell 31's outline, and cells 32 to 35 stay white.
TEST_F(PageRendererTest, OutlinesEndAfterTheCellPastTheLastPictureSaveEachLaterRowsFirstCell) {
  const OutlineCase cases[] = {
      {10, 3, 4, 126, 140, {12}},
      {29, 5, 7, 76, 80, {32, 33, 34, 35}},
  };
  for (const OutlineCase& c : cases) {
    SCOPED_TRACE(c.pictures);
    Window1& window = renderPage(c.pictures);
    ASSERT_EQ(window.aw, c.columns);
    ASSERT_EQ(window.ah, c.rows);
    EXPECT_EQ(window.ww, c.cellWidth);
    EXPECT_EQ(window.hh, c.cellHeight);
    for (int32_t cell = 1; cell <= c.columns * c.rows; ++cell) {
      SCOPED_TRACE(cell);
      // Cell 7 of 3 columns of 126 x 140 gives left (6 % 3) * 126 = 0 and top (6 / 3) * 140 = 280.
      const int32_t left = (cell - 1) % c.columns * c.cellWidth;
      const int32_t top = (cell - 1) / c.columns * c.cellHeight;
      bool outlined = std::find(c.cellsWithoutOutline.begin(), c.cellsWithoutOutline.end(), cell) ==
                      c.cellsWithoutOutline.end();
      const Color edge = outlined ? kOutline : kWhite;
      // Samples the middle of the top, left and right edges of the cell.
      EXPECT_EQ(pagePixel(left + c.cellWidth / 2, top), edge);
      EXPECT_EQ(pagePixel(left, top + c.cellHeight / 2), edge);
      EXPECT_EQ(pagePixel(left + c.cellWidth - 1, top + c.cellHeight / 2), edge);
      // Cells past the last picture have an outline, or not, but no picture to check.
      if (cell > c.pictures) continue;
      // Every picture lies in its own cell, centred, one pixel clear of the outline.
      const auto i = static_cast<size_t>(cell);
      EXPECT_GT(window.x[i], left);
      EXPECT_GT(window.y[i], top);
      EXPECT_LT(window.x[i] + window.w[i], left + c.cellWidth);
      EXPECT_LT(window.y[i] + window.h[i], top + c.cellHeight);
      expectPictureInItsBox(cell);
    }
    // Empties the store so the next case's grid counts only the files it writes itself.
    for (const auto& entry : std::filesystem::directory_iterator(store()))
      std::filesystem::remove(entry.path());
  }
}

TEST_F(PageRendererTest, YieldsOnceForEveryCellWithAPictureAndOnceForEveryRow) {
  int32_t yields = 0;
  BackgroundHook count([&] { ++yields; });
  renderPage(10);
  // Ten pictures fill 4 rows of 3, so 10 cell yields plus 4 row yields.
  EXPECT_EQ(yields, 10 + 4);
}

TEST_F(PageRendererTest, GridFollowsTheStoreFilesAndPicturesFollowZ) {
  Window1& window = Window1::instance();
  for (int32_t k = 1; k <= 4; ++k) storePageColour(k, 60, 40);
  window.z = 0;
  // Four store files but z of 0: the grid still follows the files while no picture is drawn.
  window.rechnen();
  window.zeigen();
  ASSERT_EQ(window.aw, 2);
  // No picture is drawn: each row keeps the outline of its first cell alone.
  EXPECT_EQ(pagePixel(95, 0), kOutline);
  EXPECT_EQ(pagePixel(285, 0), kWhite);
  EXPECT_EQ(pagePixel(95, 280), kOutline);
  // Inside the first cell, where no picture is drawn.
  EXPECT_EQ(pagePixel(95, 140), kWhite);
  EXPECT_TRUE(window.drucken().Visible());
}

// --- Fitting a picture into its cell ---

struct FitCase {
  const char* name;
  int32_t width, height;
  const char* caption;
  int32_t fittedWidth, fittedHeight;
  int32_t offsetX, offsetY;  // x(k), y(k) from the cell's corner
  // Differs from offsetY when a captioned picture is lifted to the top of its cell.
  int32_t drawnAtY;          // where the picture's top row lies in the cell
};

TEST_F(PageRendererTest, FitsEachPictureIntoItsCellAndLiftsCaptionedOnesThatFillIt) {
  const FitCase cases[] = {
      {"square with caption", 500, 500, "Sea", 188, 188, 1, 46, 46},
      {"tall with caption", 376, 532, "Hill", 188, 266, 1, 7, 0},
      {"tall without caption", 376, 532, "", 188, 266, 1, 7, 7},
      // The caption's room shows only where the height binds: 278 would give 78 x 278.
      {"narrow with caption", 150, 532, "Tree", 75, 266, 57, 7, 0},
  };
  Window1& window = Window1::instance();
  for (int32_t k = 1; k <= 4; ++k) {
    const FitCase& c = cases[k - 1];
    storePageColour(k, c.width, c.height);
    // Captions are indexed by picture number from 1, like the box arrays.
    window.t[static_cast<size_t>(k)] = c.caption;
  }
  window.z = 4;
  window.rechnen();
  window.zeigen();
  ASSERT_EQ(window.ww, 190);
  ASSERT_EQ(window.hh, 280);
  for (int32_t k = 1; k <= 4; ++k) {
    const FitCase& c = cases[k - 1];
    SCOPED_TRACE(c.name);
    const auto i = static_cast<size_t>(k);
    const int32_t left = (k - 1) % 2 * 190;
    const int32_t top = (k - 1) / 2 * 280;
    EXPECT_EQ(window.w[i], c.fittedWidth);
    EXPECT_EQ(window.h[i], c.fittedHeight);
    EXPECT_EQ(window.x[i], left + c.offsetX);
    EXPECT_EQ(window.y[i], top + c.offsetY);
    EXPECT_EQ(window.tx[i], left + 3);
    // Each caption starts 3 pixels into its cell and 3 above its bottom edge, 280 - 3 = 277.
    EXPECT_EQ(window.ty[i], top + 277);
    const int32_t inside = window.x[i] + 20;
    // The first and last drawn rows carry the picture's colour, the row after the last does not,
    // and nor does the row before the first unless it is the cell's top.
    EXPECT_TRUE(near(pagePixel(inside, top + c.drawnAtY), pictureColour(k)));
    EXPECT_TRUE(near(pagePixel(inside, top + c.drawnAtY + c.fittedHeight - 1), pictureColour(k)));
    EXPECT_FALSE(near(pagePixel(inside, top + c.drawnAtY + c.fittedHeight), pictureColour(k)));
    if (c.drawnAtY > 0) {
      EXPECT_FALSE(near(pagePixel(inside, top + c.drawnAtY - 1), pictureColour(k)));
    }
    expectPictureInItsBox(k, c.offsetY - c.drawnAtY);
  }
}

// Caption ink: every channel below half brightness, which no pictureColour reaches since its green
// is at least 128 wherever its red is below 128.
bool isDark(Color colour) { return colour.Red < 128 && colour.Green < 128 && colour.Blue < 128; }

TEST_F(PageRendererTest, CaptionStandsOnItsBaselineThreePixelsAboveTheCellsBottom) {
  Window1& window = Window1::instance();
  storePageColour(1, 500, 500);
  window.t[1] = "HELLO";
  window.z = 1;
  window.rechnen();
  window.zeigen();
  ASSERT_EQ(window.tx[1], 3);
  // One picture fills a 560-high cell, so the baseline lies at 560 - 3 = 557.
  ASSERT_EQ(window.ty[1], 557);
  int32_t darkAbove = 0;
  int32_t darkBelow = 0;
  int32_t darkLeft = 0;
  for (int32_t x = 0; x < 100; ++x) {
    // Scans rows 540 to 559 of the first 100 columns; row 558 falls in neither count.
    for (int32_t y = 540; y < 560; ++y) {
      if (!isDark(pagePixel(x, y))) continue;
      if (y <= 557) ++darkAbove;
      if (y >= 559) ++darkBelow;
      if (x < 3) ++darkLeft;
    }
  }
  EXPECT_GT(darkAbove, 10);
  EXPECT_EQ(darkBelow, 0);
  EXPECT_EQ(darkLeft, 0);
  // Upper case letters rest on the baseline: the row just above it is inked.
  bool inkOnBaseline = false;
  for (int32_t x = 3; x < 60; ++x) inkOnBaseline = inkOnBaseline || isDark(pagePixel(x, 556));
  EXPECT_TRUE(inkOnBaseline);
}

TEST_F(PageRendererTest, StoreFileThatDoesNotOpenLeavesItsCellEmptyAndTheOthersInPlace) {
  Window1& window = Window1::instance();
  for (int32_t k = 1; k <= 4; ++k) storePageColour(k, 60, 40);
  std::ofstream(storeFile(1), std::ios::trunc) << "not a picture";
  // Values no render would set, so seeing them afterwards proves the failing picture's box and
  // caption point were left alone.
  window.x[2] = -5;
  window.w[2] = -6;
  window.tx[2] = -7;
  window.z = 4;
  window.rechnen();
  window.zeigen();
  ASSERT_EQ(window.aw, 2);
  EXPECT_EQ(window.x[2], -5);
  EXPECT_EQ(window.w[2], -6);
  EXPECT_EQ(window.tx[2], -7);
  // The second cell keeps its outline and nothing else.
  EXPECT_EQ(pagePixel(190 + 95, 0), kOutline);
  // Every seventh row of the second cell's middle column, between its top and bottom outlines.
  for (int32_t y = 1; y < 279; y += 7) EXPECT_EQ(pagePixel(190 + 95, y), kWhite) << y;
  expectPictureInItsBox(1);
  expectPictureInItsBox(3);
  expectPictureInItsBox(4);
  // Picture 4 still lands in the second row's second cell, so the failed file shifts no later
  // picture.
  EXPECT_GE(window.x[4], 190);
  EXPECT_GE(window.y[4], 280);
}

TEST_F(PageRendererTest, AStoreFileInAnotherFormatShowsOnceAHelperDecodedItAndJoinsTheStoreInItsFormat) {
  Window1& window = Window1::instance();
  for (int32_t k = 1; k <= 4; ++k) storePageColour(k, 60, 40);
  // Picture 2 put into the store as a PNG, picture 3 as a PNG cut short.
  ASSERT_TRUE(pagetest::solidPicture(60, 40, pictureColour(2))
                  ->Image().save(QString::fromStdString(storeFile(1).string()), "PNG"));
  ASSERT_TRUE(pagetest::solidPicture(60, 40, pictureColour(3))
                  ->Image().save(QString::fromStdString(storeFile(2).string()), "PNG"));
  std::filesystem::resize_file(storeFile(2), std::filesystem::file_size(storeFile(2)) / 2);
  // Counts the decodes asked of helpers from here on.
  const int64_t askedBefore = fw::PictureHelpers::StoredDecodesAsked();
  window.z = 4;
  window.rechnen();
  window.zeigen();
  ASSERT_EQ(window.aw, 2);
  ASSERT_EQ(window.ah, 2);
  // The render waits for no helper: the PNG's cell stays empty until it is decoded.
  expectPictureInItsBox(1);
  expectPictureInItsBox(4);
  // Middle of the second cell, white while the PNG waits for its decode.
  EXPECT_EQ(pagePixel(190 + 95, 140), kWhite);

  const auto storedAsPPM = [&] {
    std::ifstream file(storeFile(1), std::ios::binary);
    std::string magic(2, '\0');
    file.read(magic.data(), 2);
    // A binary PPM starts with the two bytes "P6", so a match means the decoded picture was
    // written back to the store.
    return magic == "P6";
  };
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // Polls for up to 30 seconds, processing events so the helper's result can reach the window.
  while (!storedAsPPM() && std::chrono::steady_clock::now() < deadline) {
    QCoreApplication::processEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(storedAsPPM()) << "the PNG joins the store in its own format";
  // One more pass so the window acts on the rewritten file before the check.
  QCoreApplication::processEvents();
  expectPictureInItsBox(2);
  // The file cut short gives no picture and is not handed to a helper again, however
  // often the page is drawn.
  window.zeigen();
  window.zeigen();
  // Two decodes, one for each file in another format; drawing twice more asks for none.
  EXPECT_EQ(fw::PictureHelpers::StoredDecodesAsked() - askedBefore, 2);
  // Middle of the third cell, the one holding the cut-short PNG.
  EXPECT_EQ(pagePixel(95, 280 + 140), kWhite);
}

// A link to a user's picture is never written through: its picture comes from the helper's
// decode, kept in memory, while the user's file keeps its bytes.
TEST_F(PageRendererTest, AStoreFileLinkedToAUserPictureShowsOnceDecodedAndStaysALink) {
  Window1& window = Window1::instance();
  for (int32_t k = 1; k <= 4; ++k) storePageColour(k, 60, 40);
  // A PNG under a .jpg name, so the helper has to decode it.
  const std::filesystem::path userFile = folder / "holiday.jpg";
  ASSERT_TRUE(pagetest::solidPicture(60, 40, pictureColour(2))
                  ->Image().save(QString::fromStdString(userFile.string()), "PNG"));
  std::ifstream userStream(userFile, std::ios::binary);
  // The user's bytes, kept to show later that the file was never written.
  const std::string userBytes{std::istreambuf_iterator<char>(userStream), std::istreambuf_iterator<char>()};
  std::filesystem::remove(storeFile(1));
  // The store slot becomes a link to the user's file instead of a copy.
  std::filesystem::create_symlink(userFile, storeFile(1));
  window.z = 4;
  window.rechnen();
  window.zeigen();
  ASSERT_EQ(window.aw, 2);

  // The middle of the second cell, whatever the render placed there before.
  const auto shown = [&] { return near(pagePixel(190 + 95, 140), pictureColour(2)); };
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!shown() && std::chrono::steady_clock::now() < deadline) {
    QCoreApplication::processEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(shown()) << "the decoded picture is shown though it was not written back";
  // Drawn again, it is still there without another decode; also once the store has been
  // opened anew, as the start does a second after the window opened, which may come after
  // the decode.
  window.zeigen();
  EXPECT_TRUE(shown());
  // Runs the timer's action once by hand, as the start does.
  window.Timer1().Action(window.Timer1());
  EXPECT_TRUE(shown()) << "the store opened anew lost the decoded picture";
  expectPictureInItsBox(1);
  expectPictureInItsBox(3);
  EXPECT_TRUE(std::filesystem::is_symlink(storeFile(1)));
  std::ifstream userAfter(userFile, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(userAfter), std::istreambuf_iterator<char>()), userBytes);
}

// --- What the window shows ---

TEST_F(PageRendererTest, RenderedPageBecomesTheCanvasPictureAndShowsTheToolbar) {
  Window1& window = renderPage(1);
  // randx and randy move the page's coordinates onto the canvas.
  const int32_t centreX = window.randx + window.x[1] + window.w[1] / 2;
  const int32_t centreY = window.randy + window.y[1] + window.h[1] / 2;
  ASSERT_NE(window.blatt1, nullptr);
  EXPECT_EQ(window.blatt().Backdrop(), window.blatt1);
  EXPECT_EQ(window.blatt1->Surface().Pixel(5, 5), kWhite);
  EXPECT_TRUE(near(window.blatt1->Surface().Pixel(centreX, centreY), pictureColour(1)));
  // The page shows at once, and again from the backdrop once the canvas is repainted.
  for (bool repainted : {false, true}) {
    SCOPED_TRACE(repainted);
    if (repainted) window.blatt().Refresh(true);
    const QImage shown = window.blatt().Grab();
    EXPECT_EQ(colourOf(shown, 5, 5), kWhite);
    EXPECT_EQ(colourOf(shown, 20, 20), kOutline);
    EXPECT_TRUE(near(colourOf(shown, centreX, centreY), pictureColour(1)));
  }

  EXPECT_TRUE(window.drucken().Visible());
  EXPECT_TRUE(window.sichern().Visible());
  EXPECT_TRUE(window.loeschen().Visible());
  EXPECT_TRUE(window.hilfe().Visible());
  struct Icon {
    fw::Canvas& button;
    std::shared_ptr<fw::Picture> picture;
  };
  // Each icon is expected at (5, 10) inside its button; every third pixel of it is compared.
  for (const Icon& icon : {Icon{window.drucken(), ProjectPictures::d2()},
                           Icon{window.sichern(), ProjectPictures::saveicon()}}) {
    SCOPED_TRACE(icon.button.Name());
    ASSERT_NE(icon.picture, nullptr);
    const QImage shown = icon.button.Grab();
    for (int32_t y = 0; y < icon.picture->Height(); y += 3) {
      for (int32_t x = 0; x < icon.picture->Width(); x += 3) {
        ASSERT_EQ(colourOf(shown, 5 + x, 10 + y), icon.picture->Surface().Pixel(x, y)) << x << "," << y;
      }
    }
  }
}

TEST_F(PageRendererTest, EmptyStoreShowsTheTitlePageAndHidesPrintPDFAndNew) {
  Window1& window = renderPage(1);
  ASSERT_TRUE(window.drucken().Visible());
  // Removing picture 1's file leaves the store empty.
  std::filesystem::remove(storeFile(0));
  window.z = 0;
  window.rechnen();
  window.zeigen();

  // An empty store gives a grid of zero in all four measures.
  EXPECT_EQ(window.aw, 0);
  EXPECT_EQ(window.ah, 0);
  EXPECT_EQ(window.ww, 0);
  EXPECT_EQ(window.hh, 0);
  auto title = ProjectPictures::titelbild();
  auto fliege = ProjectPictures::Fliege();
  auto help = ProjectPictures::he1();
  ASSERT_NE(title, nullptr);
  ASSERT_NE(fliege, nullptr);
  ASSERT_NE(help, nullptr);
  EXPECT_EQ(window.blatt().Backdrop(), title);
  const QImage shown = window.blatt().Grab();
  EXPECT_EQ(colourOf(shown, 50, 50), title->Surface().Pixel(50, 50));
  EXPECT_EQ(colourOf(shown, 99, 400), title->Surface().Pixel(99, 400));
  // The Fliege picture is drawn over the title at (100, 350).
  for (int32_t y = 0; y < fliege->Height(); y += 4) {
    for (int32_t x = 0; x < fliege->Width(); x += 4) {
      ASSERT_EQ(colourOf(shown, 100 + x, 350 + y), fliege->Surface().Pixel(x, y)) << x << "," << y;
    }
  }
  EXPECT_FALSE(window.drucken().Visible());
  EXPECT_FALSE(window.sichern().Visible());
  EXPECT_FALSE(window.loeschen().Visible());
  // The help button shows he1 at (5, 10) in place of its usual icon.
  const QImage helpShown = window.hilfe().Grab();
  for (int32_t y = 0; y < help->Height(); y += 3) {
    for (int32_t x = 0; x < help->Width(); x += 3) {
      ASSERT_EQ(colourOf(helpShown, 5 + x, 10 + y), help->Surface().Pixel(x, y)) << x << "," << y;
    }
  }
}

TEST_F(PageRendererTest, NewButtonShowsThePageSqueezedUnderItsIcon) {
  Window1& window = renderPage(1, 500, 500);
  window.sichern().Visible(false);
  window.drucken().Visible(false);
  window.hilfe().Visible(false);
  // Whatever the button showed before goes first.
  auto leftover = window.loeschen().Graphics();
  leftover.ForeColor(Color::RGB(255, 0, 0));
  leftover.FillRect(44, 44, 4, 4);

  window.loschzeig();

  const QImage shown = window.loeschen().Grab();
  EXPECT_EQ(shown.pixelColor(45, 45).alpha(), 0);
  // The expected thumbnail: the whole page smoothly scaled to 26 x 34, placed at (12, 13) in the
  // button.
  const QImage thumbnail = window.blattB->Image().scaled(26, 34, Qt::IgnoreAspectRatio,
                                                         Qt::SmoothTransformation);
  auto lo = ProjectPictures::lo();
  ASSERT_NE(lo, nullptr);
  for (int32_t y = 0; y < 34; ++y) {
    for (int32_t x = 0; x < 26; ++x) {
      // Pixels under the lo icon, drawn at (5, 10) over the thumbnail, are skipped here and
      // checked below.
      const bool underIcon = 12 + x < 5 + lo->Width() && 13 + y < 10 + lo->Height();
      if (underIcon) continue;
      const Color expected = colourOf(thumbnail, x, y);
      ASSERT_TRUE(near(colourOf(shown, 12 + x, 13 + y), expected)) << x << "," << y;
    }
  }
  // The picture fills the middle of the thumbnail; outside it nothing is drawn.
  EXPECT_TRUE(near(colourOf(shown, 12 + 13, 13 + 17), pictureColour(1)));
  // Just left of the thumbnail at x 11, just right of it at 12 + 26 = 38, and just below it at 13
  // + 34 = 47.
  EXPECT_EQ(shown.pixelColor(11, 30).alpha(), 0);
  EXPECT_EQ(shown.pixelColor(38, 30).alpha(), 0);
  EXPECT_EQ(shown.pixelColor(25, 47).alpha(), 0);
  for (int32_t y = 0; y < lo->Height(); ++y) {
    for (int32_t x = 0; x < lo->Width(); ++x) {
      ASSERT_EQ(colourOf(shown, 5 + x, 10 + y), lo->Surface().Pixel(x, y)) << x << "," << y;
    }
  }
  // The buttons hidden at the start of the test are visible again after loschzeig.
  EXPECT_TRUE(window.sichern().Visible());
  EXPECT_TRUE(window.drucken().Visible());
  EXPECT_TRUE(window.hilfe().Visible());
}

}  // namespace
