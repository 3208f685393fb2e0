#include "page/PageOutput.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QImage>
#include <QtGlobal>
#include <QPageSize>
#include <QPrinter>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "BackgroundHook.h"
#include "MainWindowFixture.h"
#include "page/Window1.h"
#include "support/FreshProcess.h"
#include "support/PDFReaders.h"
#include "support/ResourceLimit.h"
#include "support/RunProgram.h"
#include "support/SmallFileSystem.h"

// Rectangles in failure messages as their numbers.
static void PrintTo(const QRect& rect, std::ostream* out) {
  *out << "(" << rect.x() << ", " << rect.y() << ", " << rect.width() << " x " << rect.height() << ")";
}

namespace {

namespace fs = std::filesystem;
using pagetest::BackgroundHook;
using pagetest::solidPicture;
using testsupport::ResourceLimit;
using testsupport::RunProgram;

// Where the page lies in the output picture, and its size there.
constexpr int kPageLeft = 80;
constexpr int kPageTop = 68;
constexpr int kPageWidth = 1520;
constexpr int kPageHeight = 2240;

const QRgb kOutlineGrey = qRgb(204, 204, 204);

bool isRed(QRgb pixel) { return qRed(pixel) > 200 && qGreen(pixel) < 60 && qBlue(pixel) < 60; }
bool isBlue(QRgb pixel) { return qBlue(pixel) > 200 && qRed(pixel) < 60 && qGreen(pixel) < 60; }
bool isDark(QRgb pixel) { return qRed(pixel) < 100 && qGreen(pixel) < 100 && qBlue(pixel) < 100; }
bool isWhite(QRgb pixel) { return pixel == qRgb(255, 255, 255); }

// The pixels of an area that match, and the rectangle around them.
struct Match {
  int count = 0;
  QRect extent;
};

Match find(const QImage& image, const std::function<bool(QRgb)>& matches, QRect area = {}) {
  if (area.isNull()) area = image.rect();
  area &= image.rect();
  const QImage pixels = image.convertToFormat(QImage::Format_RGB32);
  Match match;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
    for (int x = area.left(); x <= area.right(); ++x) {
      if (!matches(row[x] | 0xff000000u)) continue;
      ++match.count;
      match.extent |= QRect(x, y, 1, 1);
    }
  }
  return match;
}

bool withinPixels(const QRect& a, const QRect& b, int pixels) {
  return std::abs(a.left() - b.left()) <= pixels && std::abs(a.top() - b.top()) <= pixels &&
         std::abs(a.right() - b.right()) <= pixels && std::abs(a.bottom() - b.bottom()) <= pixels;
}

std::string fileBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The value of a `pdfinfo` line such as "Pages:          1".
std::string pdfinfoField(const fs::path& file, const std::string& field) {
  const auto info = RunProgram("pdfinfo", {file.string()});
  EXPECT_EQ(info.exitCode, 0) << info.err;
  std::istringstream lines(info.out);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(field + ":", 0) != 0) continue;
    const auto start = line.find_first_not_of(' ', field.size() + 1);
    return start == std::string::npos ? "" : line.substr(start);
  }
  return "";
}

// Width, height, colour and encoding of every image `pdfimages -list` finds.
std::vector<std::string> imageRows(const fs::path& file) {
  const auto listing = RunProgram("pdfimages", {"-list", file.string()});
  EXPECT_EQ(listing.exitCode, 0) << listing.err;
  std::vector<std::string> rows;
  std::istringstream lines(listing.out);
  std::string line;
  std::getline(lines, line);  // the column names
  std::getline(lines, line);  // the rule under them
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::vector<std::string> words{std::istream_iterator<std::string>(fields), {}};
    if (words.size() < 9) continue;
    rows.push_back(words[3] + " " + words[4] + " " + words[5] + " " + words[8]);
  }
  return rows;
}

QImage rasterise(const fs::path& file, int dpi) {
  const fs::path prefix = file.parent_path() / "raster";
  const auto result = RunProgram(
      "pdftoppm", {"-r", std::to_string(dpi), "-singlefile", file.string(), prefix.string()});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  return QImage(QString::fromStdString(prefix.string() + ".ppm")).convertToFormat(QImage::Format_RGB32);
}

// The mean of |a - b| over every channel of the pixels of `a` in `area` against those of
// `b` moved by the offset.
double meanDifference(const QImage& a, const QImage& b, QRect area, QPoint offset) {
  double sum = 0;
  int64_t samples = 0;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      const QRgb p = a.pixel(x, y);
      const QRgb q = b.pixel(x + offset.x(), y + offset.y());
      sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
             std::abs(qBlue(p) - qBlue(q));
      samples += 3;
    }
  }
  return samples == 0 ? 255.0 : sum / static_cast<double>(samples);
}

class PageOutputTest : public pagetest::MainWindowFixture {
protected:
  // Picture k as the screen page drew it: its place, its size and its caption's start.
  struct Place {
    int32_t x, y, w, h, tx, ty;
  };
  void place(Window1& window, int32_t k, Place at, const std::string& caption = "") {
    const auto i = static_cast<size_t>(k);
    window.x[i] = at.x;
    window.y[i] = at.y;
    window.w[i] = at.w;
    window.h[i] = at.h;
    window.tx[i] = at.tx;
    window.ty[i] = at.ty;
    window.t[i] = caption;
  }

