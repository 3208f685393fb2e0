/*
 * Tests the frameless tool window fenster2: its fixed layout, how its buttons paint thumbnail
 * looks from bild3 (normal) and bild2 (hover), the quarter turn drehen, and what each button click
 * does to the main window's store files and grid. Some tests use fenster2::instance() directly and
 * so see a window whose pictures are unset. Others open the window with a click on the main page,
 * which also fills its pictures from the clicked store picture. Several tests replace bild2 or
 * bild3 by hand and then send enter or leave to make a button repaint from the new thumbnail.
 */
#include "editing/fenster2.h"

#include <gtest/gtest.h>

#include <QWidget>
#include <filesystem>
#include <memory>
#include <string>

#include "EditingFixture.h"
#include "pictures/ProjectPictures.h"
#include "editing/fenster3.h"
#include "framework/media/Picture.h"
#include "page/Window1.h"

namespace {

namespace fs = std::filesystem;
using editingtest::cornered;
using editingtest::exactly;
using editingtest::find;
using pagetest::solidPicture;

// One colour for the cornered first picture and for the test thumbnails, so exactly(kThumb) finds
// where a thumbnail or preview was drawn.
const QRgb kThumb = qRgb(10, 130, 60);

class fenster2Test : public editingtest::EditingFixture {
protected:
  // A click on the page point opens the tool window; nullptr when none opened.
  fenster2* clickPage(int x, int y) {
    // The click goes to the main window's page canvas, and Open reports the tool window that this
    // click opened, if any.
    clickAt(Window1::instance().blatt(), x, y);
    return fw::Window::Open<fenster2>();
  }

  // The tool window for the first of two pictures of 300 x 200 (preview 350 x 233).
  fenster2& openOnTwoPictures() {
    // The first picture is cornered so that the turn tests can tell which corner went where; the
    // second is plain blue.
    pageOf({cornered(300, 200, kThumb), solidPicture(300, 200, qRgb(0, 0, 200))});
    fenster2* tool = clickPage(100, 100);
    EXPECT_NE(tool, nullptr);
    // When no window opened, EXPECT_NE has already recorded the failure, and the fallback to
    // instance() keeps the return a reference instead of a null dereference.
    return tool != nullptr ? *tool : fenster2::instance();
  }

  // The button's current look as an image, which is what find searches.
  static QImage shown(fw::Canvas& button) { return button.Grab(); }
};

TEST_F(fenster2Test, IsAFramelessWindowOf350By412ShownAtOnceWithEveryPictureUnset) {
  fenster2& tool = fenster2::instance();
  EXPECT_EQ(tool.Width(), 350);
  EXPECT_EQ(tool.Height(), 412);
  EXPECT_EQ(tool.Frame(), fw::Window::kFramePlainBox);
  EXPECT_EQ(tool.Title(), "Ohne Titel");
  EXPECT_FALSE(tool.Resizeable());
  EXPECT_FALSE(tool.HasBackColor());
  EXPECT_EQ(tool.Backdrop(), ProjectPictures::hinter());
  EXPECT_TRUE(tool.Widget()->isVisible());
  // Every picture pointer starts unset; only a click on the page or an activation fills them.
  for (const auto* picture : {&tool.bild, &tool.bild2, &tool.bild3, &tool.icok1, &tool.icok2,
                              &tool.icok3, &tool.icok5, &tool.icok6})
    EXPECT_EQ(*picture, nullptr);
}

TEST_F(fenster2Test, HasItsSevenCanvasesWithTheirDesign) {
  struct Row {
    const char* name;
    int left, top, width, height;
    bool shown;
  };
  const Row rows[] = {
      {"Canvas1", 0, 62, 350, 350, true}, {"knopf1", 78, 8, 48, 48, true},
      {"knopf2", 132, 8, 48, 48, true},   {"knopf3", 185, 8, 48, 48, true},
      {"knopf4", 239, 8, 48, 48, true},   {"knopf5", 234, -60, 48, 48, false},
      {"knopf6", 293, 8, 48, 48, true},
  };
  fenster2& tool = fenster2::instance();
  // Rows are checked by position, so the order of Controls() must match the order of the rows.
  ASSERT_EQ(tool.Controls().size(), std::size(rows));
  for (size_t i = 0; i < std::size(rows); ++i) {
    const Row& row = rows[i];
    SCOPED_TRACE(row.name);
    auto* canvas = dynamic_cast<fw::Canvas*>(tool.Controls()[i].get());
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->Name(), row.name);
    EXPECT_EQ(canvas->Left(), row.left);
    EXPECT_EQ(canvas->Top(), row.top);
    EXPECT_EQ(canvas->Width(), row.width);
    EXPECT_EQ(canvas->Height(), row.height);
    EXPECT_EQ(canvas->Visible(), row.shown);
    // Enabled is compared with the same flag as Visible, so every shown canvas must be enabled and
    // the hidden one disabled.
    EXPECT_EQ(canvas->Enabled(), row.shown);
    EXPECT_EQ(canvas->HelpTag(), "");
    EXPECT_FALSE(canvas->AcceptFocus());
    EXPECT_FALSE(canvas->AcceptTabs());
    EXPECT_FALSE(canvas->DoubleBuffer());
    EXPECT_TRUE(canvas->EraseBackground());
    EXPECT_EQ(canvas->Backdrop(), nullptr);
  }
}

