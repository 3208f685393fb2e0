#include <gtest/gtest.h>

#include <QLineEdit>
#include <QWidget>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "EditingFixture.h"
#include "editing/fenster2.h"
#include "editing/fenster3.h"
#include "editing/fenster5.h"
#include "framework/core/FolderItem.h"
#include "framework/core/SystemServices.h"
#include "framework/gui/Canvas.h"
#include "framework/media/Picture.h"
#include "gui_support/DesktopMouse.h"
#include "page/Window1.h"
#include "support/FileContents.h"

// Many people open things with a double-click. On a picture of the page's top row the tool
// window opens over the pointer, held 75 pixels below the main window's top, so the second
// click lands on one of its buttons; a delete cannot be undone.
namespace {

namespace fs = std::filesystem;

// Milliseconds between the two clicks of a person's double-click, as in the trial.
constexpr int32_t kBetweenClicks = 120;

class DoubleClickTest : public editingtest::EditingFixture {
protected:
  // A 2 x 2 page of landscape pictures, each of its own colour.
  Window1& fourPictures() {
    return pageOf({pagetest::solidPicture(300, 200, qRgb(200, 30, 30)),
                   pagetest::solidPicture(300, 200, qRgb(30, 200, 30)),
                   pagetest::solidPicture(300, 200, qRgb(30, 30, 200)),
                   pagetest::solidPicture(300, 200, qRgb(200, 200, 30))});
  }
  std::vector<std::string> storeBytes() const {
    std::vector<std::string> bytes;
    for (const auto& entry : fs::directory_iterator(store()))
      bytes.push_back(entry.path().filename().string() + ":" + testsupport::BytesOf(entry.path()));
    std::sort(bytes.begin(), bytes.end());
    return bytes;
  }
  int storedPictures() const {
    const fs::directory_iterator entries(store());
    return static_cast<int>(std::distance(begin(entries), end(entries)));
  }
  // The program's clock and the window system's run on past the double-click interval.
  void pastTheInterval() {
    const int32_t later = desktop->doubleClickInterval + 100;
    desktop->ticks += later * fw::SystemServices::kTicksPerSecond / 1000;
    mouse.AdvanceClock(later);
  }

  testsupport::DesktopMouse mouse;
};

TEST_F(DoubleClickTest, ADoubleClickOpensTheToolWindowAndOnlyALaterPressOnItsButtonActs) {
  struct Case {
    const char* what;
    int x, y;  // on the page canvas, in a picture of the top row
    fw::Canvas& (fenster2::*button)() const;
    std::function<bool()> acted;
  };
  // The right-hand pictures open the tool window against the main window's right edge.
  const auto turnedSecond = [this] {
    const auto second = fw::Picture::Open(fw::FolderItem(storeFile(1)));
    return second != nullptr && second->Width() == 200;
  };
  const Case cases[] = {
      {"delete", 100, 40, &fenster2::knopf1, [this] { return storedPictures() == 3; }},
      {"turn right", 230, 40, &fenster2::knopf2,
       turnedSecond},
      {"turn left", 280, 40, &fenster2::knopf3,
       turnedSecond},
      {"caption", 330, 40, &fenster2::knopf4,
       [] {
         const fenster3* caption = fw::Window::Open<fenster3>();
         return caption != nullptr && caption->Widget()->isVisible();
       }},
      {"crop", 372, 40, &fenster2::knopf6, [] { return fw::Window::Open<fenster5>() != nullptr; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Window1& main = fourPictures();
    const std::vector<std::string> before = storeBytes();
    const QPoint at = main.blatt().Widget()->mapToGlobal(QPoint(c.x, c.y));

    mouse.AdvanceClock(5000);
    mouse.Click(at);
    fenster2* tool = fw::Window::Open<fenster2>();
    ASSERT_NE(tool, nullptr);
    // The window that opened lies under the pointer with the button there.
    ASSERT_EQ(tool->Widget()->childAt(tool->Widget()->mapFromGlobal(at)), (tool->*c.button)().Widget());
    mouse.AdvanceClock(kBetweenClicks);
    mouse.Click(at);

    ASSERT_EQ(fw::Window::Open<fenster2>(), tool) << "the tool window stays open";
    EXPECT_TRUE(tool->Widget()->isVisible());
    EXPECT_EQ(storeBytes(), before);
    EXPECT_FALSE(c.acted());

    // A press once the interval has passed is the person's own.
    pastTheInterval();
    mouse.Click(at);
    EXPECT_TRUE(c.acted());
    fw::Window::CloseAll();
    fs::remove_all(store());
  }
}

// The windows a tool window button opens take its place, so a double-click on the caption
// button lands in the caption window's text field, where a double-click chooses a word that
// the next key replaces.
TEST_F(DoubleClickTest, ADoubleClickOnTheCaptionButtonChoosesNothingOfTheCaption) {
  Window1& main = fourPictures();
  main.t[1] = "Urlaub am Meer";
  mouse.AdvanceClock(5000);
  mouse.Click(main.blatt().Widget()->mapToGlobal(QPoint(100, 200)));
  fenster2* tool = fw::Window::Open<fenster2>();
  ASSERT_NE(tool, nullptr);
  pastTheInterval();

  const QPoint at = tool->knopf4().Widget()->mapToGlobal(QPoint(24, 20));
  mouse.Click(at);
  fenster3* caption = fw::Window::Open<fenster3>();
  ASSERT_NE(caption, nullptr);
  ASSERT_TRUE(caption->Widget()->isVisible());
  ASSERT_EQ(caption->Widget()->childAt(caption->Widget()->mapFromGlobal(at)), caption->edit1().Widget());
  mouse.AdvanceClock(kBetweenClicks);
  mouse.Click(at);

  const auto* field = qobject_cast<QLineEdit*>(caption->edit1().Widget());
  ASSERT_NE(field, nullptr);
  EXPECT_FALSE(field->hasSelectedText()) << field->selectedText().toStdString();
  EXPECT_EQ(caption->edit1().Text(), "Urlaub am Meer");
}

}  // namespace