  // A page the screen shows with that grid and that many pictures, as a render leaves it;
  // the pictures' places are the test's to set.
  Window1& pageWithGrid(int32_t columns, int32_t rows, int32_t pictures) {
    Window1& window = Window1::instance();
    window.aw = columns;
    window.ah = rows;
    window.z = pictures;
    window.PicturesShown(pictures);
    return window;
  }

  const QImage& output(const Window1& window) {
    EXPECT_NE(window.pdfbild, nullptr);
    static const QImage none;
    return window.pdfbild ? window.pdfbild->Image() : none;
  }

  // A rectangle of the page in output pixels.
  static QRect onPage(int x, int y, int width, int height) {
    return QRect(kPageLeft + x, kPageTop + y, width, height);
  }
};

// --- The output picture ---

struct GridCase {
  int32_t columns, rows, pictures;
};

TEST_F(PageOutputTest, EveryCellOfTheGridIsOutlinedInGreyOnThePageCentredInTheOutput) {
  const GridCase grids[] = {{1, 1, 0}, {2, 2, 0}, {3, 4, 10}, {13, 19, 245}, {0, 0, 0}};
  for (const GridCase& grid : grids) {
    SCOPED_TRACE(std::to_string(grid.columns) + " x " + std::to_string(grid.rows));
    Window1& window = pageWithGrid(grid.columns, grid.rows, grid.pictures);
    int yields = 0;
    {
      BackgroundHook count([&] { ++yields; });
      window.vorpdf();
    }
    const QImage& image = output(window);
    ASSERT_EQ(image.size(), QSize(1680, 2376));
    // No store file of those pictures exists, so the page holds outlines alone.
    EXPECT_EQ(yields, grid.columns * grid.rows + grid.rows + grid.pictures);
    const Match grey = find(image, [](QRgb p) { return p == kOutlineGrey; });
    if (grid.columns == 0) {
      EXPECT_EQ(grey.count, 0);
      EXPECT_EQ(find(image, isWhite).count, 1680 * 2376);
      continue;
    }
    // Four times the screen page's whole-pixel cells: 380 / 3 = 126, 560 / 19 = 29.
    const int cellWidth = 4 * (380 / grid.columns);
    const int cellHeight = 4 * (560 / grid.rows);
    const int outlinePixels = 2 * (cellWidth - 2) + 2 * (cellHeight - 2) - 4;
    EXPECT_EQ(grey.count, grid.columns * grid.rows * outlinePixels);
    EXPECT_EQ(grey.extent, onPage(0, 0, grid.columns * cellWidth - 2, grid.rows * cellHeight - 2));
    EXPECT_EQ(find(image, isWhite).count, 1680 * 2376 - grey.count);
    for (int r = 0; r < grid.rows; ++r) {
      for (int c = 0; c < grid.columns; ++c) {
        const QRect cell = onPage(c * cellWidth, r * cellHeight, cellWidth - 2, cellHeight - 2);
        ASSERT_EQ(image.pixel(cell.topLeft()), kOutlineGrey) << c << ", " << r;
        ASSERT_EQ(image.pixel(cell.bottomRight()), kOutlineGrey) << c << ", " << r;
      }
    }
  }
}

TEST_F(PageOutputTest, OneByOneGridWithoutPicturesIsOneOutlineOf1518By2238) {
  Window1& window = pageWithGrid(1, 1, 0);
  window.vorpdf();
  const QImage& image = output(window);
  const Match grey = find(image, [](QRgb p) { return p == kOutlineGrey; });
  EXPECT_EQ(grey.extent, QRect(80, 68, 1518, 2238));
  EXPECT_TRUE(find(image, isWhite, QRect(81, 69, 1516, 2236)).count == 1516 * 2236);
}

struct FitCase {
  const char* name;
  int32_t pictureWidth, pictureHeight;
  const char* caption;
  int32_t w, h;
  int32_t fittedWidth, fittedHeight;
};