TEST_F(fenster2Test, PaintBeforeThePicturesAreSetDrawsOnlyTheSeparator) {
  fenster2& tool = fenster2::instance();
  const QImage window = tool.Grab();
  // Row 61 lies just above Canvas1 at top 62. Checking its left end, middle and right end shows
  // the separator spans the full width. Setting the alpha bits makes the compare ignore alpha.
  for (int x : {0, 175, 349}) EXPECT_EQ(window.pixel(x, 61) | 0xff000000u, qRgb(25, 25, 25)) << x;
  // The predicate accepts every pixel, so a count of zero means find reported nothing drawn on
  // these canvases while the pictures are unset.
  for (fw::Canvas* button : {&tool.knopf1(), &tool.knopf2(), &tool.knopf3(), &tool.Canvas1()})
    EXPECT_EQ(find(shown(*button), [](QRgb) { return true; }).count, 0) << button->Name();
}

TEST_F(fenster2Test, DrehenTurnsAQuarterClockwise) {
  fenster2& tool = fenster2::instance();
  // A null picture gives back null rather than a turned copy.
  EXPECT_EQ(tool.drehen(nullptr), nullptr);

  auto row = solidPicture(2, 1, qRgb(0, 0, 0));
  row->Image().setPixel(0, 0, qRgb(1, 2, 3));   // a
  row->Image().setPixel(1, 0, qRgb(4, 5, 6));   // b
  // A 2 x 1 row turned clockwise becomes a 1 x 2 column, with its left pixel a on top and b below
  // it.
  auto column = tool.drehen(row);
  ASSERT_NE(column, nullptr);
  ASSERT_EQ(column->Image().size(), QSize(1, 2));
  EXPECT_EQ(column->Image().pixel(0, 0) | 0xff000000u, qRgb(1, 2, 3));
  EXPECT_EQ(column->Image().pixel(0, 1) | 0xff000000u, qRgb(4, 5, 6));

  auto dot = solidPicture(1, 1, qRgb(9, 8, 7));
  auto copy = tool.drehen(dot);
  ASSERT_NE(copy, nullptr);
  // Even a 1 x 1 picture, which a turn leaves unchanged, comes back as a new object.
  EXPECT_NE(copy, dot);
  EXPECT_EQ(copy->Image().pixel(0, 0) | 0xff000000u, qRgb(9, 8, 7));

  // A 3 x 2 picture becomes 2 x 3. Its top left corner moves to (1, 0), its top right to (1, 2)
  // and its bottom left to (0, 0), as a clockwise turn requires.
  auto turned = tool.drehen(cornered(3, 2, kThumb));
  ASSERT_EQ(turned->Image().size(), QSize(2, 3));
  EXPECT_EQ(turned->Image().pixel(1, 0) | 0xff000000u, editingtest::kTopLeft);
  EXPECT_EQ(turned->Image().pixel(1, 2) | 0xff000000u, editingtest::kTopRight);
  EXPECT_EQ(turned->Image().pixel(0, 0) | 0xff000000u, editingtest::kBottomLeft);
}

