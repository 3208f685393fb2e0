#include <gtest/gtest.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QScreen>
#include <QColor>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "desktop/ScreenPictures.h"
#include "desktop/StartedProgram.h"
#include "desktop/ToolWindowLooks.h"
#include "desktop/XActions.h"

// The program as a user starts it, on the X display and under the window manager that the
// test's script (under-window-manager.sh) starts: its runtime picks the xcb platform
// itself, the pointer clicks through the X server (xdotool), and the screen is read by
// this process, another X client, so what is checked is what a user sees, after the
// window manager has framed and placed the windows.
namespace {

namespace fs = std::filesystem;
using xactions::ClickAt;
using xactions::PointerTo;
using xactions::WaitUntil;

// How long a window may take to appear, and then to show its content; a window that
// paints at all does so within a few frames, one that waits for a move does not. A wait
// ends as soon as the window is there: the bound is for a busy machine.
constexpr auto kAppearing = std::chrono::seconds(20);
constexpr auto kShowing = std::chrono::seconds(2);

// Places in the two windows, in their content's coordinates: the help button's middle
// (its canvas lies at 372, 12 at 42 x 50), and "zurück" in the help window (at 81, 367
// at 245 x 22).
constexpr int kHelpButtonX = 393;
constexpr int kHelpButtonY = 37;
constexpr int kBackButtonX = 203;
constexpr int kBackButtonY = 378;
// Where the help window shows nothing but its backdrop: the strip above its pictures
// (they begin 32 pixels down) and the one left of its texts (35 pixels in).
const QRect kHelpTopStrip(0, 0, 406, 32);
const QRect kHelpLeftStrip(0, 0, 35, 409);
// The main window's backdrop above its close light, which sits 4 pixels down.
const QRect kMainTopStrip(0, 0, 422, 4);

QImage screenPart(const QRect& area) {
  return QGuiApplication::primaryScreen()
      ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
      .toImage();
}

class ProgramOnScreenTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"))
        << "these tests need an X display with a window manager: run them through "
           "tests/desktop/under-window-manager.sh";
    ASSERT_FALSE(mBackdrop.isNull());
    ASSERT_TRUE(mProgram.Started());
  }

  // How far the screen's part of a window differs from the backdrop that lies there; what
  // is left after waiting up to kShowing for the two to agree.
  double differenceFromBackdrop(const QRect& content, const QRect& strip) const {
    double difference = 255.0;
    WaitUntil(
        [&] {
          difference = screenpictures::MeanDifference(screenPart(strip.translated(content.topLeft())),
                                      mBackdrop.copy(strip));
          return difference < 1.0;
        },
        kShowing);
    return difference;
  }

  const QImage mBackdrop{QString::fromStdString(
      (fs::path(BILDSEITE_SOURCE_DIR) / "resources" / "hinter.png").string())};
  StartedProgram mProgram;
};

TEST_F(ProgramOnScreenTest, HelpWindowOpenedByARealClickShowsItsContentAtOnce) {
  const std::optional<QRect> main = mProgram.AwaitWindow("bildseite", kAppearing);
  ASSERT_TRUE(main.has_value()) << mProgram.Output();
  EXPECT_LT(differenceFromBackdrop(*main, kMainTopStrip), 1.0);
  EXPECT_LT(screenpictures::BlackShare(screenPart(*main)), 0.05);

  // Opened, sent back with "zurück", and opened again: both times it shows at once.
  for (int opening = 1; opening <= 2; ++opening) {
    SCOPED_TRACE(opening);
    ClickAt(main->topLeft() + QPoint(kHelpButtonX, kHelpButtonY));
    const std::optional<QRect> help = mProgram.AwaitWindow("Ohne Titel", kAppearing);
    ASSERT_TRUE(help.has_value()) << mProgram.Output();
    EXPECT_LT(differenceFromBackdrop(*help, kHelpTopStrip), 1.0);
    EXPECT_LT(differenceFromBackdrop(*help, kHelpLeftStrip), 1.0);
    EXPECT_LT(screenpictures::BlackShare(screenPart(*help)), 0.3) << "the buttons are black, the rest is not";

    ClickAt(help->topLeft() + QPoint(kBackButtonX, kBackButtonY));
    EXPECT_TRUE(WaitUntil([&] { return mProgram.VisibleWindows("Ohne Titel").empty(); },
                          kAppearing));
  }
  EXPECT_TRUE(mProgram.Running()) << mProgram.Output();
}