TEST_F(PageOutputTest, PictureIsFittedIntoFourTimesItsScreenSizeLessTheCaptionsRoom) {
  const FitCase cases[] = {
      // 186 x 374: the width binds.
      {"no caption", 100, 200, "", 47, 94, 186, 372},
      // 186 x 362: the height binds.
      {"caption", 100, 200, "Hg", 47, 94, 181, 362},
      // A 500 x 500 picture with a caption in a cell of 190 x 280 on screen.
      {"square with caption", 500, 500, "Hg", 188, 188, 738, 738},
  };
  for (const FitCase& fit : cases) {
    SCOPED_TRACE(fit.name);
    storePicture(0, solidPicture(fit.pictureWidth, fit.pictureHeight, qRgb(255, 0, 0)));
    Window1& window = pageWithGrid(2, 2, 1);
    place(window, 1, {1, 46, fit.w, fit.h, 3, 277}, fit.caption);
    window.vorpdf();
    const QImage& image = output(window);

    const Match red = find(image, isRed);
    EXPECT_EQ(red.extent, onPage(4, 184, fit.fittedWidth, fit.fittedHeight));
    EXPECT_EQ(red.count, fit.fittedWidth * fit.fittedHeight);
    const Match text = find(image, isDark);
    if (std::string(fit.caption).empty()) {
      EXPECT_EQ(text.count, 0);
      continue;
    }
    // "Hg" at size 24 from (12, 1108), its baseline: four times the screen's (3, 277).
    ASSERT_GT(text.count, 0);
    EXPECT_GE(text.extent.left(), kPageLeft + 12);
    EXPECT_LE(text.extent.left(), kPageLeft + 12 + 6);
    EXPECT_LT(text.extent.top(), kPageTop + 1108 - 14);
    EXPECT_GT(text.extent.bottom(), kPageTop + 1108);
    EXPECT_GE(text.extent.height(), 18);
    EXPECT_LE(text.extent.height(), 32);
  }
}

TEST_F(PageOutputTest, CaptionIsDrawnBeforeItsPicture) {
  storePicture(0, solidPicture(500, 500, qRgb(255, 0, 0)));
  Window1& window = pageWithGrid(1, 1, 1);
  // The caption starts inside the picture's place and runs out of it to the right.
  place(window, 1, {10, 10, 20, 20, 10, 20}, "WWWWWWWWWW");
  window.vorpdf();
  const QImage& image = output(window);

  const QRect picture = onPage(40, 40, 66, 66);  // 78 x 66 fits 66 x 66
  EXPECT_EQ(find(image, isRed).count, 66 * 66);
  EXPECT_EQ(find(image, isRed).extent, picture);
  EXPECT_GT(find(image, isDark, QRect(picture.right() + 1, picture.top(), 200, 66)).count, 0);
}

TEST_F(PageOutputTest, CaptionedPictureWithoutRoomToFitShowsItsCaptionAlone) {
  struct RoomCase {
    int32_t h;
    int redPixels;
  };
  // 4 x 3 - 14 is not positive; 4 x 4 - 14 leaves 2 rows.
  const RoomCase cases[] = {{3, 0}, {4, 2 * 2}};
  for (const RoomCase& room : cases) {
    SCOPED_TRACE(room.h);
    storePicture(0, solidPicture(500, 500, qRgb(255, 0, 0)));
    Window1& window = pageWithGrid(1, 1, 1);
    place(window, 1, {100, 100, 20, room.h, 100, 200}, "Hg");
    window.vorpdf();
    const QImage& image = output(window);
    EXPECT_EQ(find(image, isRed).count, room.redPixels);
    EXPECT_GT(find(image, isDark, onPage(400, 760, 80, 50)).count, 0);
  }
}

TEST_F(PageOutputTest, StoreFileThatDoesNotOpenLeavesItsCellWithTheOutlineOnly) {
  struct BadFile {
    const char* name;
    bool writeGarbage;
  };
  const BadFile files[] = {{"missing", false}, {"not a picture", true}};
  for (const BadFile& bad : files) {
    SCOPED_TRACE(bad.name);
    emptyStore();
    storePicture(0, solidPicture(500, 500, qRgb(255, 0, 0)));
    storePicture(2, solidPicture(500, 500, qRgb(0, 0, 255)));
    if (bad.writeGarbage) std::ofstream(store() / "Bild1") << "no picture at all";
    // Three pictures in a 2 x 2 grid of cells 190 x 280 on screen, 760 x 1120 here.
    Window1& window = pageWithGrid(2, 2, 3);
    place(window, 1, {1, 46, 188, 188, 3, 277}, "");
    place(window, 2, {191, 46, 188, 188, 193, 277}, "Hg");
    place(window, 3, {1, 326, 188, 188, 3, 557}, "");
    window.vorpdf();
    const QImage& image = output(window);

    EXPECT_EQ(find(image, isRed).extent, onPage(4, 184, 750, 750));
    EXPECT_EQ(find(image, isBlue).extent, onPage(4, 1304, 750, 750));
    // Inside the second cell's outline nothing but white: no picture, no caption.
    const QRect inside = onPage(761, 1, 756, 1116);
    EXPECT_EQ(find(image, isWhite, inside).count, inside.width() * inside.height());
    EXPECT_EQ(image.pixel(onPage(760, 0, 1, 1).topLeft()), kOutlineGrey);
  }
}