// Thumbnails of 36 x 24 (normal) and 48 x 32 (hover); the icons are 18 x 18 and cover a
// corner of the thumbnail, which keeps its outer edges.
TEST_F(fenster2Test, ThumbnailLooksLieCentredAndTurnedAsEachButtonWants) {
  struct Case {
    const char* button;
    bool hover;
    QRect place;
  };
  // Normal 36 x 24 centred in 48 x 48 lies at ((48-36)/2, (48-24)/2) = (6, 12). The turned 24 x 36
  // on knopf2 and knopf3 lies at (12, 6), and the hover 48 x 32 at (0, 8).
  const Case cases[] = {
      {"knopf1", false, QRect(6, 12, 36, 24)},  {"knopf1", true, QRect(0, 8, 48, 32)},
      {"knopf2", false, QRect(12, 6, 24, 36)},  {"knopf2", true, QRect(8, 0, 32, 48)},
      {"knopf3", false, QRect(12, 6, 24, 36)},  {"knopf3", true, QRect(8, 0, 32, 48)},
  };
  fenster2& tool = openOnTwoPictures();
  // These replace the thumbnails made by the click, so that the sizes drawn are known exactly.
  tool.bild3 = solidPicture(36, 24, kThumb);
  tool.bild2 = solidPicture(48, 32, kThumb);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.button) + (c.hover ? " hover" : " normal"));
    auto& button = static_cast<fw::Canvas&>(*tool.ControlNamed(c.button));
    enter(button);
    // Entering paints the hover look; a leave right after it brings back the normal look.
    if (!c.hover) leave(button);
    EXPECT_EQ(find(shown(button), exactly(kThumb)).extent, c.place);
  }
}

TEST_F(fenster2Test, TurnedLooksTurnRightOnKnopf2AndLeftOnKnopf3) {
  fenster2& tool = openOnTwoPictures();
  tool.bild3 = cornered(36, 24, kThumb);
  leave(tool.knopf2());
  leave(tool.knopf3());
  const QImage right = shown(tool.knopf2());
  const QImage left = shown(tool.knopf3());
  // Drawn at (12, 6), 24 x 36: the top left corner goes to the top right (clockwise) or
  // to the bottom left (counter-clockwise).
  EXPECT_EQ(right.pixel(35, 6) | 0xff000000u, editingtest::kTopLeft);
  // The clockwise turn sends the top right corner to the bottom right, (35, 41).
  EXPECT_EQ(right.pixel(35, 41) | 0xff000000u, editingtest::kTopRight);
  EXPECT_EQ(left.pixel(12, 41) | 0xff000000u, editingtest::kTopLeft);
  // The counter-clockwise turn sends the top right corner to the top left of the drawn area, (12,
  // 6).
  EXPECT_EQ(left.pixel(12, 6) | 0xff000000u, editingtest::kTopRight);
}

TEST_F(fenster2Test, HoverLookMovesFromOneButtonToTheNext) {
  fenster2& tool = openOnTwoPictures();
  tool.bild3 = solidPicture(36, 24, kThumb);
  tool.bild2 = solidPicture(48, 32, kThumb);
  enter(tool.knopf1());
  EXPECT_EQ(find(shown(tool.knopf1()), exactly(kThumb)).extent, QRect(0, 8, 48, 32));
  leave(tool.knopf1());
  enter(tool.knopf2());
  // No trace of the larger hover thumbnail stays on the first button.
  EXPECT_EQ(find(shown(tool.knopf1()), exactly(kThumb)).extent, QRect(6, 12, 36, 24));
  EXPECT_EQ(find(shown(tool.knopf2()), exactly(kThumb)).extent, QRect(8, 0, 32, 48));
}

