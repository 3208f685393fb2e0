/*
 * Tests fw::Graphics on small pictures. Shapes, fills and lines are checked pixel by pixel as rows
 * of '#', '.' and '?', once painting into a picture directly and once through a borrowed QPainter.
 * Picture drawing is checked for exact copies, smooth stretching and averaged shrinking. Other
 * tests check that empty input draws nothing, that the change callback runs after each drawing
 * call, and that a borrowed painter keeps its own state. Text tests create a QGuiApplication once
 * per suite, because they need Qt's fonts.
 */
#include "framework/media/Graphics.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "framework/media/Color.h"
#include "framework/media/Picture.h"

namespace {

using fw::Color;
using fw::Graphics;
using fw::NewPicture;
using fw::Picture;

const Color kWhite = Color::RGB(255, 255, 255);
const Color kBlack = Color::RGB(0, 0, 0);
const Color kRed = Color::RGB(255, 0, 0);
const Color kBlue = Color::RGB(0, 0, 255);
const Color kGreen = Color::RGB(0, 255, 0);

// The pixels of a picture as rows of '#' (black), '.' (white) and '?' (anything else).
std::vector<std::string> drawing(Picture& picture) {
  std::vector<std::string> rows;
  // Read through the picture's Surface, so the check sees what the Graphics left in the picture's
  // pixels.
  auto surface = picture.Surface();
  for (int32_t y = 0; y < picture.Height(); ++y) {
    std::string row;
    for (int32_t x = 0; x < picture.Width(); ++x) {
      const Color pixel = surface.Pixel(x, y);
      row += pixel == kBlack ? '#' : pixel == kWhite ? '.' : '?';
    }
    rows.push_back(row);
  }
  return rows;
}

struct ShapeCase {
  const char* name;
  std::function<void(Graphics&)> draw;
  // One string per row, top to bottom, each six characters wide.
  std::vector<std::string> expected;  // on a 6 x 5 white picture, drawn in black
};

void PrintTo(const ShapeCase& c, std::ostream* out) { *out << c.name; }

// The same drawing lands on the same pixels whether the Graphics paints into a picture
// itself or through the painter of a Paint event.
enum class Target { Picture, BorrowedPainter };

class GraphicsShapes : public testing::TestWithParam<std::tuple<ShapeCase, Target>> {};

TEST_P(GraphicsShapes, CoverExactlyTheirPixels) {
  const auto& [shape, target] = GetParam();
  auto picture = NewPicture(6, 5);
  // The first branch lets the picture make its own Graphics; the second wraps a QPainter on the
  // picture's image, giving the size explicitly.
  if (target == Target::Picture) {
    Graphics graphics = picture->Graphics();
    graphics.ForeColor(kBlack);
    shape.draw(graphics);
  } else {
    QPainter painter(&picture->Image());
    Graphics graphics(painter, 6, 5);
    graphics.ForeColor(kBlack);
    shape.draw(graphics);
  }
  EXPECT_EQ(drawing(*picture), shape.expected);
}

void pen(Graphics& graphics, int32_t width, int32_t height) {
  graphics.PenWidth(width);
  graphics.PenHeight(height);
}

// Coordinates at the int32_t limits, where sums such as x + width overflow unless the Graphics
// guards against it.
const int32_t kFar = std::numeric_limits<int32_t>::max();
const int32_t kFarBack = std::numeric_limits<int32_t>::min();

INSTANTIATE_TEST_SUITE_P(
    Table, GraphicsShapes,
    testing::Combine(
        testing::Values(
            ShapeCase{"RectOutlineInsideItsBounds", [](Graphics& g) { g.DrawRect(1, 1, 4, 3); },
                      {"......", ".####.", ".#..#.", ".####.", "......"}},
            ShapeCase{"RectWithPenTwoByTwo",
                      [](Graphics& g) {
                        // With a 2 x 2 pen each side is two pixels thick inside the 6 x 5 bounds,
                        // leaving only the 2 x 1 middle white.
                        pen(g, 2, 2);
                        g.DrawRect(0, 0, 6, 5);
                      },
                      {"######", "######", "##..##", "######", "######"}},
            ShapeCase{"RectWithWidePenOnly",
                      [](Graphics& g) {
                        // The pen width thickens only the left and right sides, the height only
                        // the top and bottom: a 5 x 4 outline with two-pixel side columns and
                        // one-pixel top and bottom rows.
                        pen(g, 2, 1);
                        g.DrawRect(0, 0, 5, 4);
                      },
                      {"#####.", "##.##.", "##.##.", "#####.", "......"}},
            ShapeCase{"RectPenWiderThanHalfFillsIt",
                      [](Graphics& g) {
                        // A pen of 3 inside a 4 x 3 rectangle leaves no hole, so the whole
                        // rectangle is filled.
                        pen(g, 3, 3);
                        g.DrawRect(1, 1, 4, 3);
                      },
                      {"......", ".####.", ".####.", ".####.", "......"}},
            ShapeCase{"RectOnePixel", [](Graphics& g) { g.DrawRect(2, 2, 1, 1); },
                      {"......", "......", "..#...", "......", "......"}},
            ShapeCase{"RectWithoutWidthDrawsNothing",
                      [](Graphics& g) {
                        // A zero or negative width or height draws nothing at all, not even a
                        // single line.
                        g.DrawRect(1, 1, 0, 3);
                        g.DrawRect(1, 1, 3, -1);
                      },
                      {"......", "......", "......", "......", "......"}},
            ShapeCase{"RectReachingPastTheCorner", [](Graphics& g) { g.DrawRect(4, 3, 4, 4); },
                      {"......", "......", "......", "....##", "....#."}},
            ShapeCase{"RectFarAwayDrawsNothing",
                      [](Graphics& g) {
                        // The first rectangle starts far past the picture; the second starts far
                        // to its left and ends at kFarBack + 3, still left of it, so both must be
                        // clipped away without overflowing.
                        g.DrawRect(kFar - 1, kFar - 1, kFar, kFar);
                        g.DrawRect(kFarBack, 0, 3, 3);
                      },
                      {"......", "......", "......", "......", "......"}},
            ShapeCase{"RectFromFarBackToFarAhead", [](Graphics& g) { g.DrawRect(kFarBack, 1, kFar, 3); },
                      {"......", "......", "......", "......", "......"}},
            ShapeCase{"Fill", [](Graphics& g) { g.FillRect(1, 1, 3, 2); },
                      {"......", ".###..", ".###..", "......", "......"}},
            ShapeCase{"FillBeforeTheOrigin", [](Graphics& g) { g.FillRect(-2, -2, 4, 3); },
                      {"##....", "......", "......", "......", "......"}},
            ShapeCase{"FillHugeCoversAll", [](Graphics& g) { g.FillRect(-10, -10, kFar, kFar); },
                      {"######", "######", "######", "######", "######"}},
            ShapeCase{"FillEmptyDrawsNothing", [](Graphics& g) { g.FillRect(1, 1, 0, 2); },
                      {"......", "......", "......", "......", "......"}},
            ShapeCase{"LineHorizontalIncludesBothEnds", [](Graphics& g) { g.DrawLine(1, 1, 4, 1); },
                      {"......", ".####.", "......", "......", "......"}},
            ShapeCase{"LineBackwards", [](Graphics& g) { g.DrawLine(4, 3, 2, 3); },
                      {"......", "......", "......", "..###.", "......"}},
            ShapeCase{"LineVertical", [](Graphics& g) { g.DrawLine(2, 0, 2, 4); },
                      {"..#...", "..#...", "..#...", "..#...", "..#..."}},
            ShapeCase{"LineOnePoint", [](Graphics& g) { g.DrawLine(5, 4, 5, 4); },
                      {"......", "......", "......", "......", ".....#"}},
            ShapeCase{"LineDiagonal", [](Graphics& g) { g.DrawLine(0, 0, 4, 4); },
                      {"#.....", ".#....", "..#...", "...#..", "....#."}},
            ShapeCase{"LineShallow", [](Graphics& g) { g.DrawLine(0, 0, 5, 2); },
                      {"##....", "..##..", "....##", "......", "......"}},
            ShapeCase{"LineSteepUpwards", [](Graphics& g) { g.DrawLine(1, 4, 2, 0); },
                      {"..#...", "..#...", "..#...", ".#....", ".#...."}},
            ShapeCase{"LineWithPenTwoByTwo",
                      [](Graphics& g) {
                        // The pen hangs right of and below each point, so a line from x 1 to 3 on
                        // row 1 covers columns 1 to 4 on rows 1 and 2.
                        pen(g, 2, 2);
                        g.DrawLine(1, 1, 3, 1);
                      },
                      {"......", ".####.", ".####.", "......", "......"}},
            ShapeCase{"LineFromFarAway", [](Graphics& g) { g.DrawLine(kFarBack, 2, kFar, 2); },
                      {"......", "......", "######", "......", "......"}}),
        testing::Values(Target::Picture, Target::BorrowedPainter)),
    [](const testing::TestParamInfo<std::tuple<ShapeCase, Target>>& info) {
      // Names each case after its shape and its target, e.g. "FillOnPicture" or
      // "FillThroughPainter".
      return std::string(std::get<0>(info.param).name) +
             (std::get<1>(info.param) == Target::Picture ? "OnPicture" : "ThroughPainter");
    });

// Lays the colours out row by row at the given width; e.g. six colours at width 3 make a 3 x 2
// picture. A count that is not a multiple of the width drops the last partial row's height.
std::shared_ptr<Picture> pictureOf(int32_t width, const std::vector<Color>& pixels) {
  const auto height = static_cast<int32_t>(pixels.size()) / width;
  auto picture = NewPicture(width, height);
  auto surface = picture->Surface();
  for (int32_t i = 0; i < static_cast<int32_t>(pixels.size()); ++i)
    surface.Pixel(i % width, i / width, pixels[static_cast<size_t>(i)]);
  return picture;
}

TEST(Graphics, DrawPictureAtItsOwnSizeCopiesEveryPixel) {
  const std::vector<Color> colours = {Color::RGB(1, 2, 3), Color::RGB(250, 128, 7), kRed,
                                      Color::RGB(9, 99, 199), kBlue, Color::RGB(128, 129, 130)};
  auto source = pictureOf(3, colours);
  auto target = NewPicture(6, 5);
  target->Graphics().DrawPicture(source.get(), 2, 1);
  // At (-1, -1) the target's (0, 0) and (1, 0) show source pixels (1, 1) and (2, 1), i.e. colours
  // 4 and 5, which the index 3 + x + 1 gives.
  target->Graphics().DrawPicture(source.get(), -1, -1);  // only its bottom right corner shows
  auto surface = target->Surface();
  for (int32_t y = 0; y < 5; ++y) {
    for (int32_t x = 0; x < 6; ++x) {
      Color expected = kWhite;
      if (x >= 2 && x < 5 && y >= 1 && y < 3) expected = colours[static_cast<size_t>((y - 1) * 3 + x - 2)];
      // The two drawn areas do not overlap, so each target pixel has exactly one expected source.
      if (x < 2 && y < 1) expected = colours[static_cast<size_t>(3 + x + 1)];
      EXPECT_EQ(surface.Pixel(x, y), expected) << x << "," << y;
    }
  }
}

struct StretchCase {
  const char* name;
  std::vector<Color> source;  // one row
  int32_t sourceX, sourceWidth;
  // E.g. for the whole red-blue picture each source pixel spans 20 columns; the blend may reach 10
  // columns into each, so columns below 10 stay pure red and from 30 on pure blue.
  int32_t leftEnd, rightStart;  // columns of the 40 wide target that must be exactly red / blue
  // For "ReachingPastThePicture" the source runs from -2 to 2, so its half outside the picture
  // maps to target columns 0 to 19, which stay white.
  int32_t untouchedBefore;      // columns before this stay white
};

void PrintTo(const StretchCase& c, std::ostream* out) { *out << c.name; }

class GraphicsStretch : public testing::TestWithParam<StretchCase> {};

// Red beside blue stretched over 40 x 10: smooth in the middle, the pure colours at the
// ends, and nothing of the pixels around the source part.
TEST_P(GraphicsStretch, ShowsTheSourcePartSmoothly) {
  const StretchCase& stretch = GetParam();
  auto source = pictureOf(static_cast<int32_t>(stretch.source.size()), stretch.source);
  auto target = NewPicture(40, 10);
  target->Graphics().DrawPicture(source.get(), 0, 0, 40, 10, stretch.sourceX, 0, stretch.sourceWidth, 1);
  auto surface = target->Surface();
  bool mixed = false;
  for (int32_t y = 0; y < 10; ++y) {
    for (int32_t x = 0; x < 40; ++x) {
      const Color pixel = surface.Pixel(x, y);
      if (x < stretch.untouchedBefore) {
        EXPECT_EQ(pixel, kWhite) << x << "," << y;
      } else if (x < stretch.leftEnd) {
        EXPECT_EQ(pixel, kRed) << x << "," << y;
      } else if (x >= stretch.rightStart) {
        EXPECT_EQ(pixel, kBlue) << x << "," << y;
      }
      // Green appears only in the white columns: no green from the surrounding source pixels may
      // bleed into the stretch, which is what "PartBetweenGreens" checks.
      EXPECT_EQ(pixel.Green, stretch.untouchedBefore > x ? 255 : 0) << x << "," << y;
      // A pixel mixing red and blue without green shows the stretch is smoothed rather than
      // stepped.
      mixed = mixed || (pixel.Red > 0 && pixel.Blue > 0 && pixel.Green == 0);
    }
  }
  EXPECT_TRUE(mixed) << "a smooth stretch blends the two colours in the middle";
}

INSTANTIATE_TEST_SUITE_P(
    Sources, GraphicsStretch,
    testing::Values(StretchCase{"WholePicture", {kRed, kBlue}, 0, 2, 10, 30, 0},
                    StretchCase{"PartBetweenGreens", {kGreen, kRed, kBlue, kGreen}, 1, 2, 10, 30, 0},
                    // Source from -2 to 2: its left half lies outside the picture.
                    StretchCase{"ReachingPastThePicture", {kRed, kBlue}, -2, 4, 25, 35, 20}),
    [](const testing::TestParamInfo<StretchCase>& info) { return std::string(info.param.name); });

TEST(Graphics, DrawPictureShrinksByAveraging) {
  // One black column in four, shrunk to a quarter, gives three quarters white: a filter that
  // samples only the pixels next to each target pixel's centre would miss the black ones.
  auto stripes = NewPicture(8, 8);
  {
    Graphics graphics = stripes->Graphics();
    graphics.ForeColor(kBlack);
    // Fills columns 0 and 4, one black column in each four-column block that becomes one target
    // pixel.
    for (int32_t x = 0; x < 8; x += 4) graphics.FillRect(x, 0, 1, 8);
  }
  auto target = NewPicture(2, 2);
  target->Graphics().DrawPicture(stripes.get(), 0, 0, 2, 2, 0, 0, 8, 8);
  auto surface = target->Surface();
  for (int32_t y = 0; y < 2; ++y)
    for (int32_t x = 0; x < 2; ++x) EXPECT_NEAR(surface.Pixel(x, y).Red, 191, 3) << x << "," << y;
}

TEST(Graphics, NothingIsDrawnOfNoPictureOrAnEmptyRectangle) {
  auto source = pictureOf(1, {kRed});
  auto target = NewPicture(4, 4);
  int changes = 0;
  // This Graphics counts each call of its change callback, so the test can check that nothing
  // reported a change.
  Graphics graphics(target->Image(), [&] { ++changes; });
  graphics.DrawPicture(nullptr, 0, 0);
  graphics.DrawPicture(nullptr, 0, 0, 4, 4, 0, 0, 1, 1);
  graphics.DrawPicture(source.get(), 0, 0, 0, 4, 0, 0, 1, 1);
  graphics.DrawPicture(source.get(), 0, 0, 4, 4, 0, 0, 0, 1);
  // The 1-wide source has only column 0, so a source part starting at column 1 lies wholly outside
  // it.
  graphics.DrawPicture(source.get(), 0, 0, 4, 4, 1, 0, 1, 1);  // source beside the picture
  // A 0 x 0 picture is drawn at its own size, which is empty.
  Picture empty(0, 0);
  graphics.DrawPicture(&empty, 0, 0);
  EXPECT_EQ(drawing(*target), std::vector<std::string>(4, "...."));
  EXPECT_EQ(changes, 0);
}

TEST(Graphics, ChangedRunsAfterEveryDrawingCall) {
  auto target = NewPicture(4, 4);
  std::vector<std::string> seen;
  Graphics graphics(target->Image(), [&] { seen.push_back(drawing(*target)[0]); });
  graphics.ForeColor(kBlack);
  graphics.FillRect(0, 0, 1, 1);
  graphics.DrawLine(1, 0, 2, 0);
  graphics.DrawRect(3, 0, 1, 1);
  // Each entry is row 0 as it stood when the callback ran, showing that it runs after every
  // drawing call with the new pixels already in place.
  EXPECT_EQ(seen, (std::vector<std::string>{"#...", "###.", "####"}));
}

TEST(Graphics, ABorrowedPainterKeepsItsOwnState) {
  auto target = NewPicture(4, 4);
  QPainter painter(&target->Image());
  const QPen pen(QColor(1, 2, 3), 5);
  painter.setPen(pen);
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setCompositionMode(QPainter::CompositionMode_Multiply);
  // The painter's pen, antialiasing and composition mode are set beforehand so the test can see
  // whether drawing through the Graphics leaves them changed.
  Graphics graphics(painter, 4, 4);
  graphics.ForeColor(kBlack);
  graphics.DrawLine(0, 0, 3, 3);
  graphics.DrawPicture(pictureOf(1, {kRed}).get(), 0, 0, 2, 2, 0, 0, 1, 1);
  EXPECT_EQ(painter.pen(), pen);
  EXPECT_TRUE(painter.testRenderHint(QPainter::Antialiasing));
  EXPECT_EQ(painter.compositionMode(), QPainter::CompositionMode_Multiply);
}

// Text needs Qt's font database, which exists only with a GUI application.
class GraphicsText : public testing::Test {
protected:
  // Reuses an existing Qt application when there is one; otherwise it asks for the offscreen
  // platform unless one is already chosen, so the suite runs without a display.
  static void SetUpTestSuite() {
    if (QCoreApplication::instance() != nullptr) return;
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Static because the application keeps referring to argc and argv, which must outlive it.
    static int argc = 1;
    static char name[] = "framework_media_tests";
    static char* argv[] = {name, nullptr};
    sApplication = new QGuiApplication(argc, argv);
  }

