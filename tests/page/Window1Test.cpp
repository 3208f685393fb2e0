/*
 * Checks how the main window is built and behaves: its fixed frameless size and place beside the
 * main screen's right edge, its twelve controls in order, its three timers, the opening page state
 * and store, dragging by the top strip, painting, store operations on the picture under edit, and
 * running on without a store. Each test reaches the window through `Window1::instance()`, which
 * returns the same window until it is closed, after which the next call builds a new one. The
 * fixture's desktop supplies the screen geometry, mouse position, temporary folder and trash that
 * these results depend on.
 */
#include "page/Window1.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <filesystem>
#include <fstream>
#include <string>

#include "MainWindowFixture.h"
#include "pictures/ProjectPictures.h"

namespace {

using Window1Test = pagetest::MainWindowFixture;

TEST_F(Window1Test, OpensFramelessAt422By672FiftyPixelsInsideTheScreensRightEdge) {
  Window1& window = Window1::instance();
  // A second call returns the same window rather than building another.
  EXPECT_EQ(&window, &Window1::instance());
  EXPECT_EQ(window.Width(), 422);
  EXPECT_EQ(window.Height(), 672);
  EXPECT_EQ(window.Left(), 808);  // 1280 - 50 - 422
  // The frame kind is a plain box, while the widget itself carries the frameless flag.
  EXPECT_EQ(window.Frame(), fw::Window::kFramePlainBox);
  EXPECT_TRUE(window.Widget()->windowFlags().testFlag(Qt::FramelessWindowHint));
  EXPECT_TRUE(window.Widget()->isVisible());
  // Its size is fixed.
  EXPECT_EQ(window.Widget()->minimumSize(), QSize(422, 672));
  EXPECT_EQ(window.Widget()->maximumSize(), QSize(422, 672));
  EXPECT_TRUE(window.HasBackColor());
  EXPECT_EQ(window.BackColor(), fw::Color::RGB(255, 255, 255));
  // `shared_ptr` equality compares objects, so the backdrop must be the very picture `hinter()`
  // returns.
  EXPECT_EQ(window.Backdrop(), ProjectPictures::hinter());
}

TEST_F(Window1Test, OpensFiftyPixelsInsideTheRightEdgeOfTheMainScreenWhereverItLies) {
  struct ScreenCase {
    int32_t left, width, windowLeft;
  };
  // A main screen right of another one starts at that one's width on the desktop.
  const ScreenCase screens[] = {{0, 1920, 1448}, {1920, 1280, 2728}, {-1280, 1280, -472}};
  // Worked row: a screen at 1920 with width 1280 gives 1920 + 1280 − 50 − 422 = 2728.
  for (const ScreenCase& screen : screens) {
    SCOPED_TRACE(std::to_string(screen.left) + " + " + std::to_string(screen.width));
    desktop->screenLeft = screen.left;
    desktop->screenWidth = screen.width;
    EXPECT_EQ(Window1::instance().Left(), screen.windowLeft);
    // The window is closed so that the next `instance()` builds it again from the new screen
    // values.
    Window1::instance().Close();
  }
}

TEST_F(Window1Test, HasItsTwelveControlsInTheirOrderWithTheirDesign) {
  struct CanvasRow {
    const char* name;
    int left, top, width, height;
    bool visible;
    const char* helpTag;
  };
  // Canvases and timers are interleaved in the controls' order; timer rows carry zeros that are
  // never compared.
  const CanvasRow canvases[] = {
      {"blatt", 1, 71, 420, 600, true, ""},     {"drucken", 300, 12, 50, 50, false, "Print"},
      {"aus", 4, 4, 16, 16, true, ""},          {"loeschen", 192, 12, 50, 50, false, "New"},
      {"Timer1", 0, 0, 0, 0, false, ""},        {"Timer2", 0, 0, 0, 0, false, ""},
      {"hilfe", 372, 12, 42, 50, true, "Help"}, {"Canvas1", 35, 12, 150, 30, true, ""},
      {"Canvas2", 35, 44, 150, 15, true, ""},   {"sichern", 246, 12, 50, 50, false, "PDF"},
      {"Timer3", 0, 0, 0, 0, false, ""},        {"Canvas3", 5, 64, 410, 5, false, ""},
  };
  Window1& window = Window1::instance();
  ASSERT_EQ(window.Controls().size(), std::size(canvases));
  for (size_t i = 0; i < std::size(canvases); ++i) {
    const CanvasRow& row = canvases[i];
    SCOPED_TRACE(row.name);
    EXPECT_EQ(window.Controls()[i]->Name(), row.name);
    auto* canvas = dynamic_cast<fw::Canvas*>(window.Controls()[i].get());
    // Any control that is not a canvas must be a timer, and it skips the geometry checks.
    if (canvas == nullptr) {
      EXPECT_NE(dynamic_cast<fw::Timer*>(window.Controls()[i].get()), nullptr);
      continue;
    }
    EXPECT_EQ(canvas->Left(), row.left);
    EXPECT_EQ(canvas->Top(), row.top);
    EXPECT_EQ(canvas->Width(), row.width);
    EXPECT_EQ(canvas->Height(), row.height);
    EXPECT_EQ(canvas->Visible(), row.visible);
    EXPECT_EQ(canvas->HelpTag(), row.helpTag);
    EXPECT_TRUE(canvas->Enabled());
    EXPECT_FALSE(canvas->AcceptFocus());
    // Only the page is double-buffered and painted without erasing.
    EXPECT_EQ(canvas->DoubleBuffer(), std::string(row.name) == "blatt");
    EXPECT_EQ(canvas->EraseBackground(), std::string(row.name) != "blatt");
  }
  EXPECT_EQ(window.aus().Backdrop(), ProjectPictures::ledA());
  EXPECT_EQ(window.Canvas1().Backdrop(), ProjectPictures::titel1());
  EXPECT_EQ(window.blatt().Backdrop(), nullptr);
}

TEST_F(Window1Test, ArmsOnlyTimer1AsASingleShotOfOneSecond) {
  Window1& window = Window1::instance();
  struct TimerRow {
    fw::Timer& timer;
    int32_t mode, period;
  };
  // Only Timer1 starts armed; the other two keep their periods but are off.
  const TimerRow timers[] = {{window.Timer1(), fw::Timer::kModeSingle, 1000},
                             {window.Timer2(), fw::Timer::kModeOff, 200},
                             {window.Timer3(), fw::Timer::kModeOff, 500}};
  for (const TimerRow& row : timers) {
    SCOPED_TRACE(row.timer.Name());
    EXPECT_EQ(row.timer.Mode(), row.mode);
    EXPECT_EQ(row.timer.Period(), row.period);
    EXPECT_EQ(row.timer.Running(), row.mode != fw::Timer::kModeOff);
  }
  // Its one firing makes sure the store folder is there again, then it is off.
  std::filesystem::remove_all(store());
  EXPECT_TRUE(window.Timer1().FireNow());
  EXPECT_TRUE(std::filesystem::is_directory(store()));
  EXPECT_EQ(window.Timer1().Mode(), fw::Timer::kModeOff);
  // An off timer does not fire.
  EXPECT_FALSE(window.Timer2().FireNow());
}

TEST_F(Window1Test, OpenSetsThePageStateAndMakesTheStore) {
  Window1& window = Window1::instance();
  // The page margins start at 20, and the page picture below matches the 380 by 560 inner area.
  EXPECT_EQ(window.randx, 20);
  EXPECT_EQ(window.randy, 20);
  EXPECT_EQ(window.randw, 380);
  EXPECT_EQ(window.randh, 560);
  EXPECT_EQ(window.ma, 20);
  EXPECT_EQ(window.mb, 20);
  EXPECT_EQ(window.aw, 1);
  EXPECT_EQ(window.ah, 1);
  EXPECT_EQ(window.wo, 1);
  EXPECT_EQ(window.z, 0);
  EXPECT_EQ(window.q, 0);
  EXPECT_EQ(window.f, nullptr);
  EXPECT_EQ(window.pdfbild, nullptr);
  ASSERT_NE(window.blattB, nullptr);
  EXPECT_EQ(window.blattB->Width(), 380);
  EXPECT_EQ(window.blattB->Height(), 560);
  // Each per-picture array holds 251 entries.
  for (const auto* array : {&window.x, &window.y, &window.w, &window.h, &window.tx, &window.ty})
    EXPECT_EQ(array->size(), 251u);
  EXPECT_EQ(window.t.size(), 251u);
  ASSERT_NE(window.ff, nullptr);
  EXPECT_EQ(window.ff->Path(), store());
  EXPECT_TRUE(std::filesystem::is_directory(store()));
}

// A store left by an earlier run is taken over rather than emptied, and `Close` does not discard
// it, unlike the close light.
TEST_F(Window1Test, KeepsAStoreLeftByAnEarlierRunAndClosingLeavesItAlone) {
  std::filesystem::create_directories(store());
  std::ofstream(store() / "Bild0") << "left behind";
  Window1& window = Window1::instance();
  ASSERT_TRUE(std::filesystem::exists(store() / "Bild0"));
  window.Close();
  EXPECT_TRUE(std::filesystem::exists(store() / "Bild0"));
  // After `Close`, no `Window1` stays open.
  EXPECT_EQ(fw::Window::Open<Window1>(), nullptr);
  // The next reference builds a fresh main window, which takes up the store's picture.
  EXPECT_EQ(Window1::instance().z, 1);
}

TEST_F(Window1Test, DraggingTheTopStripKeepsThePressPointUnderTheMouse) {
  struct DragCase {
    const char* where;
    int pressX, pressY, dragY;
    bool moves;
  };
  // Only the pointer's position when the move arrives decides: a margin press moved to y 118
  // drags, while one moved to y 119 does not.
  const DragCase cases[] = {
      {"toolbar strip", 100, 30, 30, true},
      {"left margin above 119", 0, 100, 118, true},
      {"right margin above 119", 421, 110, 110, true},
      {"left margin, dragged to 119", 0, 100, 119, false},
      {"left margin below 119", 0, 300, 300, false},
      {"bottom margin", 200, 671, 671, false},
  };
  for (const DragCase& drag : cases) {
    SCOPED_TRACE(drag.where);
    Window1& window = Window1::instance();
    window.Left(300);
    window.Top(40);
    // The press records its point in `schiebX` and `schiebY`.
    sendMouse(QEvent::MouseButtonPress, drag.pressX, drag.pressY, Qt::LeftButton);
    EXPECT_EQ(window.schiebX, drag.pressX);
    EXPECT_EQ(window.schiebY, drag.pressY);
    // The new place comes from the system's mouse position, also beyond the screen.
    desktop->mouse = {-50, 2000};
    sendMouse(QEvent::MouseMove, drag.pressX + 7, drag.dragY, Qt::LeftButton);
    sendMouse(QEvent::MouseButtonRelease, drag.pressX + 7, drag.dragY, Qt::NoButton);
    // The new place is the system mouse minus the press point; for example, a press at (100, 30)
    // with the mouse at (−50, 2000) gives left −150 and top 1970.
    EXPECT_EQ(window.Left(), drag.moves ? -50 - drag.pressX : 300);
    EXPECT_EQ(window.Top(), drag.moves ? 2000 - drag.pressY : 40);
  }
}

TEST_F(Window1Test, PaintsTheToolbarLineAtY70) {
  QImage shown = Window1::instance().Grab();
  for (int x : {0, 200, 421}) {
    SCOPED_TRACE(x);
    // A black line crosses the window at y 70, at its left edge, middle and right edge.
    EXPECT_EQ(shown.pixelColor(x, 70), QColor(Qt::black));
  }
}

TEST_F(Window1Test, ActivatingDrawsTheLinkStripsNormalLookAt10And0) {
  Window1& window = Window1::instance();
  auto t3 = ProjectPictures::t3();
  ASSERT_NE(t3, nullptr);
  QEvent activate(QEvent::WindowActivate);
  // Activation draws the link strip's `t3` picture 10 pixels from its left edge.
  QApplication::sendEvent(window.Widget(), &activate);
  QImage strip = window.Canvas2().Grab();
  const QImage& look = t3->Image();
  for (QPoint at : {QPoint(0, 0), QPoint(look.width() / 2, look.height() / 2),
                    QPoint(look.width() - 1, look.height() - 1)}) {
    // Sample points that fall outside the strip after the shift are skipped.
    if (at.x() + 10 >= strip.width() || at.y() >= strip.height()) continue;
    EXPECT_EQ(strip.pixel(at.x() + 10, at.y()), look.pixel(at)) << at.x() << "," << at.y();
  }
}

TEST_F(Window1Test, StoreOperationsWorkOnThePictureUnderEdit) {
  Window1& window = Window1::instance();
  auto wide = fw::NewPicture(1000, 400);
  // The picture is stored as entry 2 and read back with `wo` = 3, halved in size to 500 by 200.
  window.sichernO(wide, 2);
  window.wo = 3;
  auto loaded = window.bild_holen();
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->Width(), 500);
  EXPECT_EQ(loaded->Height(), 200);
  window.bild_sichern(fw::NewPicture(600, 30));
  EXPECT_EQ(window.bild_holen()->Width(), 600);
  // Scaling 1000 by 400 into 48 by 48 keeps the ratio: 400 × 48 / 1000 = 19.2, giving 19.
  EXPECT_EQ(window.skalieren(wide, 48, 48)->Height(), 19);
  // A picture that already fits the box comes back as the same object.
  EXPECT_EQ(window.skalierenO(loaded, 500, 500), loaded);
  // Discarding moves the store under the trash's files folder with a dated name.
  window.ordner_weg();
  EXPECT_FALSE(std::filesystem::exists(store()));
  EXPECT_TRUE(std::filesystem::is_directory(desktop->trashFolder / "files" / "Tempo7-3-9-5-3"));
}

// A file replaces the temporary folder, so no store can be made; saving, reading, discarding and
// the timer must all still return normally, and reading gives `nullptr`.
TEST_F(Window1Test, OpensAndKeepsRunningWhenTheStoreCannotBeMade) {
  std::filesystem::remove_all(desktop->temporaryFolder);
  std::ofstream(desktop->temporaryFolder) << "a file where the temporary folder should be";
  Window1& window = Window1::instance();
  EXPECT_TRUE(window.Widget()->isVisible());
  window.sichernO(fw::NewPicture(10, 10), 0);
  EXPECT_EQ(window.bild_holen(), nullptr);
  window.ordner_weg();
  EXPECT_TRUE(window.Timer1().FireNow());
}

}  // namespace