TEST_F(fenster2Test, ALookWithoutItsThumbnailLeavesTheButtonAsItWas) {
  fenster2& tool = openOnTwoPictures();
  tool.bild3 = solidPicture(36, 24, kThumb);
  leave(tool.knopf1());
  tool.bild2 = nullptr;
  // With bild2 unset the hover look cannot be drawn, so the normal thumbnail stays as it is.
  enter(tool.knopf1());
  EXPECT_EQ(find(shown(tool.knopf1()), exactly(kThumb)).extent, QRect(6, 12, 36, 24));
}

TEST_F(fenster2Test, PaintShowsNormalLooksAndThePreviewButKeepsAHoverLook) {
  fenster2& tool = openOnTwoPictures();
  Window1& main = Window1::instance();
  ASSERT_NE(main.fbild, nullptr);
  enter(tool.knopf2());
  tool.Grab();  // a paint of the whole window
  // The preview is the main window's fbild at (0, 0), not centred: 350 x 233.
  EXPECT_EQ(find(shown(tool.Canvas1()), exactly(kThumb)).extent.topLeft(), QPoint(0, 0));
  // Canvas1 shrinks from 350 to the preview's height.
  EXPECT_EQ(tool.Canvas1().Height(), 233);
  // The thumbnails of the 350 x 233 preview: 36 x 23 and 48 x 31.
  EXPECT_EQ(find(shown(tool.knopf1()), exactly(kThumb)).extent, QRect(6, 12, 36, 23));
  EXPECT_EQ(find(shown(tool.knopf2()), exactly(kThumb)).extent, QRect(8, 0, 31, 48));
}

TEST_F(fenster2Test, ActivationMakesTheCaptionIconOverTheButtonsBackground) {
  fenster2& tool = fenster2::instance();
  activate(tool);
  auto first = tool.icok4;
  ASSERT_NE(first, nullptr);
  // Each activation builds a new 48 x 48 caption icon whose white is transparent, and that icon
  // becomes knopf4's backdrop.
  EXPECT_EQ(first->Image().size(), QSize(48, 48));
  EXPECT_EQ(first->Transparent(), fw::Picture::kWhiteTransparent);
  EXPECT_EQ(tool.knopf4().Backdrop(), first);
  EXPECT_EQ(tool.knopf6().Backdrop(), ProjectPictures::cut2());
  // Around the 36 x 36 icon the window's background shows, not white.
  const QImage look = tool.Grab().copy(239, 8, 48, 48);
  const QImage background = ProjectPictures::hinter()->Image().copy(239, 8, 48, 48);
  // (2, 2) and (45, 45) lie outside the 36 x 36 icon centred at 6 to 41, so they must match the
  // window backdrop at the same window position.
  EXPECT_EQ(look.pixel(2, 2) | 0xff000000u, background.pixel(2, 2) | 0xff000000u);
  EXPECT_EQ(look.pixel(45, 45) | 0xff000000u, background.pixel(45, 45) | 0xff000000u);
  activate(tool);
  EXPECT_NE(tool.icok4, first);
}

TEST_F(fenster2Test, BackdropButtonsSwapTheirIconsUnderTheMouse) {
  fenster2& tool = fenster2::instance();
  activate(tool);
  enter(tool.knopf4());
  // Under the mouse knopf4 shows tex and knopf6 shows cut1; leaving brings back icok4 and cut2.
  EXPECT_EQ(tool.knopf4().Backdrop(), ProjectPictures::tex());
  leave(tool.knopf4());
  EXPECT_EQ(tool.knopf4().Backdrop(), tool.icok4);
  enter(tool.knopf6());
  EXPECT_EQ(tool.knopf6().Backdrop(), ProjectPictures::cut1());
  leave(tool.knopf6());
  EXPECT_EQ(tool.knopf6().Backdrop(), ProjectPictures::cut2());
}