// Where the page canvas lies in the main window's content, and the tool window's buttons
// (the first the delete, the last the crop) and preview (from 62 down).
const QPoint kPageCanvas(1, 71);
const QRect kToolButtons = toolwindowlooks::kButtons;
const QPoint kFirstButton(102, 32);
const QRect kFirstButtonArea(78, 8, 48, 48);
const QRect kLastButtonArea(293, 8, 48, 48);
constexpr int kPreviewTop = 62;
// The help button's canvas in the main window's content.
const QRect kHelpButtonArea(372, 12, 42, 50);
// Far left on the screen: outside the main window (at the screen's right) and the tool
// window (which lies at most 5 pixels left of the main window).
const QPoint kAwayFromTheWindows(40, 900);
// Beyond the desktop's double-click interval (Qt's 400 ms where none is set), after which a
// window opened by a click takes presses.
constexpr auto kPastTheDoubleClickInterval = std::chrono::milliseconds(800);
// How many pixels of a button's look its hover look changes at the least.
constexpr int kHoverPixels = 50;
// The colour of the store's pictures, and how close, summed over the channels, the screen
// shows it.
const QColor kPictureColour(200, 40, 40);
constexpr int kNear = 40;

// The store a program left with these pictures, which the program shows at its start. It
// is in the store's own format (binary PPM, as the program writes it): a file in another
// format the program converts after its start, which would change the store under a test
// that compares it.
std::function<void(const fs::path&)> storeOf(int count, QSize size) {
  return [count, size](const fs::path& temporary) {
    const fs::path own = temporary / ("bildseite-" + std::to_string(::geteuid()));
    fs::create_directories(own / "Tempo");
    fs::permissions(own, fs::perms::owner_all, fs::perm_options::replace);
    std::string file =
        "P6\n" + std::to_string(size.width()) + " " + std::to_string(size.height()) + "\n255\n";
    for (int pixel = 0; pixel < size.width() * size.height(); ++pixel) {
      file += {static_cast<char>(kPictureColour.red()), static_cast<char>(kPictureColour.green()),
               static_cast<char>(kPictureColour.blue())};
    }
    for (int i = 0; i < count; ++i)
      std::ofstream(own / "Tempo" / ("Bild" + std::to_string(i)), std::ios::binary) << file;
  };
}

// Waits until the page shows a picture at that point of the screen, with the pointer away
// from it (Xvfb's screen shows the pointer too).
bool pageShowsAPictureAt(QPoint point) {
  PointerTo(kAwayFromTheWindows);
  return WaitUntil(
      [&] { return screenpictures::Near(screenpictures::ColourAt(point), kPictureColour, kNear); },
      kAppearing);
}

// Xvfb's screen shows the pointer as well. On a button it stands near the lower right
// corner, and the button's look is read from the rest of it, which the pointer (drawn right
// of and below its tip) leaves uncovered.
QPoint pointerSpotOn(const QRect& button) { return button.bottomRight() - QPoint(5, 5); }
QRect lookOf(const QRect& button) { return button.adjusted(0, 0, -12, -12); }

// A part of the screen once it differs from `before` in more than kHoverPixels pixels and
// holds still (the same pixels read twice in a row); a null picture as soon as `gone` holds
// (the window it lies in closed), or when neither came within the bound. The look a pointer
// move gives a button shows that the program has handled that move, and with it every press,
// release and move before it: what they would have done has been done by then.
QImage changedFrom(const QImage& before, const QRect& area, const std::function<bool()>& gone) {
  QImage shown;
  QImage previous;
  const bool changed = WaitUntil(
      [&] {
        if (gone()) return true;
        previous = shown;
        shown = screenpictures::FromScreenFile(area);
        return toolwindowlooks::DifferingPixels(shown, previous) == 0 &&
               toolwindowlooks::DifferingPixels(shown, before) > kHoverPixels;
      },
      kAppearing);
  return changed && !gone() ? shown : QImage();
}

struct PageCase {
  const char* name;
  int pictures;
  QSize picture;
  std::vector<QPoint> clicks;  // on the page canvas: the picture's upper, middle, lower part
};

