/*
 * Exercises BevelButton through a ButtonWindow, clicking and dragging on its Qt widget with QTest
 * and reading pixels from the window's grab. The fixture makes the window with Window::Implicit
 * before each test and closes every window after, so each test starts from the same laid-out
 * button. Action is bound to record the button it was raised with.
 */
#include "framework/gui/BevelButton.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <string>
#include <vector>

#include "framework/gui/Window.h"

namespace {

using fw::BevelButton;
using fw::Color;
using fw::Window;

// A 200 x 100 window of blue surface holding one button of 120 x 24 at (40, 30): red with
// a white caption.
class ButtonWindow : public Window {
public:
  BevelButton* button = nullptr;
  // Each Action appends the button it came with, so the tests check both how many actions came and
  // from which button.
  std::vector<BevelButton*> pressed;

protected:
  void Layout() override {
    Frame(kFramePlainBox);
    Width(200);
    Height(100);
    BackColor(Color{0, 0, 200});
    HasBackColor(true);
  }
  void CreateControls() override {
    button = &NewControl<BevelButton>("button");
    button->Left(40);
    button->Top(30);
    button->Width(120);
    button->Height(24);
    button->Caption("Wei\xC3\x9F");
    button->TextColor(Color{255, 255, 255});
    button->BackColor(Color{255, 0, 0});
    button->HasBackColor(true);
    button->Visible(true);
    button->Action = [this](BevelButton& b) { pressed.push_back(&b); };
  }
};

class BevelButtonTest : public testing::Test {
protected:
  void SetUp() override {
    window = &Window::Implicit<ButtonWindow>();
    // Handles what making the window left queued before a test drives the widget.
    QCoreApplication::processEvents();
  }
  void TearDown() override { Window::CloseAll(); }

  QWidget* widget() const { return window->button->Widget(); }

  ButtonWindow* window = nullptr;
};

TEST_F(BevelButtonTest, AClickRaisesActionWithTheButton) {
  QTest::mouseClick(widget(), Qt::LeftButton);
  ASSERT_EQ(window->pressed.size(), 1U);
  EXPECT_EQ(window->pressed[0], window->button);
}

// A press slid off the button is taken back, and the pressed look follows the pointer.
TEST_F(BevelButtonTest, ActionNeedsAnEnabledButtonAndTheReleaseInsideIt) {
  // Widget coordinates: (60, 12) lies within the 120 x 24 button, while (130, 12) is past its
  // right edge at 119.
  const QPoint inside(60, 12);
  const QPoint beside(130, 12);
  struct Case {
    const char* name;
    bool enabled;
    std::vector<QPoint> heldMoves;  // the release comes at the last, or where the press was
    size_t actions;
  };
  const Case cases[] = {
      {"inside", true, {}, 1},
      {"released beside it", true, {beside}, 0},
      {"slid off and back", true, {beside, inside}, 1},
      {"disabled", false, {}, 0},
  };
  const auto* button = static_cast<const QAbstractButton*>(widget());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    window->pressed.clear();
    window->button->Enabled(c.enabled);
    QTest::mousePress(widget(), Qt::LeftButton, {}, inside);
    for (const QPoint& to : c.heldMoves) {
      QTest::mouseMove(widget(), to);
      EXPECT_EQ(button->isDown(), to == inside);
    }
    QTest::mouseRelease(widget(), Qt::LeftButton, {},
                        c.heldMoves.empty() ? inside : c.heldMoves.back());
    EXPECT_EQ(window->pressed.size(), c.actions);
  }
}

// Flat: every edge pixel is the back colour, and the caption's white sits in the middle.
TEST_F(BevelButtonTest, PaintsItsBackColourFlatWithTheCaptionCentred) {
  const QImage shot = window->Grab().convertToFormat(QImage::Format_RGB32);
  const QRect button(40, 30, 120, 24);
  // Starting each bound at the opposite edge (159 and 40) means they cross only once a caption
  // pixel is seen, so the assertion below catches an empty caption.
  int inkLeft = button.right();
  int inkRight = button.left();
  for (int y = button.top(); y <= button.bottom(); ++y) {
    for (int x = button.left(); x <= button.right(); ++x) {
      const QRgb pixel = shot.pixel(x, y);
      const bool edge = y == button.top() || y == button.bottom() || x == button.left() ||
                        x == button.right();
      if (edge) {
        EXPECT_EQ(pixel, qRgb(255, 0, 0)) << x << "," << y;
      }
      // White has green 255 while the red button and blue surface have green 0, so a green above
      // 128 marks caption ink.
      if (qGreen(pixel) > 128) {
        inkLeft = std::min(inkLeft, x);
        inkRight = std::max(inkRight, x);
      }
    }
  }
  ASSERT_LT(inkLeft, inkRight) << "no caption drawn";
  const int inkCentre = (inkLeft + inkRight) / 2;
  // The button's centre x is (40 + 159) / 2 = 99, and the ink centre may lie 3 pixels either side
  // of it.
  EXPECT_NEAR(inkCentre, button.center().x(), 3);
  // (39, 30), just left of the button, must still be surface blue, so the button paints nothing
  // outside its rectangle.
  EXPECT_EQ(shot.pixel(button.left() - 1, button.top()), qRgb(0, 0, 200));
}

TEST_F(BevelButtonTest, WithoutBackColourTheStylesButtonColourFills) {
  window->button->HasBackColor(false);
  const QImage shot = window->Grab().convertToFormat(QImage::Format_RGB32);
  // (41, 31) is one pixel in from the button's top-left corner.
  EXPECT_EQ(shot.pixel(41, 31), widget()->palette().color(QPalette::Button).rgb());
}

TEST_F(BevelButtonTest, KeepsItsSettings) {
  BevelButton& button = *window->button;
  const auto* qtButton = static_cast<QAbstractButton*>(widget());
  EXPECT_EQ(button.Caption(), "Wei\xC3\x9F");
  EXPECT_EQ(qtButton->text(), QString::fromUtf8("Wei\xC3\x9F"));
  EXPECT_EQ(button.Left(), 40);
  EXPECT_EQ(button.Top(), 30);
  EXPECT_EQ(button.Width(), 120);
  EXPECT_EQ(button.Height(), 24);
  // Focus is off by default, and the Qt widget carries this as Qt::NoFocus.
  EXPECT_FALSE(button.AcceptFocus());
  EXPECT_EQ(widget()->focusPolicy(), Qt::NoFocus);
  button.AcceptFocus(true);
  EXPECT_TRUE(button.AcceptFocus());
  button.TextFont("Arial");
  EXPECT_EQ(button.TextFont(), "Arial");
  EXPECT_EQ(widget()->font().family(), QStringLiteral("Arial"));
  button.Visible(false);
  EXPECT_FALSE(widget()->isVisible());
}

}  // namespace