  // The application takes Qt's font caches with it; left behind, they would show as leaks.
  static void TearDownTestSuite() {
    delete sApplication;
    sApplication = nullptr;
  }

  static inline QGuiApplication* sApplication = nullptr;
};

// 0 for white and 255 for black, from the mean of the three channels.
int32_t darkness(Color pixel) { return 255 - (pixel.Red + pixel.Green + pixel.Blue) / 3; }

TEST_F(GraphicsText, DrawStringSitsOnItsBaseline) {
  auto picture = NewPicture(40, 30);
  Graphics graphics = picture->Graphics();
  graphics.ForeColor(kBlack);
  graphics.DrawString("x", 5, 20);
  QFont font;
  font.setPixelSize(12);
  // A 12-pixel font is taken to match the Graphics' default text size, so its descent tells how
  // far the ink may reach below the baseline at y = 20.
  const int32_t descent = QFontMetrics(font).descent();
  auto surface = picture->Surface();
  int32_t darkest = 0;
  for (int32_t y = 0; y < 30; ++y) {
    for (int32_t x = 0; x < 40; ++x) {
      const Color pixel = surface.Pixel(x, y);
      // Rows above 20 - 12 or below the baseline plus the descent must stay white; dark ink is
      // looked for only in rows down to the baseline.
      if (y > 20 + descent || y < 20 - 12) {
        EXPECT_EQ(pixel, kWhite) << x << "," << y;
      } else if (y <= 20) {
        darkest = std::max(darkest, darkness(pixel));
      }
      // Equal red and blue rules out coloured subpixel antialiasing in black text.
      EXPECT_EQ(pixel.Red, pixel.Blue) << "black text stays grey";
    }
  }
  EXPECT_GT(darkest, 128);
}

TEST_F(GraphicsText, TheTextSizeAndFontDecideTheWidth) {
  auto picture = NewPicture(1, 1);
  Graphics graphics = picture->Graphics();
  const int32_t defaultWidth = graphics.StringWidth("Bildseite");
  graphics.TextSize(12);
  // The default text size and the "System" font give the same width as the defaults, which the two
  // checks tie to a size of 12.
  EXPECT_EQ(graphics.StringWidth("Bildseite"), defaultWidth);
  graphics.TextFont("System");
  EXPECT_EQ(graphics.StringWidth("Bildseite"), defaultWidth);
  graphics.TextSize(24);
  // Doubling the size must give more than one and a half times the width.
  EXPECT_GT(graphics.StringWidth("Bildseite"), defaultWidth * 3 / 2);
  EXPECT_GT(graphics.StringWidth("xx"), graphics.StringWidth("x"));
  EXPECT_GT(graphics.StringWidth("x"), 0);
  EXPECT_EQ(graphics.StringWidth(""), 0);
}

TEST_F(GraphicsText, DrawStringStaysWithinItsWidthAndTakesUTF8) {
  auto picture = NewPicture(80, 20);
  Graphics graphics = picture->Graphics();
  graphics.ForeColor(kBlack);
  graphics.TextSize(9);
  const std::string text = "Grüße";
  const int32_t width = graphics.StringWidth(text);
  // The same bytes taken as Latin-1 would be twice as many letters.
  EXPECT_LT(width, graphics.StringWidth("Gr\xC3\x83\xC2\xBC\xC3\x83\xC5\xB8" "e"));
  graphics.DrawString(text, 10, 15);
  auto surface = picture->Surface();
  int32_t inked = 0;
  for (int32_t y = 0; y < 20; ++y) {
    for (int32_t x = 0; x < 80; ++x) {
      if (surface.Pixel(x, y) == kWhite) continue;
      ++inked;
      // One column of slack on each side of the measured width allows for antialiased edges.
      EXPECT_GE(x, 9);
      EXPECT_LE(x, 10 + width + 1);
    }
  }
  // More than ten inked pixels show the text was drawn at all.
  EXPECT_GT(inked, 10);
}

}  // namespace