TEST_F(PageOutputTest, FullPageHasEveryPictureInItsOwnCell) {
  constexpr int32_t kPictures = 245;
  const auto colourOf = [](int32_t k) { return qRgb(k, 255 - k, (k * 7) % 256); };
  for (int32_t k = 1; k <= kPictures; ++k) storePicture(k - 1, solidPicture(4, 4, colourOf(k)));
  Window1& window = pageWithGrid(13, 19, kPictures);
  // Cells of 29 x 29 on screen, each picture fitted to 27 x 27 one pixel in.
  for (int32_t k = 1; k <= kPictures; ++k) {
    const int32_t c = (k - 1) % 13, r = (k - 1) / 13;
    place(window, k, {c * 29 + 1, r * 29 + 1, 27, 27, c * 29 + 3, r * 29 + 26});
  }
  window.vorpdf();
  const QImage& image = output(window);

  for (int32_t k = 1; k <= kPictures; ++k) {
    const int32_t c = (k - 1) % 13, r = (k - 1) / 13;
    const QRect fitted = onPage(c * 116 + 4, r * 116 + 4, 106, 106);
    const QRgb colour = colourOf(k);
    const auto isTheColour = [colour](QRgb p) {
      return std::abs(qRed(p) - qRed(colour)) <= 2 && std::abs(qGreen(p) - qGreen(colour)) <= 2 &&
             std::abs(qBlue(p) - qBlue(colour)) <= 2;
    };
    ASSERT_EQ(find(image, isTheColour, fitted.adjusted(-4, -4, 4, 4)).extent, fitted) << k;
  }
}

TEST_F(PageOutputTest, EveryPictureOfARenderedElevenBySeventeenPageLiesInsideItsOutline) {
  // 177 pictures take 11 x 17 cells of 34 x 32 on screen (380 / 11 and 560 / 17 truncated),
  // where the page divided anew at four times the size would give 138 x 131.
  constexpr int32_t kPictures = 177;
  constexpr int32_t kColumns = 11;
  constexpr int kCellWidth = 4 * 34, kCellHeight = 4 * 32;
  const auto colourOf = [](int32_t k) { return qRgb(k, 255 - k, (k * 7) % 256); };
  for (int32_t k = 1; k <= kPictures; ++k) storePicture(k - 1, solidPicture(8, 5, colourOf(k)));
  Window1& window = Window1::instance();
  window.z = kPictures;
  window.rechnen();
  ASSERT_EQ(window.aw, kColumns);
  ASSERT_EQ(window.ah, 17);
  window.zeigen();
  window.vorpdf();
  const QImage& image = output(window);

  for (int32_t k = 1; k <= kPictures; ++k) {
    const int32_t c = (k - 1) % kColumns, r = (k - 1) / kColumns;
    const QRect outline = onPage(c * kCellWidth, r * kCellHeight, kCellWidth - 2, kCellHeight - 2);
    ASSERT_EQ(image.pixel(outline.topLeft()), kOutlineGrey) << k;
    ASSERT_EQ(image.pixel(outline.bottomRight()), kOutlineGrey) << k;
    const QRgb colour = colourOf(k);
    const auto isTheColour = [colour](QRgb p) {
      return std::abs(qRed(p) - qRed(colour)) <= 2 && std::abs(qGreen(p) - qGreen(colour)) <= 2 &&
             std::abs(qBlue(p) - qBlue(colour)) <= 2;
    };
    const Match picture = find(image, isTheColour, outline.adjusted(-60, -60, 60, 60));
    ASSERT_GT(picture.count, 0) << k;
    ASSERT_TRUE(outline.adjusted(1, 1, -1, -1).contains(picture.extent))
        << k << ": " << testing::PrintToString(picture.extent) << " outside "
        << testing::PrintToString(outline);
  }
}

TEST_F(PageOutputTest, TwoOutputsInARowGiveTheSamePictureFromUnchangedPlaces) {
  storePicture(0, solidPicture(300, 200, qRgb(255, 0, 0)));
  storePicture(1, solidPicture(200, 300, qRgb(0, 0, 255)));
  Window1& window = pageWithGrid(1, 2, 2);
  place(window, 1, {1, 20, 378, 252, 3, 277}, "Erstes");
  place(window, 2, {96, 281, 186, 278, 3, 557}, "");
  const auto places = std::vector{window.x, window.y, window.w, window.h, window.tx, window.ty};

  window.vorpdf();
  const auto first = window.pdfbild;
  const QImage firstImage = first->Image().copy();
  window.vorpdf();

  EXPECT_NE(window.pdfbild, first);
  EXPECT_EQ(output(window), firstImage);
  EXPECT_EQ(places, (std::vector{window.x, window.y, window.w, window.h, window.tx, window.ty}));
  EXPECT_GT(find(firstImage, isRed).count, 0);
  EXPECT_GT(find(firstImage, isBlue).count, 0);
}

