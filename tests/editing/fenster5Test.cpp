#include "editing/fenster5.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "CropWindowFixture.h"
#include "framework/media/Picture.h"
#include "gui_support/Pointer.h"
#include "page/Window1.h"
#include "pictures/ProjectPictures.h"

namespace {

using editingtest::CropWindowFixture;
using editingtest::samePixels;
using Rect = CropGeometry::Rect;
using StoreCrop = CropGeometry::StoreCrop;

enum class Handle { ve, cpl, cpo, cpr, cpu };

fw::Canvas& handleOf(fenster5& window, Handle handle) {
  switch (handle) {
    case Handle::ve:
      return window.ve();
    case Handle::cpl:
      return window.cpl();
    case Handle::cpo:
      return window.cpo();
    case Handle::cpr:
      return window.cpr();
    case Handle::cpu:
      return window.cpu();
  }
  return window.ve();
}

std::vector<fw::Canvas*> handlesOf(fenster5& window) {
  return {&window.ve(), &window.cpl(), &window.cpo(), &window.cpr(), &window.cpu()};
}

QRgb opaque(QRgb colour) { return colour | 0xff000000; }

QRgb pixelOf(const QImage& image, int x, int y) { return opaque(image.pixel(x, y)); }

std::string text(const Rect& r) {
  return "{" + std::to_string(r.a) + ", " + std::to_string(r.b) + ", " + std::to_string(r.w) +
         ", " + std::to_string(r.h) + "}";
}

class fenster5Test : public CropWindowFixture {};

TEST_F(fenster5Test, DesignAndControls) {
  fenster5& window = fenster5::instance();
  EXPECT_EQ(window.Width(), 350);
  EXPECT_EQ(window.Height(), 412);
  EXPECT_EQ(window.Frame(), fw::Window::kFramePlainBox);
  EXPECT_EQ(window.Title(), "Ohne Titel");
  EXPECT_TRUE(window.Visible());
  EXPECT_EQ(window.Backdrop(), ProjectPictures::hinter());

  struct Design {
    fw::Canvas& control;
    int32_t left, top, width, height;
    std::shared_ptr<fw::Picture> backdrop;
  };
  // Before the canvas first paints, the preview and its handles stand at their laid-out places.
  const std::vector<Design> designs = {
      {window.Canvas1(), 0, 62, 350, 350, nullptr},
      {window.ve(), 163, 163, 24, 24, ProjectPictures::ver()},
      {window.cpl(), 60, 76, 16, 16, ProjectPictures::pl()},
      {window.cpo(), 88, 76, 16, 16, ProjectPictures::po()},
      {window.cpr(), 115, 76, 16, 16, ProjectPictures::pr()},
      {window.cpu(), 143, 76, 16, 16, ProjectPictures::pu()},
      {window.und(), 298, 18, 32, 32, ProjectPictures::undo()},
      {window.gut(), 248, 18, 32, 32, ProjectPictures::ok()},
  };
  for (const Design& d : designs) {
    SCOPED_TRACE(d.control.Name());
    EXPECT_EQ(d.control.Left(), d.left);
    EXPECT_EQ(d.control.Top(), d.top);
    EXPECT_EQ(d.control.Width(), d.width);
    EXPECT_EQ(d.control.Height(), d.height);
    EXPECT_EQ(d.control.Backdrop(), d.backdrop);
    EXPECT_TRUE(d.control.Visible());
    EXPECT_TRUE(d.control.Enabled());
    EXPECT_FALSE(d.control.AcceptFocus());
  }
}

// 350 x 263: a = conv(87.5), b = conv(65.75), w = 175, h = conv(131.5).
TEST_F(fenster5Test, PaintsTheDarkPictureThePlainRectangleItsOutlineAndTheSeparator) {
  fenster5& window = openOn(350, 263);
  EXPECT_EQ(shownRectangle(), (Rect{87, 65, 175, 131}));

  const QImage canvas = window.Canvas1().Grab();
  EXPECT_EQ(pixelOf(canvas, 10, 10), 0xff282828u);          // dark outside
  EXPECT_EQ(pixelOf(canvas, 349, 262), 0xff282828u);
  EXPECT_EQ(pixelOf(canvas, 100, 80), opaque(preview->Image().pixel(100, 80)));  // plain inside
  for (auto [x, y] : {std::pair{87, 65}, {261, 65}, {87, 195}, {261, 195}, {170, 65}, {87, 130}})
    EXPECT_EQ(pixelOf(canvas, x, y), 0xff000000u) << x << ", " << y;  // the outline
  EXPECT_EQ(pixelOf(canvas, 88, 66), opaque(preview->Image().pixel(88, 66)));
  EXPECT_EQ(pixelOf(canvas, 262, 130), 0xff282828u);

  const QImage surface = window.Grab();
  EXPECT_EQ(pixelOf(surface, 5, 61), qRgb(25, 25, 25));
  EXPECT_EQ(pixelOf(surface, 349, 61), qRgb(25, 25, 25));
}

TEST_F(fenster5Test, EveryActivationPutsTheRectangleBackToTheCentredHalf) {
  fenster5& window = openOn(350, 263);
  dragHandle(window.cpl(), QPoint(20, 150));
  ASSERT_EQ(shownRectangle(), (Rect{12, 65, 250, 131}));

  QEvent activation(QEvent::WindowActivate);
  QApplication::sendEvent(window.Widget(), &activation);
  window.Canvas1().Refresh(true);
  EXPECT_EQ(shownRectangle(), (Rect{87, 65, 175, 131}));
}

struct Step {
  Handle handle;
  QPoint to;  // window coordinates
};

struct DragCase {
  const char* name;
  int32_t storeWidth, storeHeight;
  std::vector<Step> steps;
  Rect shown;
  StoreCrop stored;  // where the saved picture lies in the original
};

void PrintTo(const DragCase& c, std::ostream* out) { *out << c.name; }

class fenster5DragTest : public CropWindowFixture, public testing::WithParamInterface<DragCase> {};

// Each case drags with real mouse events, reads the rectangle off the handles, leaves the
// window and compares the saved picture with the original's part, pixel for pixel.
TEST_P(fenster5DragTest, DragsThenLeavingSavesThePart) {
  const DragCase& c = GetParam();
  fenster5& window = openOn(c.storeWidth, c.storeHeight);
  for (const Step& step : c.steps) dragHandle(handleOf(window, step.handle), step.to);
  const Rect shown = shownRectangle();
  EXPECT_EQ(shown, c.shown) << text(shown);

  leaveWindow();
  EXPECT_EQ(fw::Window::Open<fenster5>(), nullptr);
  const std::shared_ptr<fw::Picture> saved = storedPicture(0);
  ASSERT_NE(saved, nullptr);
  EXPECT_EQ(saved->Width(), c.stored.width);
  EXPECT_EQ(saved->Height(), c.stored.height);
  EXPECT_TRUE(samePixels(*saved, *original, c.stored.x, c.stored.y));
}

INSTANTIATE_TEST_SUITE_P(
    Table, fenster5DragTest,
    testing::Values(
        DragCase{"LeavingWithoutADragSavesTheCentredHalf", 350, 263, {},
                 {87, 65, 175, 131}, {87, 65, 175, 131}},
        DragCase{"LeftStopsAtZero", 350, 263, {{Handle::cpl, {-500, 150}}},
                 {0, 65, 262, 131}, {0, 65, 262, 131}},
        DragCase{"LeftStopsAt56", 350, 263, {{Handle::cpl, {400, 150}}},
                 {206, 65, 56, 131}, {206, 65, 56, 131}},
        DragCase{"LeftZeroWinsOver56", 350, 263,
                 {{Handle::cpl, {-500, 150}}, {Handle::cpr, {0, 150}}, {Handle::cpl, {400, 150}}},
                 {0, 65, 52, 131}, {0, 65, 52, 131}},
        DragCase{"TopStopsAtZero", 350, 263, {{Handle::cpo, {150, -500}}},
                 {87, 0, 175, 196}, {87, 0, 175, 196}},
        DragCase{"TopStopsAt52", 350, 263, {{Handle::cpo, {150, 900}}},
                 {87, 144, 175, 52}, {87, 144, 175, 52}},
        DragCase{"TopZeroWinsOver52", 350, 263,
                 {{Handle::cpo, {150, -500}}, {Handle::cpu, {150, 0}}, {Handle::cpo, {150, 900}}},
                 {87, 0, 175, 52}, {87, 0, 175, 52}},
        DragCase{"RightStopsAtW", 350, 263, {{Handle::cpr, {2000, 150}}},
                 {87, 65, 263, 131}, {87, 65, 263, 131}},
        DragCase{"RightStopsAt52", 350, 263, {{Handle::cpr, {0, 150}}},
                 {87, 65, 52, 131}, {87, 65, 52, 131}},
        DragCase{"BottomStopsAtH", 350, 263, {{Handle::cpu, {150, 2000}}},
                 {87, 65, 175, 198}, {87, 65, 175, 198}},
        DragCase{"BottomStopsAt52", 350, 263, {{Handle::cpu, {150, 0}}},
                 {87, 65, 175, 52}, {87, 65, 175, 52}},
        DragCase{"MoveStopsAtTheTopLeft", 350, 263, {{Handle::ve, {-3000, -3000}}},
                 {0, 0, 175, 131}, {0, 0, 175, 131}},
        DragCase{"MoveStopsAtTheBottomRightWithinAPixel", 350, 263, {{Handle::ve, {3000, 3000}}},
                 {174, 131, 175, 131}, {174, 131, 175, 131}},
        // Scaled by 500 / 350 from the widths, each product truncated.
        DragCase{"A500x375StorePictureWithoutADrag", 500, 375, {},
                 {87, 65, 175, 131}, {124, 92, 250, 187}},
        DragCase{"A500x375StorePictureToItsEdges", 500, 375,
                 {{Handle::cpr, {2000, 150}}, {Handle::cpu, {150, 2000}}},
                 {87, 65, 263, 197}, {124, 92, 375, 281}},
        // The minimum height wins over the bottom edge; the rows below the picture go.
        DragCase{"APanoramaBottomPastItsEdge", 350, 58, {{Handle::cpu, {150, 2000}}},
                 {87, 14, 175, 52}, {87, 14, 175, 44}},
        // Shown at 350 x 350: narrowed to 52 the width scales to 0 and keeps one pixel.
        DragCase{"A2x2StorePicture", 2, 2, {{Handle::cpr, {0, 200}}},
                 {87, 87, 52, 175}, {0, 0, 1, 1}},
        // 40 x 500 shows 28 wide: the minimum width reaches past the right edge, and moved
        // left the rectangle stands out past the left edge; both are cut to the picture.
        DragCase{"ANarrowPictureRightPastItsEdge", 40, 500, {{Handle::cpr, {0, 200}}},
                 {7, 87, 52, 175}, {10, 124, 30, 250}},
        DragCase{"ANarrowPictureMovedPastItsLeftEdge", 40, 500,
                 {{Handle::cpr, {0, 200}}, {Handle::ve, {-3000, 237}}},
                 {-24, 87, 52, 175}, {0, 124, 40, 250}}),
    [](const testing::TestParamInfo<DragCase>& info) { return std::string(info.param.name); });

TEST_F(fenster5Test, APressedHandleHidesAllFiveAndStillDrags) {
  fenster5& window = openOn(350, 263);
  press(window.cpr());
  for (fw::Canvas* handle : handlesOf(window)) EXPECT_FALSE(handle->Visible()) << handle->Name();
  moveHeld(QPoint(300, 150));
  moveHeld(QPoint(280, 150));
  // Still dragging after the hide: the canvas shows the rectangle as it is now.
  const QImage during = window.Canvas1().Grab();
  EXPECT_EQ(pixelOf(during, 87 + 201 - 1, 100), 0xff000000u);  // right edge at 288
  EXPECT_EQ(pixelOf(during, 300, 100), 0xff282828u);
  release(QPoint(280, 150));
  for (fw::Canvas* handle : handlesOf(window)) EXPECT_TRUE(handle->Visible()) << handle->Name();
  EXPECT_EQ(shownRectangle(), (Rect{87, 65, 201, 131}));
}

// neu draws only when the mouse stands elsewhere than at its last drawing.
TEST_F(fenster5Test, DragEventsWithoutAMouseMoveDrawNothing) {
  fenster5& window = openOn(350, 263);
  press(window.ve());
  dragEvent(window.ve(), QPoint(200, 200));
  window.Canvas1().Graphics().FillRect(0, 0, 1, 1);  // a mark the next drawing would cover
  dragEvent(window.ve(), QPoint(200, 200));
  EXPECT_EQ(pixelOf(window.Canvas1().Grab(), 0, 0), 0xff000000u);
  dragEvent(window.ve(), QPoint(201, 200));
  EXPECT_EQ(pixelOf(window.Canvas1().Grab(), 0, 0), 0xff282828u);
  release(QPoint(201, 200));
}

TEST_F(fenster5Test, PreviewShowsTheCropFittedAndSavesNothing) {
  fenster5& window = openOn(350, 263);
  dragHandle(window.cpl(), QPoint(20, 150));  // {12, 65, 250, 131}
  const std::string before = storedBytes(0);
  const auto writtenAt = std::filesystem::last_write_time(storeFile(0));

  for (int round = 0; round < 2; ++round) {  // twice in a row: the same preview
    dragHandle(window.gut(), QPoint(260, 30));
    for (fw::Canvas* handle : handlesOf(window)) EXPECT_FALSE(handle->Visible());
    auto crop = std::make_shared<fw::Picture>(original->Image().copy(12, 65, 250, 131));
    const auto fitted = Window1::instance().skalieren(crop, 350, 263);
    const QImage shown = window.Canvas1().Grab();
    for (auto [x, y] : {std::pair{0, 0}, {349, 0}, {100, 100}, {0, fitted->Height() - 1}})
      EXPECT_EQ(pixelOf(shown, x, y), opaque(fitted->Image().pixel(x, y))) << x << ", " << y;
  }
  EXPECT_EQ(storedBytes(0), before);
  EXPECT_EQ(std::filesystem::last_write_time(storeFile(0)), writtenAt);

  dragHandle(window.und(), QPoint(310, 30));
  for (fw::Canvas* handle : handlesOf(window)) EXPECT_TRUE(handle->Visible());
  EXPECT_EQ(shownRectangle(), (Rect{12, 65, 250, 131}));
  const QImage back = window.Canvas1().Grab();
  EXPECT_EQ(pixelOf(back, 5, 5), 0xff282828u);
  EXPECT_EQ(pixelOf(back, 100, 100), opaque(preview->Image().pixel(100, 100)));
  EXPECT_EQ(storedBytes(0), before);
}

TEST_F(fenster5Test, LeavingDuringThePreviewSavesWhatItShowed) {
  fenster5& window = openOn(350, 263);
  dragHandle(window.cpo(), QPoint(150, 100));  // {87, 30, 175, 166}
  dragHandle(window.gut(), QPoint(260, 30));
  leaveWindow();
  const auto saved = storedPicture(0);
  ASSERT_NE(saved, nullptr);
  EXPECT_EQ(saved->Width(), 175);
  EXPECT_EQ(saved->Height(), 166);
  EXPECT_TRUE(samePixels(*saved, *original, 87, 30));
}

// The normal look is the backdrop; the hover look is drawn over it until the mouse goes.
TEST_F(fenster5Test, HandlesAndButtonsShowTheirHoverLook) {
  fenster5& window = openOn(350, 263);
  struct Look {
    fw::Canvas& control;
    std::shared_ptr<fw::Picture> normal, hover;
  };
  const std::vector<Look> looks = {
      {window.ve(), ProjectPictures::ver(), ProjectPictures::ver1()},
      {window.cpl(), ProjectPictures::pl(), ProjectPictures::pl1()},
      {window.cpo(), ProjectPictures::po(), ProjectPictures::po1()},
      {window.cpr(), ProjectPictures::pr(), ProjectPictures::pr1()},
      {window.cpu(), ProjectPictures::pu(), ProjectPictures::pu1()},
      {window.und(), ProjectPictures::undo(), ProjectPictures::undo1()},
      {window.gut(), ProjectPictures::ok(), ProjectPictures::ok1()},
  };
  auto composed = [](const fw::Canvas& control, std::initializer_list<const fw::Picture*> layers) {
    QImage image(control.Width(), control.Height(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    for (const fw::Picture* layer : layers) painter.drawImage(0, 0, layer->Image());
    return image;
  };
  for (const Look& look : looks) {
    SCOPED_TRACE(look.control.Name());
    ASSERT_NE(look.hover, nullptr);
    enter(look.control);
    EXPECT_EQ(look.control.Grab(), composed(look.control, {look.normal.get(), look.hover.get()}));
    leave(look.control);
    EXPECT_EQ(look.control.Grab(), composed(look.control, {look.normal.get()}));
  }
}

// A one pixel wide preview starts with an empty rectangle; moved, it lies wholly to the
// right of the picture.
TEST_F(fenster5Test, ARectangleOffTheStoredPictureSavesNothing) {
  fenster5& window = openOn(1, 500);
  ASSERT_EQ(preview->Width(), 1);
  const std::string before = storedBytes(0);
  // ve stands at x -12 and is covered by cpl where they overlap; it is pressed on its rim.
  ASSERT_EQ(window.ve().Top(), 224);
  press(QPoint(5, 225));
  moveHeld(QPoint(200, 300));
  release(QPoint(200, 300));
  EXPECT_EQ(shownRectangle().a, 1);
  leaveWindow();
  EXPECT_EQ(storedBytes(0), before);
}

TEST_F(fenster5Test, ThinPicturesCropWithoutLosingThePicture) {
  for (auto [width, height] : {std::pair{1, 500}, {500, 1}}) {
    SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
    fenster5& window = openOn(width, height);
    for (Handle handle : {Handle::cpr, Handle::cpu, Handle::cpl, Handle::cpo}) {
      fw::Canvas& control = handleOf(window, handle);
      if (reachable(control)) dragHandle(control, QPoint(5000, -5000));
    }
    dragHandle(window.gut(), QPoint(260, 30));
    dragHandle(window.und(), QPoint(310, 30));
    leaveWindow();
    const auto saved = storedPicture(0);
    ASSERT_NE(saved, nullptr);
    EXPECT_GE(saved->Width(), 1);
    EXPECT_GE(saved->Height(), 1);
    int32_t x = 0, y = 0;
    // Wherever the part lies, it is a part of the original.
    bool found = false;
    for (y = 0; y + saved->Height() <= original->Height() && !found; ++y)
      for (x = 0; x + saved->Width() <= original->Width() && !found; ++x)
        found = samePixels(*saved, *original, x, y);
    EXPECT_TRUE(found);
    fw::Window::CloseAll();
  }
}

TEST_F(fenster5Test, AStorePictureGoneWhileOpenIsNotReplaced) {
  fenster5& window = openOn(350, 263);
  std::filesystem::remove(storeFile(0));
  dragHandle(window.gut(), QPoint(260, 30));
  // Nothing to preview: the canvas keeps the dark picture with the rectangle.
  EXPECT_EQ(pixelOf(window.Canvas1().Grab(), 5, 5), 0xff282828u);
  leaveWindow();
  EXPECT_FALSE(std::filesystem::exists(storeFile(0)));
  EXPECT_EQ(fw::Window::Open<fenster5>(), nullptr);
}

TEST_F(fenster5Test, DragsFarOutsideTheWindowStayOnThePicture) {
  fenster5& window = openOn(350, 263);
  press(window.ve());
  for (QPoint far : {QPoint(-100000, 50), QPoint(50, -100000), QPoint(100000, 100000)})
    moveHeld(far);
  release(QPoint(100000, 100000));
  EXPECT_EQ(shownRectangle(), (Rect{174, 131, 175, 131}));
  leaveWindow();
  const auto saved = storedPicture(0);
  ASSERT_NE(saved, nullptr);
  EXPECT_TRUE(samePixels(*saved, *original, 174, 131));
}

// A second press while the first is held (the button never went up between them).
TEST_F(fenster5Test, PressesOnTwoHandlesInTurnWithoutARelease) {
  fenster5& window = openOn(350, 263);
  const QPoint cplCentre(window.cpl().Left() + 8, window.cpl().Top() + 8);
  press(window.ve());
  moveHeld(QPoint(150, 150));
  press(window.cpl());
  moveHeld(cplCentre + QPoint(-30, 0));
  release(cplCentre + QPoint(-30, 0));
  for (fw::Canvas* handle : handlesOf(window)) EXPECT_TRUE(handle->Visible()) << handle->Name();
  const Rect shown = shownRectangle();
  leaveWindow();
  const auto saved = storedPicture(0);
  ASSERT_NE(saved, nullptr);
  EXPECT_EQ(saved->Width(), shown.w);
  EXPECT_EQ(saved->Height(), shown.h);
  EXPECT_TRUE(samePixels(*saved, *original, shown.a, shown.b));
}

}  // namespace

namespace {

// The tool window hands over the pictures and the mouse leaves before the window was
// activated or painted: the crop is still the centred half, never a rectangle of nothing.
TEST_F(fenster5Test, LeavingBeforeTheFirstPaintSavesTheCentredHalf) {
  original = editingtest::patternPicture(350, 263);
  storePicture(0, original);
  Window1::instance().wo = 1;
  fenster5& window = fenster5::instance();
  window.bild = fw::NewPicture(350, 263, 32);
  window.bild1 = std::make_shared<fw::Picture>(original->Image().copy());
  testsupport::PointerLeaves(window.Widget());
  const auto saved = storedPicture(0);
  ASSERT_NE(saved, nullptr);
  EXPECT_EQ(saved->Width(), 175);
  EXPECT_EQ(saved->Height(), 131);
  EXPECT_TRUE(samePixels(*saved, *original, 87, 65));
}

}  // namespace

namespace {

// The pointer may reach the canvas without the window's own surface seeing it move; the
// paint after the drag keeps the dragged rectangle all the same.
TEST_F(fenster5Test, ADragBeforeAnyMoveOverTheTopStripIsKept) {
  fenster5& window = openOn(350, 263, false);
  dragHandle(window.cpl(), QPoint(20, 150));
  EXPECT_EQ(shownRectangle(), (Rect{12, 65, 250, 131}));
}

}  // namespace