void PrintTo(const PageCase& page, std::ostream* out) { *out << page.name; }

class ToolWindowOnScreenTest : public ::testing::TestWithParam<PageCase> {};

// Each click on the picture opens the tool window, wherever it lies against the pointer;
// it stays while the pointer moves inside it and goes once the pointer leaves; the
// buttons show their hover look only while the pointer is over one.
TEST_P(ToolWindowOnScreenTest, EveryPartOfThePictureOpensTheToolWindow) {
  ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
  ASSERT_FALSE(screenpictures::FromScreenFile(QRect(0, 0, 1, 1)).isNull())
      << "run through tests/desktop/under-window-manager.sh, which gives Xvfb a screen file";
  const PageCase& page = GetParam();
  StartedProgram program(storeOf(page.pictures, page.picture));
  ASSERT_TRUE(program.Started());
  const std::optional<QRect> main = program.AwaitWindow("bildseite", kAppearing);
  ASSERT_TRUE(main.has_value()) << program.Output();
  ASSERT_TRUE(pageShowsAPictureAt(main->topLeft() + kPageCanvas + page.clicks.front()))
      << "the page did not show its pictures";

  for (const QPoint& click : page.clicks) {
    SCOPED_TRACE("canvas " + std::to_string(click.x()) + ", " + std::to_string(click.y()));
    ClickAt(main->topLeft() + kPageCanvas + click);
    const std::optional<QRect> tool = program.AwaitToolWindow(*main, kAppearing);
    ASSERT_TRUE(tool.has_value()) << "no tool window opened\n" << program.Output();
    const auto closed = [&program] { return program.VisibleWindows("Ohne Titel").empty(); };

    const QRect buttons = kToolButtons.translated(tool->topLeft());
    // The opening look is whole once every button shows its own: compared with the look
    // after the pointer has been over a button and left, it shows whether a button showed
    // its hover look at the opening.
    const QImage atOpening = toolwindowlooks::PaintedButtons(buttons, kPictureColour, true);
    ASSERT_FALSE(atOpening.isNull()) << (closed() ? "closed at once" : "the buttons were not painted");
    // The first button's hover look comes after whatever the opening brought.
    const QRect firstButton = lookOf(kFirstButtonArea.translated(tool->topLeft()));
    PointerTo(pointerSpotOn(kFirstButtonArea.translated(tool->topLeft())));
    const QImage hovered =
        changedFrom(atOpening.copy(lookOf(kFirstButtonArea).translated(-kToolButtons.topLeft())), firstButton, closed);
    ASSERT_FALSE(closed()) << "closed at once";
    ASSERT_FALSE(hovered.isNull()) << "the button under the pointer shows no hover look";
    // Its plain look again once the pointer has moved on to the preview.
    const QPoint onPreview = tool->topLeft() + QPoint(tool->width() / 2,
                                                      (kPreviewTop + tool->height()) / 2);
    PointerTo(onPreview);
    const bool plainAgain = !changedFrom(hovered, firstButton, closed).isNull();
    ASSERT_FALSE(closed()) << "closed with the pointer inside";
    ASSERT_TRUE(plainAgain) << "the button keeps its hover look with the pointer away";
    EXPECT_EQ(toolwindowlooks::DifferingPixels(atOpening, screenpictures::FromScreenFile(buttons)), 0)
        << "a button showed its hover look at the opening";

    PointerTo(kAwayFromTheWindows);
    EXPECT_TRUE(WaitUntil([&] { return program.VisibleWindows("Ohne Titel").empty(); },
                          kAppearing))
        << "stays open with the pointer outside";
  }
  EXPECT_TRUE(program.Running()) << program.Output();
}

// As the store holds them, at most 500 pixels a side: a photo of 500 x 333 alone on the
// page spans canvas y 174 to 426; a panorama of 500 x 75 on a 2 x 2 page spans y 146 to 174
// of the first cell.
INSTANTIATE_TEST_SUITE_P(
    Pages, ToolWindowOnScreenTest,
    testing::Values(PageCase{"Photo", 1, QSize(500, 333), {{152, 200}, {152, 300}, {152, 400}}},
                    PageCase{"Panorama", 4, QSize(500, 75), {{100, 150}, {100, 160}, {100, 170}}}),
    [](const testing::TestParamInfo<PageCase>& info) { return std::string(info.param.name); });