// A page of twelve, "New", two pictures shown, and then a load that stored ten more without
// the page being rendered again: the output shows the two, where the screen shows them.
TEST_F(PageOutputTest, DuringALoadTheOutputShowsThePicturesTheScreenShowsAtTheirPlaces) {
  for (int32_t n = 0; n < 12; ++n) storePicture(n, solidPicture(300, 200, qRgb(255, 0, 0)));
  Window1& window = Window1::instance();
  window.z = 12;
  window.rechnen();
  window.zeigen();
  ASSERT_EQ(window.PicturesShown(), 12);
  window.loeschen_MouseUp(window.loeschen(), 10, 10);
  window.Timer1().Mode(fw::Timer::kModeOff);
  EXPECT_EQ(window.PicturesShown(), 0) << "New forgets the places";
  EXPECT_EQ(window.w[5], 0);

  for (int32_t n = 0; n < 2; ++n) storePicture(n, solidPicture(300, 200, qRgb(0, 0, 255)));
  window.z = 2;
  window.rechnen();
  window.zeigen();
  ASSERT_EQ(window.PicturesShown(), 2);
  for (int32_t n = 2; n < 12; ++n) storePicture(n, solidPicture(300, 200, qRgb(0, 255, 0)));
  window.z = 12;

  window.vorpdf();
  const QImage& image = output(window);
  EXPECT_EQ(find(image, [](QRgb p) { return qGreen(p) > 200 && qRed(p) < 60 && qBlue(p) < 60; })
                .count,
            0)
      << "a picture the screen does not show";
  EXPECT_EQ(find(image, isRed).count, 0) << "a picture of the page before New";
  // Each blue picture at four times its place on the screen's page.
  for (int32_t k = 1; k <= 2; ++k) {
    SCOPED_TRACE(k);
    const auto i = static_cast<size_t>(k);
    const QRect shown = onPage(4 * window.x[i], 4 * window.y[i], 4 * window.w[i], 4 * window.h[i]);
    const Match blue = find(image, isBlue, shown.adjusted(-8, -8, 8, 8));
    EXPECT_PRED3(withinPixels, blue.extent, shown, 3);
  }
  EXPECT_EQ(find(image, isBlue).count,
            find(image, isBlue, onPage(0, 0, kPageWidth, kPageHeight)).count);
}

// --- Printing ---

TEST_F(PageOutputTest, ConfirmedPrintStretchesTheOutputPictureOverOnePrinterPage) {
  storePicture(0, solidPicture(500, 500, qRgb(255, 0, 0)));
  Window1& window = pageWithGrid(1, 1, 1);
  place(window, 1, {1, 91, 378, 378, 3, 557}, "Hg");
  const fs::path printed = folder / "printed.pdf";
  desktop->printAnswer = [&](QPrinter& printer) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(printed.string()));
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setFullPage(true);
    return true;
  };

  window.ausdruck();

  EXPECT_EQ(desktop->printDialogs, 1);
  ASSERT_TRUE(fs::exists(printed));
  testsupport::ExpectQpdfAndMutoolAccept(printed);
  EXPECT_EQ(pdfinfoField(printed, "Pages"), "1");
  // A4 has the output picture's shape, so the whole page is the picture, scaled.
  const QImage page = rasterise(printed, 72);
  ASSERT_FALSE(page.isNull());
  const QImage expected = output(window).scaled(page.size(), Qt::IgnoreAspectRatio,
                                                Qt::SmoothTransformation);
  EXPECT_LT(meanDifference(page, expected, page.rect().adjusted(0, 0, -1, -1), {0, 0}), 4.0);
}

TEST_F(PageOutputTest, CancelledPrintStillRendersTheOutputPictureAndPrintsNothing) {
  Window1& window = pageWithGrid(1, 1, 0);
  const fs::path printed = folder / "printed.pdf";
  desktop->printAnswer = [&](QPrinter& printer) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(printed.string()));
    return false;
  };
  window.vorpdf();
  const auto earlier = window.pdfbild;

  window.ausdruck();

  EXPECT_EQ(desktop->printDialogs, 1);
  EXPECT_NE(window.pdfbild, earlier);
  EXPECT_EQ(output(window), earlier->Image());
  EXPECT_FALSE(fs::exists(printed));
}

// --- Saving as PDF ---

TEST_F(PageOutputTest, SavedFileHoldsTheOutputPictureAsJPEGOnOnePageOf1680By2376) {
  storePicture(0, solidPicture(500, 500, qRgb(255, 0, 0)));
  storePicture(1, solidPicture(500, 500, qRgb(0, 0, 255)));
  Window1& window = pageWithGrid(1, 2, 2);
  place(window, 1, {47, 2, 276, 276, 3, 277}, "Hg");
  place(window, 2, {51, 281, 278, 278, 3, 557}, "");
  const fs::path saved = folder / "out" / "Seite.pdf";
  fs::create_directories(saved.parent_path());
  desktop->saveAnswer = std::make_shared<fw::FolderItem>(saved);

  window.vorpdf();
  window.alsPdf(window.pdfbild);

  EXPECT_EQ(desktop->saveDialogs, std::vector<std::string>{"Seite.pdf|application/pdf"});
  EXPECT_TRUE(desktop->messages.empty());
  ASSERT_TRUE(fs::exists(saved));
  testsupport::ExpectReadersAccept(saved);
  EXPECT_EQ(pdfinfoField(saved, "Pages"), "1");
  EXPECT_EQ(pdfinfoField(saved, "Page size").rfind("1680 x 2376 pts", 0), 0u);
  EXPECT_EQ(imageRows(saved), std::vector<std::string>{"1680 2376 rgb jpeg"});

  // At 72 dpi a unit is a pixel: the picture lies 10 pixels in from the top left.
  const QImage page = rasterise(saved, 72);
  ASSERT_EQ(page.size(), QSize(1680, 2376));
  const QImage& picture = output(window);
  EXPECT_LT(meanDifference(picture, page, QRect(0, 0, 1670, 2366), {10, 10}), 2.0);
  // JPEG may bleed a colour one pixel past its edge.
  EXPECT_PRED3(withinPixels, find(page, isRed).extent, find(picture, isRed).extent.translated(10, 10), 1);
  EXPECT_PRED3(withinPixels, find(page, isBlue).extent, find(picture, isBlue).extent.translated(10, 10), 1);
  EXPECT_EQ(find(page, [](QRgb p) { return qGray(p) < 240; }, QRect(0, 0, 1680, 10)).count, 0);
  EXPECT_EQ(find(page, [](QRgb p) { return qGray(p) < 240; }, QRect(0, 0, 10, 2376)).count, 0);
}