TEST_F(fenster2Test, DeleteRemovesThePictureChoosesTheGridThenRendersAndCloses) {
  fenster2& tool = openOnTwoPictures();
  Window1& main = Window1::instance();
  ASSERT_EQ(main.wo, 1);
  clickAt(tool.knopf1(), 10, 10);
  EXPECT_EQ(fw::Window::Open<fenster2>(), nullptr);
  // Deleting removed store file 1 and moved the second picture into slot 0, leaving a count of
  // one.
  EXPECT_EQ(main.z, 1);
  EXPECT_TRUE(fs::exists(storeFile(0)));
  EXPECT_FALSE(fs::exists(storeFile(1)));
  // The second picture (blue) moved into place 0.
  EXPECT_EQ(fw::Picture::Open(fw::FolderItem(storeFile(0)))->Image().pixel(5, 5) | 0xff000000u,
            qRgb(0, 0, 200));
  // The grid was chosen before the render: one cell the whole page high.
  EXPECT_EQ(main.aw, 1);
  EXPECT_EQ(main.ah, 1);
  // A single picture gets a 1 x 1 grid whose one cell is 560 high, the whole page.
  EXPECT_EQ(main.hh, 560);
}

TEST_F(fenster2Test, TurnsActOnStorePictureWoMinusOneAndKeepTheGrid) {
  struct Case {
    const char* button;
    QRgb topLeftBecomes;  // the corner that now lies at the top left
  };
  // Clockwise, the old bottom left corner comes to the top left; counter-clockwise, the old top
  // right does.
  const Case cases[] = {{"knopf2", editingtest::kBottomLeft}, {"knopf3", editingtest::kTopRight}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    fenster2& tool = openOnTwoPictures();
    Window1& main = Window1::instance();
    // A grid that a new choice would change shows that none was made.
    main.aw = 3;
    main.ah = 3;
    auto& button = static_cast<fw::Canvas&>(*tool.ControlNamed(c.button));
    clickAt(button, 10, 10);
    EXPECT_EQ(fw::Window::Open<fenster2>(), nullptr);
    auto stored = fw::Picture::Open(fw::FolderItem(storeFile(0)));
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->Image().size(), QSize(200, 300));
    EXPECT_EQ(stored->Image().pixel(0, 0) | 0xff000000u, c.topLeftBecomes);
    EXPECT_EQ(fw::Picture::Open(fw::FolderItem(storeFile(1)))->Image().size(), QSize(300, 200));
    EXPECT_EQ(main.aw, 3);
    EXPECT_EQ(main.ah, 3);
    fw::Window::CloseAll();
    fs::remove_all(store());
  }
}

TEST_F(fenster2Test, CaptionButtonPutsTheCaptionWindowInItsPlaceAndCloses) {
  fenster2& tool = openOnTwoPictures();
  const int left = tool.Left();
  const int top = tool.Top();
  const auto picture = tool.bild;
  ASSERT_EQ(tool.Canvas1().Height(), 233);
  clickAt(tool.knopf4(), 10, 10);
  EXPECT_EQ(fw::Window::Open<fenster2>(), nullptr);
  fenster3* caption = fw::Window::Open<fenster3>();
  ASSERT_NE(caption, nullptr);
  EXPECT_EQ(caption->Left(), left);
  EXPECT_EQ(caption->Top(), top);
  // The caption window takes the tool window's left and top and is 350 wide and 283 high when the
  // preview is 233 high. It shares the tool window's picture object.
  EXPECT_EQ(caption->Height(), 283);
  EXPECT_EQ(caption->Width(), 350);
  EXPECT_EQ(caption->bild, picture);
  EXPECT_TRUE(caption->Widget()->isVisible());
}

TEST_F(fenster2Test, LeavingTheWindowRendersThePageAndCloses) {
  fenster2& tool = openOnTwoPictures();
  Window1& main = Window1::instance();
  const auto before = main.blattB;
  leaveWindow(tool);
  EXPECT_EQ(fw::Window::Open<fenster2>(), nullptr);
  // A new blattB object shows the page was rendered again as the window closed.
  EXPECT_NE(main.blattB, before);
  // The next reference builds a fresh window with unset pictures.
  EXPECT_EQ(fenster2::instance().bild3, nullptr);
}

}  // namespace
