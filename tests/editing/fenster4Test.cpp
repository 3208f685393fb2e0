/*
 * Tests the colour window. Its four knobs led1 to led4, each inside a track c1 to c4, set amounts
 * for brightness, contrast, saturation and hue. A drag draws the effect straight onto Canvas1, the
 * release folds it into the preview picture bild, and the undo button puts knobs and preview back.
 * Leaving the window reloads the store picture, applies the four amounts once in a fixed order,
 * writes it and closes. The fixture records the store file's bytes at opening, so tests can check
 * that the file is unchanged or rebuild the original and run ImagePlayEffectsLibrary on it with
 * the same amounts to get the expected picture.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "pictures/ProjectPictures.h"
#include "editing/ImagePlayEffectsLibrary.h"
#include "editing/fenster4.h"
#include "framework/core/FolderItem.h"
#include "framework/media/Color.h"
#include "framework/media/Picture.h"
#include "gui_support/Pointer.h"
#include "page/MainWindowFixture.h"
#include "page/Window1.h"
#include "support/FileContents.h"

namespace {

using fw::Color;
using fw::Picture;
namespace fx = ImagePlayEffectsLibrary;

// Every pixel different, and no channel at either end, so that each effect shows.
std::shared_ptr<Picture> patterned(int32_t width, int32_t height) {
  auto picture = fw::NewPicture(width, height);
  auto surface = picture->Surface();
  // The channels stay within 30..229, 20..229 and 90..209; for example (1, 1) gives (37, 31, 92).
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x)
      surface.Pixel(x, y, Color::RGB(30 + (x * 7) % 200, 20 + (y * 11) % 210, 90 + (x + y) % 120));
  return picture;
}

std::shared_ptr<Picture> copyOf(const Picture& picture) {
  // QImage::copy makes a deep copy, so effects run on the result leave the source's pixels alone.
  return std::make_shared<Picture>(picture.Image().copy());
}

bool samePixels(const Picture& a, const Picture& b) {
  return a.Width() == b.Width() && a.Height() == b.Height() && a.RGBSamples() == b.RGBSamples();
}

void mouseOn(QWidget* widget, QEvent::Type type, QPoint local, Qt::MouseButtons held) {
  // The changed button is always the left one; held gives the buttons still down after the event,
  // and the global point is mapped from the local one.
  QMouseEvent event(type, QPointF(local), QPointF(widget->mapToGlobal(local)), Qt::LeftButton, held,
                    Qt::NoModifier);
  QApplication::sendEvent(widget, &event);
}

void eventTo(QWidget* widget, QEvent::Type type) {
  QEvent event(type);
  QApplication::sendEvent(widget, &event);
}

// The knobs in the order of their amounts ac1 to ac4, with their tracks' left edges.
struct SliderCase {
  std::string name;
  std::function<fw::Canvas&(fenster4&)> knob;
  // The track's left edge: the knob's left stop, 36 for c1 and c2 and 187 for c3 and c4.
  int32_t trackLeft;
  // The knob's resting place, where its amount is 0.
  int32_t designLeft;
  // Adapts each effect to one signature; Contrast takes a third argument, passed as 0.
  std::function<void(const std::shared_ptr<Picture>&, int32_t)> effect;
};

// Lets gtest print a case by its name.
void PrintTo(const SliderCase& c, std::ostream* out) { *out << c.name; }

const SliderCase kBrightness{"Brightness", [](fenster4& w) -> fw::Canvas& { return w.led1(); }, 36,
                             82, fx::Brightness};
const SliderCase kContrast{
    "Contrast", [](fenster4& w) -> fw::Canvas& { return w.led2(); }, 36, 82,
    [](const std::shared_ptr<Picture>& p, int32_t a) { fx::Contrast(p, a, 0); }};
const SliderCase kSaturation{"Saturation", [](fenster4& w) -> fw::Canvas& { return w.led3(); }, 187,
                             233, fx::Saturation};
const SliderCase kHue{"Hue", [](fenster4& w) -> fw::Canvas& { return w.led4(); }, 187, 233,
                      fx::Hue};

// The main window with one store picture under edit, and the colour window opened over it
// as the tool window's colour button does.
class ColourWindowTest : public pagetest::MainWindowFixture {
protected:
  void openWith(const std::shared_ptr<Picture>& stored) {
    storePicture(0, stored);
    Window1& main = Window1::instance();
    main.wo = 1;
    // The picture under edit is scaled into a 350 x 350 box, and the window is made 100 taller
    // than it so that the preview fits below the strip of knobs.
    main.fbild = main.skalieren(main.bild_holen(), 350, 350);
    ASSERT_NE(main.fbild, nullptr);
    fenster4& window = fenster4::instance();
    window.Left(10);
    window.Top(10);
    window.Height(100 + main.fbild->Height());
    window.bild = main.fbild;
    window.Show();
    // The activation event makes the window take its two copies, orginal and bild1, of the
    // preview.
    eventTo(window.Widget(), QEvent::WindowActivate);
    // The bytes written for the store picture are the reference for the "file unchanged" checks
    // and for original().
    storedBytes = testsupport::BytesOf(storeFile(0));
  }

  void open() { openWith(patterned(40, 30)); }

  fenster4& window() { return fenster4::instance(); }

  // A press on the knob, moves of the pointer to the given x in window coordinates, and the
  // release at the last of them; the pointer's y stays in the knob's middle.
  void drag(fw::Canvas& knob, const std::vector<int32_t>& windowXs, bool release = true) {
    constexpr int32_t kPressX = 9;
    constexpr int32_t kMiddle = 10;
    mouseOn(knob.Widget(), QEvent::MouseButtonPress, {kPressX, kMiddle}, Qt::LeftButton);
    int32_t local = kPressX;
    for (int32_t x : windowXs) {
      // The knob's current left is read on every move, since the knob itself moves during the
      // drag.
      local = x - knob.Left();
      mouseOn(knob.Widget(), QEvent::MouseMove, {local, kMiddle}, Qt::LeftButton);
    }
    // The release comes at the last move's local point, so it adds no move of its own.
    if (release) mouseOn(knob.Widget(), QEvent::MouseButtonRelease, {local, kMiddle}, Qt::NoButton);
  }

  // The pointer at which a knob's amount becomes `amount`.
  static int32_t pointerFor(const SliderCase& slider, int32_t amount) {
    // A knob's amount is its left minus trackLeft minus 46, so the design place 82 in a track at
    // 36 gives 0 and the stops at trackLeft and trackLeft + 90 give -46 and +44; for example
    // pointerFor(kBrightness, 30) = 36 + 46 + 30 + 10 = 122.
    return slider.trackLeft + 46 + amount + 10;
  }

  // The pointer leaving the window is what triggers the commit and the close.
  void leaveWindow() { testsupport::PointerLeaves(window().Widget()); }

  std::shared_ptr<Picture> storedPicture() { return Picture::Open(fw::FolderItem(storeFile(0))); }
  // The store picture as it was when the window opened.
  std::shared_ptr<Picture> original() {
    // Rebuilt from the recorded bytes, since the store file may be overwritten by then.
    return std::make_shared<Picture>(QImage::fromData(QByteArray::fromStdString(storedBytes)));
  }

  std::string storedBytes;
};

TEST_F(ColourWindowTest, IsBuiltHiddenWithItsDesign) {
  fenster4& w = fenster4::instance();
  EXPECT_FALSE(w.Visible());
  EXPECT_EQ(w.Width(), 350);
  EXPECT_EQ(w.Height(), 450);
  EXPECT_EQ(w.Frame(), fw::Window::kFramePlainBox);
  EXPECT_EQ(w.Title(), "Ohne Titel");
  struct Place {
    fw::RectControl* control;
    int32_t left, top, width, height;
  };
  const std::vector<Place> places = {
      {&w.Canvas1(), 0, 100, 350, 350}, {&w.c1(), 36, 21, 110, 20},
      {&w.led1(), 82, 21, 19, 20},      {&w.c3(), 187, 21, 110, 20},
      {&w.led3(), 233, 21, 19, 20},     {&w.c2(), 36, 61, 110, 20},
      {&w.led2(), 82, 61, 19, 20},      {&w.c4(), 187, 61, 110, 20},
      {&w.led4(), 233, 61, 19, 20},     {w.Canvas2(0), 16, 23, 17, 17},
      {w.Canvas2(1), 16, 63, 17, 17},   {w.Canvas2(2), 167, 22, 17, 17},
      {w.Canvas2(3), 167, 63, 17, 17},  {&w.und(), 306, 48, 32, 32}};
  for (const Place& p : places) {
    ASSERT_NE(p.control, nullptr);
    EXPECT_EQ(p.control->Left(), p.left) << p.control->Name();
    EXPECT_EQ(p.control->Top(), p.top) << p.control->Name();
    EXPECT_EQ(p.control->Width(), p.width) << p.control->Name();
    EXPECT_EQ(p.control->Height(), p.height) << p.control->Name();
    EXPECT_TRUE(p.control->Visible()) << p.control->Name();
  }
  // The knobs lie inside their tracks.
  EXPECT_EQ(w.led1().Widget()->parentWidget(), w.c1().Widget());
  EXPECT_EQ(w.led4().Widget()->parentWidget(), w.c4().Widget());
  for (int32_t index = 0; index < 4; ++index) {
    // The four Canvas2 controls form an indexed array 0 to 3; any index outside it gives null.
    EXPECT_EQ(w.Canvas2(index)->Index(), index);
    EXPECT_EQ(w.Canvas2(index)->Name(), "Canvas2");
  }
  EXPECT_EQ(w.Canvas2(4), nullptr);
  EXPECT_EQ(w.Canvas2(-1), nullptr);
  EXPECT_EQ(w.Canvas2(2)->Backdrop(), ProjectPictures::ein3());
  EXPECT_EQ(w.led2().Backdrop(), ProjectPictures::ledC());
  EXPECT_EQ(w.c3().Backdrop(), ProjectPictures::regler1());
  EXPECT_EQ(w.und().Backdrop(), ProjectPictures::undo());
}

TEST_F(ColourWindowTest, ThePreviewFollowsTheWindowsHeight) {
  fenster4& w = fenster4::instance();
  w.Height(333);
  // The preview takes the window's height minus the 100-pixel strip above it, 333 - 100 = 233,
  // while its top and the undo button stay where they were.
  EXPECT_EQ(w.Canvas1().Height(), 233);
  EXPECT_EQ(w.Canvas1().Top(), 100);
  EXPECT_EQ(w.und().Top(), 48);
}

TEST_F(ColourWindowTest, ActivationTakesThePictureUnderEditAndTwoCopies) {
  open();
  fenster4& w = window();
  EXPECT_EQ(w.bild, Window1::instance().fbild);
  ASSERT_NE(w.orginal, nullptr);
  ASSERT_NE(w.bild1, nullptr);
  EXPECT_NE(w.orginal, w.bild);
  EXPECT_NE(w.bild1, w.orginal);
  // The copies are separate objects with the same pixels as the preview.
  EXPECT_TRUE(samePixels(*w.orginal, *w.bild));
  EXPECT_TRUE(samePixels(*w.bild1, *w.bild));
}

TEST_F(ColourWindowTest, PaintsTheSeparatorAndThePreview) {
  open();
  fenster4& w = window();
  const QImage shown = w.Grab();
  // Row 99, just above the preview, is the dark separator from edge to edge.
  EXPECT_EQ(shown.pixel(5, 99), qRgb(25, 25, 25));
  EXPECT_EQ(shown.pixel(349, 99), qRgb(25, 25, 25));
  const QImage preview = w.Canvas1().Grab();
  EXPECT_EQ(preview.pixel(3, 2), w.bild->Image().pixel(3, 2));
}

class KnobStops : public ColourWindowTest, public testing::WithParamInterface<SliderCase> {};

// Far outside the track either way the knob stops at its ends; what the commit stores is
// the slider's effect at -46 or +44, once.
TEST_P(KnobStops, HoldTheKnobAndTheAmountWithinTheTrack) {
  const SliderCase& slider = GetParam();
  open();
  fw::Canvas& knob = slider.knob(window());
  EXPECT_EQ(knob.Left(), slider.designLeft);

  drag(knob, {-5000});
  EXPECT_EQ(knob.Left(), slider.trackLeft);
  drag(knob, {9000});
  // The knob stops at trackLeft + 90, however far the pointer goes.
  EXPECT_EQ(knob.Left(), slider.trackLeft + 90);
  leaveWindow();

  // Only the last amount is committed, +44, and it is applied once, not after the -46.
  auto expected = original();
  slider.effect(expected, 44);
  EXPECT_TRUE(samePixels(*storedPicture(), *expected));
  EXPECT_EQ(fw::Window::Open<fenster4>(), nullptr);
}

TEST_P(KnobStops, AtTheLeftStopGiveMinus46) {
  const SliderCase& slider = GetParam();
  open();
  // The last move decides: the knob goes right first, then ends at the left stop.
  drag(slider.knob(window()), {300, -700});
  leaveWindow();
  auto expected = original();
  slider.effect(expected, -46);
  EXPECT_TRUE(samePixels(*storedPicture(), *expected));
}

TEST_P(KnobStops, BackAtTheDesignPlaceGiveZero) {
  const SliderCase& slider = GetParam();
  open();
  fw::Canvas& knob = slider.knob(window());
  drag(knob, {pointerFor(slider, 30), pointerFor(slider, 0)});
  EXPECT_EQ(knob.Left(), slider.designLeft);
  leaveWindow();
  // Back at zero, every amount is 0 and the store file is written back identical.
  EXPECT_EQ(testsupport::BytesOf(storeFile(0)), storedBytes);
}

INSTANTIATE_TEST_SUITE_P(fenster4, KnobStops,
                         testing::Values(kBrightness, kContrast, kSaturation, kHue),
                         [](const testing::TestParamInfo<SliderCase>& info) {
                           return info.param.name;
                         });

TEST_F(ColourWindowTest, ADragAtThePressXChangesNothing) {
  open();
  fenster4& w = window();
  fw::Canvas& knob = w.led1();
  const QImage before = w.Canvas1().Grab();
  mouseOn(knob.Widget(), QEvent::MouseButtonPress, {9, 10}, Qt::LeftButton);
  // A move that keeps the press x, changing only y, neither moves the knob nor redraws the
  // preview.
  mouseOn(knob.Widget(), QEvent::MouseMove, {9, 300}, Qt::LeftButton);
  EXPECT_EQ(knob.Left(), 82);
  EXPECT_EQ(w.Canvas1().Grab(), before);
  mouseOn(knob.Widget(), QEvent::MouseButtonRelease, {9, 300}, Qt::NoButton);
  leaveWindow();
  EXPECT_EQ(testsupport::BytesOf(storeFile(0)), storedBytes);
}

TEST_F(ColourWindowTest, ADragPreviewsOnTheCanvasAndTheReleaseKeepsItInThePreviewPicture) {
  open();
  fenster4& w = window();
  auto atActivation = copyOf(*w.bild);
  // Left unreleased so that the canvas and the preview picture can be compared mid-drag.
  drag(w.led3(), {pointerFor(kSaturation, 30)}, false);
  auto expected = copyOf(*atActivation);
  fx::Saturation(expected, 30);
  // Drawn straight onto the canvas, while the preview picture waits for the release.
  EXPECT_EQ(w.Canvas1().Grab().pixel(5, 5), expected->Image().pixel(5, 5));
  EXPECT_TRUE(samePixels(*w.bild, *atActivation));
  mouseOn(w.led3().Widget(), QEvent::MouseButtonRelease, {10, 10}, Qt::NoButton);
  EXPECT_TRUE(samePixels(*w.bild, *expected));
  // The main window's fbild is the same picture as bild, so it changes with it.
  EXPECT_TRUE(samePixels(*Window1::instance().fbild, *expected));
}

TEST_F(ColourWindowTest, ASecondDragPreviewsOnTopOfTheFirstWhileTheCommitAppliesOnce) {
  open();
  fenster4& w = window();
  auto once = copyOf(*w.bild);
  // A second drag previews on the already brightened picture, so the preview ends up brightened
  // twice, while the commit applies only the knob's amount of 20, once.
  fx::Brightness(once, 20);
  auto twice = copyOf(*once);
  fx::Brightness(twice, 20);

  drag(w.led1(), {pointerFor(kBrightness, 20)});
  EXPECT_TRUE(samePixels(*w.bild, *once));
  drag(w.led1(), {pointerFor(kBrightness, 25), pointerFor(kBrightness, 20)});
  EXPECT_TRUE(samePixels(*w.bild, *twice));
  leaveWindow();

  auto expected = original();
  fx::Brightness(expected, 20);
  EXPECT_TRUE(samePixels(*storedPicture(), *expected));
}

TEST_F(ColourWindowTest, TheCommitAppliesTheFourAmountsInItsOwnOrder) {
  open();
  fenster4& w = window();
  // Dragged in reverse order; the expectation below applies brightness, contrast, saturation and
  // hue in turn.
  drag(w.led4(), {pointerFor(kHue, -30)});
  drag(w.led3(), {pointerFor(kSaturation, 40)});
  drag(w.led2(), {pointerFor(kContrast, -20)});
  drag(w.led1(), {pointerFor(kBrightness, 15)});
  leaveWindow();

  auto expected = original();
  fx::Brightness(expected, 15);
  fx::Contrast(expected, -20, 0);
  fx::Saturation(expected, 40);
  fx::Hue(expected, -30);
  auto stored = storedPicture();
  ASSERT_NE(stored, nullptr);
  EXPECT_TRUE(samePixels(*stored, *expected));
  EXPECT_EQ(fw::Window::Open<fenster4>(), nullptr);
}

TEST_F(ColourWindowTest, LeavingWithoutAnyDragWritesTheStoreFileBackByteForByte) {
  open();
  ASSERT_FALSE(storedBytes.empty());
  leaveWindow();
  EXPECT_EQ(testsupport::BytesOf(storeFile(0)), storedBytes);
  EXPECT_EQ(fw::Window::Open<fenster4>(), nullptr);
}

TEST_F(ColourWindowTest, UndoReturnsKnobsAmountsAndPreview) {
  open();
  fenster4& w = window();
  auto atActivation = copyOf(*w.bild);
  drag(w.led1(), {pointerFor(kBrightness, -30)});
  drag(w.led4(), {pointerFor(kHue, 40)});
  drag(w.led2(), {pointerFor(kContrast, 44)});
  drag(w.led3(), {pointerFor(kSaturation, -10)});
  ASSERT_FALSE(samePixels(*w.bild, *atActivation));

  mouseOn(w.und().Widget(), QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton);
  // A press and release on the undo button.
  mouseOn(w.und().Widget(), QEvent::MouseButtonRelease, {5, 5}, Qt::NoButton);
  EXPECT_EQ(w.led1().Left(), 82);
  EXPECT_EQ(w.led2().Left(), 82);
  EXPECT_EQ(w.led3().Left(), 233);
  EXPECT_EQ(w.led4().Left(), 233);
  EXPECT_TRUE(samePixels(*w.bild, *atActivation));
  EXPECT_EQ(w.Canvas1().Grab().pixel(5, 5), atActivation->Image().pixel(5, 5));
  // Undo leaves the window open.
  EXPECT_NE(fw::Window::Open<fenster4>(), nullptr);

  leaveWindow();
  // Undo set every amount back to 0, so leaving writes the same bytes.
  EXPECT_EQ(testsupport::BytesOf(storeFile(0)), storedBytes);
}

TEST_F(ColourWindowTest, AStoreFileThatDoesNotLoadIsLeftAsItWasAndTheWindowStillCloses) {
  open();
  drag(window().led1(), {pointerFor(kBrightness, 40)});
  // A PPM header that promises 40 x 30 pixels but holds too few bytes; it replaces the store file
  // before leaving, and the commit must leave it as it is.
  const std::string broken = "P6\n40 30\n255\nnot enough pixels";
  std::ofstream(storeFile(0), std::ios::binary) << broken;
  leaveWindow();
  EXPECT_EQ(testsupport::BytesOf(storeFile(0)), broken);
  EXPECT_EQ(fw::Window::Open<fenster4>(), nullptr);
}

TEST_F(ColourWindowTest, HoverLooksOfKnobsAndUndo) {
  open();
  fenster4& w = window();
  const QImage normal = w.led2().Grab();
  enter(w.led2());
  const QImage hovered = w.led2().Grab();
  EXPECT_NE(hovered, normal);
  // The hovered knob shows ledC1 drawn over it while its backdrop stays ledC; the undo button
  // instead swaps its backdrop itself.
  EXPECT_EQ(hovered.pixel(9, 10), ProjectPictures::ledC1()->Image().pixel(9, 10));
  EXPECT_EQ(w.led2().Backdrop(), ProjectPictures::ledC());
  eventTo(w.led2().Widget(), QEvent::Leave);
  EXPECT_EQ(w.led2().Grab(), normal);

  enter(w.und());
  EXPECT_EQ(w.und().Backdrop(), ProjectPictures::undo1());
  eventTo(w.und().Widget(), QEvent::Leave);
  EXPECT_EQ(w.und().Backdrop(), ProjectPictures::undo());
}

struct OddPicture {
  std::string name;
  int32_t width, height;
};

void PrintTo(const OddPicture& c, std::ostream* out) { *out << c.name; }

class ColourWindowOddPictures : public ColourWindowTest,
                                public testing::WithParamInterface<OddPicture> {};

// Every slider dragged far past both ends, released far outside the window: the store keeps
// a readable picture of its size with the effects at their stops.
TEST_P(ColourWindowOddPictures, KeepAReadableStorePicture) {
  openWith(patterned(GetParam().width, GetParam().height));
  fenster4& w = window();
  // The last x of each drag decides: led1 and led3 end at their right stops 36 + 90 = 126 and 187
  // + 90 = 277, led2 and led4 at their left stops.
  drag(w.led1(), {-9000, 9000});
  drag(w.led2(), {9000, -9000});
  drag(w.led3(), {-100, 2000});
  drag(w.led4(), {5000, -5000});
  EXPECT_EQ(w.led1().Left(), 126);
  EXPECT_EQ(w.led2().Left(), 36);
  EXPECT_EQ(w.led3().Left(), 277);
  EXPECT_EQ(w.led4().Left(), 187);
  leaveWindow();
  auto expected = original();
  fx::Brightness(expected, 44);
  fx::Contrast(expected, -46, 0);
  fx::Saturation(expected, 44);
  fx::Hue(expected, -46);
  auto stored = storedPicture();
  ASSERT_NE(stored, nullptr);
  EXPECT_TRUE(samePixels(*stored, *expected));
}

INSTANTIATE_TEST_SUITE_P(fenster4, ColourWindowOddPictures,
                         testing::Values(OddPicture{"OnePixel", 1, 1},
                                         OddPicture{"OneColumn", 1, 500},
                                         OddPicture{"OneRow", 500, 1}),
                         [](const testing::TestParamInfo<OddPicture>& info) {
                           return info.param.name;
                         });

// The pointer leaves the window while a knob is held: the commit takes the amount where
// the knob stands, and what the mouse does after the close reaches nothing.
TEST_F(ColourWindowTest, LeavingDuringADragCommitsTheAmountOfTheMoment) {
  open();
  fenster4& w = window();
  fw::Canvas& knob = w.led1();
  QWidget* knobWidget = knob.Widget();
  // Left unreleased: the window closes while the knob is still held.
  drag(knob, {pointerFor(kBrightness, 12)}, false);
  leaveWindow();
  // These events reach the knob's widget after the close; the stored result must not change.
  mouseOn(knobWidget, QEvent::MouseMove, {900, 10}, Qt::LeftButton);
  mouseOn(knobWidget, QEvent::MouseButtonRelease, {900, 10}, Qt::NoButton);
  auto expected = original();
  fx::Brightness(expected, 12);
  EXPECT_TRUE(samePixels(*storedPicture(), *expected));
  EXPECT_EQ(fw::Window::Open<fenster4>(), nullptr);
}

// A preview picture with an alpha channel that is fully transparent: the drags go through
// without harm, and the commit still works on the stored picture.
TEST_F(ColourWindowTest, AFullyTransparentPreviewIsHarmless) {
  open();
  fenster4& w = window();
  QImage clear(w.bild->Width(), w.bild->Height(), QImage::Format_ARGB32);
  clear.fill(qRgba(0, 0, 0, 0));
  // Replaces the preview's pixels with a fully transparent image of the same size, and the
  // reactivation below copies it into orginal and bild1.
  w.bild->Image() = clear;
  eventTo(w.Widget(), QEvent::WindowActivate);
  drag(w.led3(), {pointerFor(kSaturation, 44)});
  drag(w.led4(), {pointerFor(kHue, -46)});
  EXPECT_EQ(w.bild->Width(), clear.width());
  leaveWindow();
  // The commit works on the store picture reloaded from disk, so its result does not depend on the
  // transparent preview.
  auto expected = original();
  fx::Saturation(expected, 44);
  fx::Hue(expected, -46);
  auto stored = storedPicture();
  ASSERT_NE(stored, nullptr);
  EXPECT_TRUE(samePixels(*stored, *expected));
}

}  // namespace