TEST_F(PageOutputTest, CancelledSaveWritesNothingAndShowsNothing) {
  Window1& window = pageWithGrid(1, 1, 0);
  window.vorpdf();
  const auto before = std::distance(fs::recursive_directory_iterator(folder.Path()), {});

  window.alsPdf(window.pdfbild);

  EXPECT_EQ(desktop->saveDialogs.size(), 1u);
  EXPECT_TRUE(desktop->messages.empty());
  EXPECT_EQ(std::distance(fs::recursive_directory_iterator(folder.Path()), {}), before);
}

TEST_F(PageOutputTest, FileThatCannotBeCreatedShowsTheMessageWithItsPath) {
  const fs::path plainFile = folder / "plain";
  std::ofstream(plainFile) << "a file, not a folder";
  const fs::path targets[] = {plainFile / "Seite.pdf", "/proc/Seite.pdf"};
  for (const fs::path& target : targets) {
    SCOPED_TRACE(target.string());
    desktop->messages.clear();
    Window1& window = pageWithGrid(1, 1, 0);
    desktop->saveAnswer = std::make_shared<fw::FolderItem>(target);
    window.vorpdf();

    window.alsPdf(window.pdfbild);

    EXPECT_EQ(desktop->messages, std::vector<std::string>{"Fehler\n\nKann PDF nicht sichern in " +
                                                          target.string() +
                                                          ". Ist der Ordner geöffnet ?"});
    EXPECT_FALSE(fs::exists(target));
  }
  EXPECT_EQ(fileBytes(plainFile), "a file, not a folder");
}

// What the system gave as the cause, made for real on a small file system of the test's own.
struct SaveCause {
  const char* name;
  testsupport::SmallFileSystem::Size size;
  // A file of the user's stands at the target already, and stays as it was.
  bool earlierFile;
  const char* told;
};

void PrintTo(const SaveCause& c, std::ostream* out) { *out << c.name; }

class PDFSaveCauseTest : public PageOutputTest, public testing::WithParamInterface<SaveCause> {};

TEST_P(PDFSaveCauseTest, TheMessageAddsTheCauseTheSystemGaveAndNoFileIsLeft) {
  const auto small = testsupport::SmallFileSystem::ForThisTest(GetParam().size);
  if (!small) return;
  Window1& window = pageWithGrid(1, 1, 0);
  const fs::path target = *small / "Seite.pdf";
  if (GetParam().earlierFile) std::ofstream(target) << "the earlier file";
  desktop->saveAnswer = std::make_shared<fw::FolderItem>(target);
  window.vorpdf();

  window.alsPdf(window.pdfbild);

  EXPECT_EQ(desktop->messages, std::vector<std::string>{"Fehler\n\nKann PDF nicht sichern in " + target.string() +
                                                        ". Ist der Ordner geöffnet ? " + GetParam().told});
  EXPECT_EQ(std::distance(fs::directory_iterator(*small), {}), GetParam().earlierFile ? 1 : 0);
  if (GetParam().earlierFile) {
    EXPECT_EQ(fileBytes(target), "the earlier file");
  }
}

// The page's JPEG alone takes many times the one page of the full disk. A disk out of files
// refuses the new file that would replace the earlier one.
INSTANTIATE_TEST_SUITE_P(
    Causes, PDFSaveCauseTest,
    testing::Values(SaveCause{"AFullDisk", {4096}, false, "Es ist kein Platz mehr frei."},
                    SaveCause{"AReadOnlyFileSystem", {64 * 1024, true}, false,
                              "Das Dateisystem ist schreibgeschützt."},
                    SaveCause{"AnEarlierFileOnADiskOutOfFiles", {64 * 1024, false, 2}, true,
                              "Es ist kein Platz mehr frei."}),
    [](const testing::TestParamInfo<SaveCause>& info) { return std::string(info.param.name); });

TEST_F(PageOutputTest, WriteThatFailsHalfwayLeavesTheEarlierFileAsItWas) {
  const fs::path target = folder / "out" / "Seite.pdf";
  fs::create_directories(target.parent_path());
  std::ofstream(target) << "the earlier file";
  Window1& window = pageWithGrid(1, 1, 0);
  desktop->saveAnswer = std::make_shared<fw::FolderItem>(target);
  window.vorpdf();
  {
    // The new file is made, then its writing runs into the limit.
    ResourceLimit limit(RLIMIT_FSIZE, 4096);
    window.alsPdf(window.pdfbild);
  }
  EXPECT_EQ(desktop->messages.size(), 1u);
  EXPECT_EQ(fileBytes(target), "the earlier file");
  EXPECT_EQ(std::distance(fs::directory_iterator(target.parent_path()), {}), 1);
}