// Each store file's name and bytes.
std::map<std::string, std::string> storeContents(const fs::path& store) {
  std::map<std::string, std::string> contents;
  for (const auto& entry : fs::directory_iterator(store)) {
    std::ifstream in(entry.path(), std::ios::binary);
    contents[entry.path().filename().string()].assign(std::istreambuf_iterator<char>(in), {});
  }
  return contents;
}

// Many people open a picture with a double-click. On a photo of the page's top row the
// tool window opens under the pointer (its top held 75 pixels below the main window's),
// over the delete or a turn button: the second click must change nothing.
TEST(DoubleClickOnScreenTest, ADoubleClickOnATopRowPhotoOpensItsToolWindowAndChangesNothing) {
  ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"))
      << "run through tests/desktop/under-window-manager.sh";
  fs::path store;
  StartedProgram program([&store](const fs::path& temporary) {
    storeOf(4, QSize(300, 200))(temporary);
    store = temporary / ("bildseite-" + std::to_string(::geteuid())) / "Tempo";
  });
  ASSERT_TRUE(program.Started());
  const std::optional<QRect> main = program.AwaitWindow("bildseite", kAppearing);
  ASSERT_TRUE(main.has_value()) << program.Output();
  // Under the delete, the turn-right and the turn-left button of the window that opens, in
  // the top row's cells above their photos, whose middles lie 160 pixels down.
  const std::vector<QPoint> spots{QPoint(100, 40), QPoint(230, 40), QPoint(280, 40)};
  constexpr int kTopRowPhotosMiddle = 160;
  for (const QPoint& spot : spots) {
    const QPoint photo = main->topLeft() + kPageCanvas + QPoint(spot.x(), kTopRowPhotosMiddle);
    ASSERT_TRUE(pageShowsAPictureAt(photo)) << "the page did not show its pictures";
  }
  const std::map<std::string, std::string> before = storeContents(store);

  for (const QPoint& spot : spots) {
    SCOPED_TRACE("canvas " + std::to_string(spot.x()) + ", " + std::to_string(spot.y()));
    const QPoint at = main->topLeft() + kPageCanvas + spot;
    xactions::Xdotool({"mousemove", "--sync", std::to_string(at.x()), std::to_string(at.y()), "click",
                       "--repeat", "2", "--delay", "120", "1"});
    const std::optional<QRect> tool = program.AwaitToolWindow(*main, kAppearing);
    ASSERT_TRUE(tool.has_value()) << "no tool window opened\n" << program.Output();
    // A move onto the crop button, which lies under none of the spots, gives its hover look
    // once the second click has been handled.
    const auto closed = [&program] { return program.VisibleWindows("Ohne Titel").empty(); };
    const QImage painted =
        toolwindowlooks::PaintedButtons(kToolButtons.translated(tool->topLeft()), kPictureColour, true);
    ASSERT_FALSE(painted.isNull()) << (closed() ? "a button acted and closed it" : "the buttons were not painted");
    const QRect lastButton = kLastButtonArea.translated(tool->topLeft());
    const QImage beforeTheMove = painted.copy(lookOf(kLastButtonArea).translated(-kToolButtons.topLeft()));
    PointerTo(pointerSpotOn(lastButton));
    const bool hovered = !changedFrom(beforeTheMove, lookOf(lastButton), closed).isNull();
    EXPECT_FALSE(closed()) << "a button acted and closed it";
    EXPECT_TRUE(hovered || closed()) << "the crop button shows no hover look";
    PointerTo(kAwayFromTheWindows);
    ASSERT_TRUE(WaitUntil([&] { return program.VisibleWindows("Ohne Titel").empty(); }, kAppearing));
    EXPECT_EQ(storeContents(store), before);
  }
  EXPECT_TRUE(program.Running()) << program.Output();
}

// "New" (its canvas at 192, 12, 50 x 50) in the main window's content.
const QPoint kNewButton(217, 37);

