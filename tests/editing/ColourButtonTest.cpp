#include <gtest/gtest.h>

#include <QWidget>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>

#include "EditingFixture.h"
#include "editing/fenster2.h"
#include "editing/fenster4.h"
#include "framework/gui/Window.h"
#include "page/Window1.h"

namespace {

using editingtest::cornered;

struct Placement {
  std::string name;
  int32_t pictureHeight;  // of the 300 wide store picture; the preview is fitted to 350 wide
  int32_t toolTop;
  int32_t colourHeight;
  int32_t colourTop;
};

void PrintTo(const Placement& c, std::ostream* out) { *out << c.name; }

class ColourButton : public editingtest::EditingFixture,
                     public testing::WithParamInterface<Placement> {};

// The colour button is hidden and disabled in the tool window's design, so its release is
// reached through its handler. The main window stands at Top 100 with Height 672.
TEST_P(ColourButton, PutsTheColourWindowInTheToolWindowsPlace) {
  const Placement& c = GetParam();
  Window1& main = pageOf({cornered(300, c.pictureHeight, qRgb(10, 130, 60))});
  ASSERT_EQ(main.Top(), 100);
  ASSERT_EQ(main.Height(), 672);
  clickAt(main.blatt(), 100, 100);
  fenster2* tool = fw::Window::Open<fenster2>();
  ASSERT_NE(tool, nullptr);
  EXPECT_FALSE(tool->knopf5().Visible());
  EXPECT_FALSE(tool->knopf5().Enabled());
  // The click handed the picture under edit to the colour window, which waits hidden.
  ASSERT_NE(fw::Window::Open<fenster4>(), nullptr);
  EXPECT_EQ(fenster4::instance().bild, main.fbild);
  EXPECT_FALSE(fenster4::instance().Visible());

  tool->Top(c.toolTop);
  const int32_t left = tool->Left();
  const auto picture = tool->bild;
  tool->knopf5_MouseUp(tool->knopf5(), 0, 0);

  EXPECT_EQ(fw::Window::Open<fenster2>(), nullptr);
  fenster4* colour = fw::Window::Open<fenster4>();
  ASSERT_NE(colour, nullptr);
  EXPECT_TRUE(colour->Widget()->isVisible());
  EXPECT_EQ(colour->Left(), left);
  EXPECT_EQ(colour->Height(), c.colourHeight);
  EXPECT_EQ(colour->Canvas1().Height(), c.colourHeight - 100);
  EXPECT_EQ(colour->Top(), c.colourTop);
  EXPECT_EQ(colour->bild, picture);
}

INSTANTIATE_TEST_SUITE_P(
    fenster2, ColourButton,
    testing::Values(
        // 100 + 672 + 5 - 450: raised until its bottom lies 5 below the main window's.
        Placement{"SquareLowDown", 300, 400, 450, 327},
        Placement{"SquareHighUp", 300, 200, 450, 200},
        // A preview 233 high: the window is 333 high and fits below the tool window's top.
        Placement{"LandscapeLowDown", 200, 400, 333, 400},
        Placement{"LandscapeRaised", 200, 500, 333, 444}),
    [](const testing::TestParamInfo<Placement>& info) { return info.param.name; });

}  // namespace