TEST_F(PageOutputTest, SavingNoPictureShowsTheMessageAndWritesNothing) {
  Window1& window = pageWithGrid(1, 1, 0);
  const fs::path target = folder / "Seite.pdf";
  desktop->saveAnswer = std::make_shared<fw::FolderItem>(target);
  window.alsPdf(nullptr);
  EXPECT_EQ(desktop->messages, std::vector<std::string>{"Fehler\n\nKann PDF nicht sichern in " +
                                                        target.string() +
                                                        ". Ist der Ordner geöffnet ?"});
  EXPECT_FALSE(fs::exists(target));
}

// The sanitizers reserve their shadow memory up front: an address space limit cannot make
// single allocations fail beside it.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kShadowMemory = true;
#else
constexpr bool kShadowMemory = false;
#endif

// The scenarios under an address space limit run in a process of their own: a process that
// ran other tests keeps their freed pictures in heaps that the limit does not reach
// (KeepPictureMemoryForReuse asks for that), and they would satisfy the allocations meant to
// fail.
using testsupport::InAFreshProcess;

// The text each printer page that was given up reports through Qt, as Qt reports a printer
// that cannot be started.
class PrintWarnings {
public:
  PrintWarnings() { sSeen.clear(); mPrevious = qInstallMessageHandler(&record); }
  ~PrintWarnings() { qInstallMessageHandler(mPrevious); }
  PrintWarnings(const PrintWarnings&) = delete;
  PrintWarnings& operator=(const PrintWarnings&) = delete;
  int Count() const {
    return static_cast<int>(std::count_if(sSeen.begin(), sSeen.end(), [](const std::string& text) {
      return text.find("is not printed") != std::string::npos;
    }));
  }

private:
  static void record(QtMsgType, const QMessageLogContext&, const QString& text) {
    sSeen.push_back(text.toStdString());
  }
  static inline std::vector<std::string> sSeen;
  QtMessageHandler mPrevious = nullptr;
};

TEST_F(PageOutputTest, OutputPicturesThatCannotBeMadePrintNothingAndSaveNothing) {
  if (kShadowMemory) GTEST_SKIP() << "a sanitizer's shadow memory takes the address space";
  InAFreshProcess([this] {
    // The page picture (1520 x 2240, 13.6 MB) fails with 4 MB left; with 22 MB it is made
    // and the output picture (1680 x 2376, 16 MB) fails.
    const rlim_t rooms[] = {4 << 20, 22 << 20};
    for (const rlim_t room : rooms) {
      SCOPED_TRACE(room);
      Window1& window = pageWithGrid(1, 1, 0);
      window.vorpdf();
      ASSERT_NE(window.pdfbild, nullptr);
      // Let go first, so that its memory is not there to be taken again.
      window.pdfbild = nullptr;
      const fs::path printed = folder / "printed.pdf";
      desktop->printAnswer = [&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(printed.string()));
        return true;
      };
      const fs::path saved = folder / "Seite.pdf";
      desktop->saveAnswer = std::make_shared<fw::FolderItem>(saved);
      desktop->messages.clear();
      {
        ResourceLimit limit(RLIMIT_AS, room);
        window.ausdruck();
        EXPECT_EQ(window.pdfbild, nullptr);
        window.sichern_MouseUp(window.sichern(), 10, 10);
        EXPECT_EQ(window.pdfbild, nullptr);
      }
      EXPECT_EQ(desktop->printDialogs, 1);
      EXPECT_FALSE(fs::exists(printed));
      EXPECT_EQ(desktop->messages.size(), 1u);
      EXPECT_FALSE(fs::exists(saved));
      window.Close();
      desktop->printDialogs = 0;
    }
  });
}

TEST_F(PageOutputTest, PrintingThatRunsOutOfMemoryPrintsNothingSaysSoAndTheProgramGoesOn) {
  if (kShadowMemory) GTEST_SKIP() << "a sanitizer's shadow memory takes the address space";
  InAFreshProcess([this] {
    // A page without pictures: the printer still takes the whole output picture.
    Window1& window = pageWithGrid(1, 1, 0);
    const fs::path printed = folder / "printed.pdf";
    desktop->printAnswer = [&](QPrinter& printer) {
      printer.setOutputFormat(QPrinter::PdfFormat);
      printer.setOutputFileName(QString::fromStdString(printed.string()));
      printer.setPageSize(QPageSize(QPageSize::A4));
      return true;
    };
    PrintWarnings warnings;
    {
      // From the output's first step on, room for the output picture (16 MB) and not for
      // what the printer makes of it.
      std::optional<ResourceLimit> limit;
      BackgroundHook once([&limit] {
        if (!limit) limit.emplace(RLIMIT_AS, 20 << 20);
      });
      window.ausdruck();
      EXPECT_TRUE(limit.has_value());
    }
    EXPECT_NE(window.pdfbild, nullptr) << "the output picture had room";
    EXPECT_FALSE(fs::exists(printed)) << "a page given up was printed";
    EXPECT_EQ(warnings.Count(), 1);

    // With the memory back, the next print is whole.
    window.ausdruck();
    ASSERT_TRUE(fs::exists(printed));
    testsupport::ExpectQpdfAndMutoolAccept(printed);
    EXPECT_EQ(pdfinfoField(printed, "Pages"), "1");
    EXPECT_EQ(desktop->printDialogs, 2);
    EXPECT_EQ(warnings.Count(), 1);
  });
}