// A person who pressed "New" or the tool window's delete by mistake slides off it before
// letting go, onto the page or the preview: the store keeps every picture and the program
// runs on. A plain click on either still acts.
TEST(ButtonsOnScreenTest, APressSlidOffNewOrDeleteChangesNothingAndAClickStillActs) {
  ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"))
      << "run through tests/desktop/under-window-manager.sh";
  fs::path store;
  StartedProgram program([&store](const fs::path& temporary) {
    storeOf(4, QSize(300, 200))(temporary);
    store = temporary / ("bildseite-" + std::to_string(::geteuid())) / "Tempo";
  });
  ASSERT_TRUE(program.Started());
  const std::optional<QRect> main = program.AwaitWindow("bildseite", kAppearing);
  ASSERT_TRUE(main.has_value()) << program.Output();
  const QPoint newButton = main->topLeft() + kNewButton;
  // The lower left picture: the tool window opens with its preview under the pointer.
  const QPoint lowerLeftPicture = main->topLeft() + kPageCanvas + QPoint(100, 400);
  // The page, and with it "New", comes with the first display.
  ASSERT_TRUE(pageShowsAPictureAt(lowerLeftPicture)) << "the page did not show its pictures";
  const std::map<std::string, std::string> before = storeContents(store);
  ASSERT_EQ(before.size(), 4u);

  // The help button's hover look comes once the release has been handled.
  const QRect helpButton = kHelpButtonArea.translated(main->topLeft());
  const QImage helpBefore = toolwindowlooks::StillOnScreen(lookOf(helpButton));
  // Onto the page beside where the next click comes: xdotool waits for a pointer that is
  // to move onto where it stands.
  xactions::PressSlideRelease(newButton, lowerLeftPicture + QPoint(40, 0));
  PointerTo(pointerSpotOn(helpButton));
  EXPECT_FALSE(changedFrom(helpBefore, lookOf(helpButton), [] { return false; }).isNull())
      << "the help button shows no hover look";
  // Compared whole: a listing of the bytes would say no more.
  EXPECT_TRUE(storeContents(store) == before) << "New acted on a release off it";
  ASSERT_TRUE(program.Running()) << program.Output();

  ClickAt(lowerLeftPicture);
  ASSERT_TRUE(program.AwaitToolWindow(*main, kAppearing).has_value())
      << "no tool window opened\n" << program.Output();
  // Past the double-click interval, the window's buttons take presses.
  std::this_thread::sleep_for(kPastTheDoubleClickInterval);
  const std::optional<QRect> tool = program.AwaitToolWindow(*main, kAppearing);
  ASSERT_TRUE(tool.has_value()) << program.Output();
  ASSERT_FALSE(toolwindowlooks::PaintedButtons(kToolButtons.translated(tool->topLeft()), kPictureColour).isNull())
      << "the buttons were not painted";
  const QPoint deleteButton = tool->topLeft() + kFirstButton;
  const QPoint onPreview =
      tool->topLeft() + QPoint(tool->width() / 2, (kPreviewTop + tool->height()) / 2);
  // The crop button's hover look comes once the release has been handled, unless the
  // window went with it.
  const auto closed = [&program] { return program.VisibleWindows("Ohne Titel").empty(); };
  const QRect lastButton = kLastButtonArea.translated(tool->topLeft());
  const QImage cropBefore = toolwindowlooks::StillOnScreen(lookOf(lastButton));
  xactions::PressSlideRelease(deleteButton, onPreview);
  PointerTo(pointerSpotOn(lastButton));
  const bool hovered = !changedFrom(cropBefore, lookOf(lastButton), closed).isNull();
  EXPECT_TRUE(storeContents(store) == before) << "delete acted on a release off it";
  ASSERT_FALSE(closed()) << "the tool window closed";
  ASSERT_TRUE(hovered) << "the crop button shows no hover look";

  ClickAt(deleteButton);
  EXPECT_TRUE(WaitUntil([&] { return storeContents(store).size() == 3; }, kAppearing))
      << "a click on delete did not delete";
  EXPECT_TRUE(WaitUntil([&] { return program.VisibleWindows("Ohne Titel").empty(); }, kAppearing));
  ClickAt(newButton);
  EXPECT_TRUE(WaitUntil([&] { return fs::exists(store) && fs::is_empty(store); }, kAppearing))
      << "a click on New left the pictures in the store";
  EXPECT_TRUE(program.Running()) << program.Output();
}

}  // namespace
