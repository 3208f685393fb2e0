#include <gtest/gtest.h>

#include <QPoint>
#include <QWidget>
#include <filesystem>
#include <functional>

#include "EditingFixture.h"
#include "editing/fenster2.h"
#include "editing/fenster3.h"
#include "editing/fenster4.h"
#include "editing/fenster5.h"
#include "framework/core/FolderItem.h"
#include "framework/core/SystemServices.h"
#include "framework/gui/Canvas.h"
#include "framework/media/Picture.h"
#include "gui_support/ButtonGestures.h"
#include "page/Window1.h"

// The editing windows open over the page, and a person who pressed the wrong button slides
// off it onto the preview before letting go: nothing may be deleted, turned or cropped then.
namespace {

namespace fs = std::filesystem;

class EditingButtonsTest : public editingtest::EditingFixture {
protected:
  // The tool window for the first of two pictures of 300 x 200, past its opening click.
  fenster2& toolWindow() {
    Window1& main = pageOf({editingtest::cornered(300, 200, qRgb(10, 130, 60)),
                            pagetest::solidPicture(300, 200, qRgb(0, 0, 200))});
    clickAt(main.blatt(), 100, 100);
    fenster2& tool = fenster2::instance();
    activate(tool);
    pastTheOpening();
    return tool;
  }
  // The crop window, opened by the tool window's crop button.
  fenster5& cropWindow() {
    clickAt(toolWindow().knopf6(), 10, 10);
    fenster5& crop = fenster5::instance();
    activate(crop);
    pastTheOpening();
    return crop;
  }
  // The colour window, opened as the tool window's colour button opens it (the button lies
  // hidden above the window).
  fenster4& colourWindow() {
    fenster2& tool = toolWindow();
    tool.knopf5_MouseUp(tool.knopf5(), 0, 0);
    fenster4& colour = fenster4::instance();
    activate(colour);
    pastTheOpening();
    return colour;
  }

  // A window opened by a click takes no press within the double-click interval.
  void pastTheOpening() {
    desktop->ticks +=
        (desktop->doubleClickInterval + 100) * fw::SystemServices::kTicksPerSecond / 1000;
  }
  std::shared_ptr<fw::Picture> stored(int32_t number) const {
    return fw::Picture::Open(fw::FolderItem(storeFile(number)));
  }
};

TEST_F(EditingButtonsTest, APressSlidOffAButtonIsTakenBackAndItsLookFollowsThePointer) {
  const QPoint onThePreview(175, 150);
  const QPoint onTheTopStrip(150, 30);
  const auto turned = [this] {
    const auto first = stored(0);
    return first != nullptr && first->Width() == 200;
  };
  const auto handlesShown = [] {
    const fenster5* crop = fw::Window::Open<fenster5>();
    return crop != nullptr && crop->ve().Visible();
  };
  struct ButtonCase {
    const char* name;
    std::function<fw::Canvas&()> button;  // opens its window
    QPoint away;                          // in the window's coordinates
    std::function<bool()> acted;
  };
  const ButtonCase cases[] = {
      {"delete", [this]() -> fw::Canvas& { return toolWindow().knopf1(); }, onThePreview,
       [this] { return !fs::exists(storeFile(1)); }},
      {"turn right", [this]() -> fw::Canvas& { return toolWindow().knopf2(); }, onThePreview,
       turned},
      {"turn left", [this]() -> fw::Canvas& { return toolWindow().knopf3(); }, onThePreview,
       turned},
      {"caption", [this]() -> fw::Canvas& { return toolWindow().knopf4(); }, onThePreview,
       [] {
         const fenster3* caption = fw::Window::Open<fenster3>();
         return caption != nullptr && caption->Widget()->isVisible();
       }},
      {"crop", [this]() -> fw::Canvas& { return toolWindow().knopf6(); }, onThePreview,
       [] { return fw::Window::Open<fenster5>() != nullptr; }},
      // Undo shows the handles that a preview of the crop hid.
      {"crop window's undo",
       [this]() -> fw::Canvas& {
         fenster5& crop = cropWindow();
         crop.ve().Visible(false);
         return crop.und();
       },
       onTheTopStrip, handlesShown},
      {"crop window's preview", [this]() -> fw::Canvas& { return cropWindow().gut(); },
       onTheTopStrip, [&handlesShown] { return !handlesShown(); }},
      {"colour window's undo",
       [this]() -> fw::Canvas& {
         fenster4& colour = colourWindow();
         colour.led1().Left(100);
         return colour.und();
       },
       onThePreview,
       [] {
         const fenster4* colour = fw::Window::Open<fenster4>();
         return colour != nullptr && colour->led1().Left() == 82;
       }},
  };
  for (const ButtonCase& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::ExpectASlidOffPressTakenBack(c.button(), c.away, c.acted);
    fw::Window::CloseAll();
    fs::remove_all(store());
  }
}

}  // namespace