// Ends the process with a failure should the scenario not be done within the limit: a wait
// that never ends fails the test instead of holding up the run.
class Watchdog {
public:
  explicit Watchdog(std::chrono::seconds limit)
      : mThread([this, limit] {
          std::unique_lock lock(mMutex);
          if (mChanged.wait_for(lock, limit, [this] { return mDone; })) return;
          std::fprintf(stderr, "still waiting after %lld s\n", static_cast<long long>(limit.count()));
          std::_Exit(3);
        }) {}
  ~Watchdog() {
    {
      std::lock_guard lock(mMutex);
      mDone = true;
    }
    mChanged.notify_all();
    mThread.join();
  }
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

private:
  std::mutex mMutex;
  std::condition_variable mChanged;
  bool mDone = false;
  std::thread mThread;
};

TEST_F(PageOutputTest, PrintingWhileThePictureThreadsRunOutOfMemoryEndsAndTheNextOutputIsWhole) {
  if (kShadowMemory) GTEST_SKIP() << "a sanitizer's shadow memory takes the address space";
  InAFreshProcess([this] {
    // Pictures that grow to their places at four times the scale: large enough that a
    // scaling handed to other threads would go in several pieces, and no thread can start
    // once the address space is spent.
    const QRgb colours[] = {qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(255, 0, 0), qRgb(0, 0, 255)};
    for (int32_t n = 0; n < 4; ++n) storePicture(n, solidPicture(500, 400, colours[n]));
    desktop->printAnswer = [&](QPrinter& printer) {
      printer.setOutputFormat(QPrinter::PdfFormat);
      printer.setOutputFileName(QString::fromStdString((folder / "printed.pdf").string()));
      return true;
    };
    // From the output's first step on: room for the fits but not the output picture, room
    // for both, too little for a fit. The first comes first: Qt keeps the threads an output
    // started for a while, and a later output finds them there.
    const rlim_t rooms[] = {20 << 20, 40 << 20, 4 << 20};
    for (const rlim_t room : rooms) {
      SCOPED_TRACE(room);
      Window1& window = pageWithGrid(2, 2, 4);
      place(window, 1, {1, 63, 178, 142, 3, 277});
      place(window, 2, {191, 63, 178, 142, 3, 277});
      place(window, 3, {1, 300, 178, 142, 3, 557});
      place(window, 4, {191, 300, 178, 142, 3, 557});
      {
        Watchdog watchdog(std::chrono::seconds(60));
        std::optional<ResourceLimit> limit;
        BackgroundHook once([&limit, room] {
          if (!limit) limit.emplace(RLIMIT_AS, room);
        });
        window.ausdruck();
        EXPECT_TRUE(limit.has_value());
      }
      // With the memory back, every picture is in the output at its place.
      window.vorpdf();
      const QImage& image = output(window);
      ASSERT_FALSE(image.isNull());
      const QPoint corners[] = {{1, 63}, {191, 63}, {1, 300}, {191, 300}};
      for (int32_t n = 0; n < 4; ++n) {
        const QPoint inside = onPage(4 * corners[n].x() + 100, 4 * corners[n].y() + 100, 1, 1).topLeft();
        EXPECT_EQ(image.pixel(inside), colours[n]) << "picture " << n + 1;
      }
      window.pdfbild = nullptr;
    }
  });
}

TEST_F(PageOutputTest, PrintingAndSavingLeaveTheStoreAsItWas) {
  storePicture(0, solidPicture(500, 400, qRgb(255, 0, 0)));
  storePicture(1, solidPicture(120, 500, qRgb(0, 0, 255)));
  std::map<std::string, std::string> before;
  for (const auto& entry : fs::directory_iterator(store()))
    before[entry.path().filename().string()] = fileBytes(entry.path());
  Window1& window = pageWithGrid(1, 2, 2);
  place(window, 1, {1, 63, 378, 302, 3, 277}, "Hg");
  place(window, 2, {153, 281, 74, 278, 3, 557}, "");
  desktop->printAnswer = [&](QPrinter& printer) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString((folder / "printed.pdf").string()));
    return true;
  };
  desktop->saveAnswer = std::make_shared<fw::FolderItem>(folder / "Seite.pdf");

  window.ausdruck();
  window.vorpdf();
  window.alsPdf(window.pdfbild);

  ASSERT_TRUE(fs::exists(folder / "Seite.pdf"));
  std::map<std::string, std::string> after;
  for (const auto& entry : fs::directory_iterator(store()))
    after[entry.path().filename().string()] = fileBytes(entry.path());
  EXPECT_EQ(after, before);
}

}  // namespace
