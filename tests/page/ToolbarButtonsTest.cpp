#include "page/ToolbarButtons.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "MainWindowFixture.h"
#include "framework/core/FolderItem.h"
#include "framework/media/Picture.h"
#include "framework/gui/Application.h"
#include "gui_support/ButtonGestures.h"
#include "help/Hilfefenster.h"
#include "page/AfterTheNextPicture.h"
#include "page/Window1.h"
#include "pictures/ProjectPictures.h"

namespace {

using Look = std::function<void(fw::Graphics&)>;

class ToolbarButtonsTest : public pagetest::MainWindowFixture {
protected:
  ToolbarButtonsTest() { desktop->now = {2026, 11, 28, 23, 59, 7}; }

  // A store file of the given width, so that a test can tell two stores apart.
  void storeOfWidth(int32_t number, int32_t width) const {
    storePicture(number, fw::NewPicture(width, 8));
  }

  // What a canvas of that size should show: the look drawn onto nothing.
  static QImage expected(const fw::Canvas& canvas, const Look& look) {
    QImage image(canvas.Width(), canvas.Height(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    fw::Graphics g(image);
    look(g);
    return image;
  }

  static Look at(std::shared_ptr<fw::Picture> (*picture)(), int32_t x, int32_t y) {
    return [picture, x, y](fw::Graphics& g) { g.DrawPicture(picture().get(), x, y); };
  }
  static Look into(std::function<std::shared_ptr<fw::Picture>()> picture, int32_t x, int32_t y,
                   int32_t width, int32_t height) {
    return [picture, x, y, width, height](fw::Graphics& g) {
      auto p = picture();
      ASSERT_NE(p, nullptr);
      g.DrawPicture(p.get(), x, y, width, height, 0, 0, p->Width(), p->Height());
    };
  }
};

// A page picture that shows where it was put and how it was squeezed.
std::shared_ptr<fw::Picture> markedPage() {
  auto page = fw::NewPicture(380, 560);
  auto g = page->Graphics();
  g.ForeColor(fw::Color::RGB(200, 30, 30));
  g.FillRect(0, 0, 190, 280);
  g.ForeColor(fw::Color::RGB(20, 40, 220));
  g.FillRect(190, 280, 190, 280);
  return page;
}

TEST_F(ToolbarButtonsTest, EachButtonSwapsToItsHoverLookAndBack) {
  Window1& window = Window1::instance();
  storeOfWidth(0, 20);
  window.blattB = markedPage();
  auto page = [&window] { return window.blattB; };
  auto lo = [] { return ProjectPictures::lo(); };
  auto both = [](Look first, Look second) {
    return [first, second](fw::Graphics& g) {
      first(g);
      second(g);
    };
  };
  struct LookCase {
    const char* name;
    fw::Canvas& canvas;
    Look hover;
    Look normal;
  };
  const LookCase cases[] = {
      {"Print", window.drucken(), into(ProjectPictures::d2, 0, 0, 50, 50),
       at(ProjectPictures::d2, 5, 10)},
      {"PDF", window.sichern(), into(ProjectPictures::saveicon, 0, 0, 50, 50),
       at(ProjectPictures::saveicon, 5, 10)},
      {"Help", window.hilfe(), into(ProjectPictures::he1, 0, 0, 42, 50),
       at(ProjectPictures::he1, 5, 10)},
      {"New", window.loeschen(), both(into(page, 7, 0, 36, 50), into(lo, 0, 0, 50, 50)),
       both(into(page, 12, 13, 26, 34), at(ProjectPictures::lo, 5, 10))},
      {"close", window.aus(), at(ProjectPictures::ledB, 0, 0), at(ProjectPictures::ledA, 0, 0)},
      {"link strip", window.Canvas2(), at(ProjectPictures::t4, 0, 0),
       at(ProjectPictures::t3, 10, 0)},
  };
  for (const LookCase& look : cases) {
    SCOPED_TRACE(look.name);
    look.canvas.Visible(true);
    enter(look.canvas);
    QImage hovered = look.canvas.Grab();
    EXPECT_EQ(hovered, expected(look.canvas, look.hover));
    leave(look.canvas);
    EXPECT_EQ(look.canvas.Grab(), expected(look.canvas, look.normal));
    EXPECT_NE(look.canvas.Grab(), hovered);
    EXPECT_TRUE(look.canvas.Visible());
  }
}

// Print, PDF and Help paint their icons at (5, 10); the hover looks are drawn over it and
// a refresh leaves that icon alone.
TEST_F(ToolbarButtonsTest, PaintShowsTheIconsOfPrintPDFAndHelpFromTheStart) {
  Window1& window = Window1::instance();
  struct PaintCase {
    const char* name;
    fw::Canvas& canvas;
    std::shared_ptr<fw::Picture> (*icon)();
  };
  const PaintCase cases[] = {{"Print", window.drucken(), ProjectPictures::d2},
                             {"PDF", window.sichern(), ProjectPictures::saveicon},
                             {"Help", window.hilfe(), ProjectPictures::he1}};
  for (const PaintCase& paint : cases) {
    SCOPED_TRACE(paint.name);
    paint.canvas.Refresh(true);
    EXPECT_EQ(paint.canvas.Grab(), expected(paint.canvas, at(paint.icon, 5, 10)));
  }
  EXPECT_EQ(window.loeschen().Grab(), expected(window.loeschen(), [](fw::Graphics&) {}));
}

TEST_F(ToolbarButtonsTest, LeavingNewOrPDFHidesThemWhileTheStoreHoldsNoFile) {
  struct StoreCase {
    const char* name;
    std::function<void(Window1&)> prepare;
    bool staysVisible;
  };
  const StoreCase cases[] = {
      {"empty store", [](Window1&) {}, false},
      {"no store", [](Window1& window) { window.ff = nullptr; }, false},
      {"store discarded", [](Window1& window) { window.ordner_weg(); }, false},
      {"store with a file", [this](Window1&) { storeOfWidth(0, 20); }, true},
  };
  for (const StoreCase& row : cases) {
    SCOPED_TRACE(row.name);
    std::filesystem::remove_all(store());
    Window1& window = Window1::instance();
    row.prepare(window);
    for (fw::Canvas* button : {&window.loeschen(), &window.sichern()}) {
      button->Visible(true);
      enter(*button);
      leave(*button);
      EXPECT_EQ(button->Visible(), row.staysVisible) << button->Name();
    }
    // Print keeps its place: only the page rendering hides it.
    window.drucken().Visible(true);
    leave(window.drucken());
    EXPECT_TRUE(window.drucken().Visible());
    fw::Window::CloseAll();
  }
}

TEST_F(ToolbarButtonsTest, NewEmptiesThePageStateAndSendsTheStoreToTheTrash) {
  Window1& window = Window1::instance();
  storeOfWidth(0, 20);
  storeOfWidth(1, 30);
  window.Timer1().Mode(fw::Timer::kModeOff);
  window.z = 2;
  for (size_t i = 0; i <= 3; ++i) window.t[i] = "caption " + std::to_string(i);
  window.q = 1;
  window.ma = 150;
  window.mb = 300;
  window.aw = 2;
  window.ah = 1;
  window.wo = 2;
  window.mx = 2;
  window.my = 1;
  window.ww = 190;
  window.hh = 560;
  window.x[2] = 210;
  window.w[2] = 150;
  window.ty[1] = 400;

  click(window.loeschen());

  EXPECT_EQ(window.z, 0);
  EXPECT_EQ(window.q, 0);
  EXPECT_EQ(window.ma, 20);
  EXPECT_EQ(window.mb, 20);
  EXPECT_EQ(window.aw, 1);
  EXPECT_EQ(window.ah, 1);
  EXPECT_EQ(std::vector<std::string>(window.t.begin(), window.t.begin() + 4),
            (std::vector<std::string>{"", "", "", "caption 3"}));
  // What only the next rendering or click sets again stays as it was.
  EXPECT_EQ(window.wo, 2);
  EXPECT_EQ(window.mx, 2);
  EXPECT_EQ(window.my, 1);
  EXPECT_EQ(window.ww, 190);
  EXPECT_EQ(window.hh, 560);
  // The old page's places go: no output or click takes them for the new store's pictures.
  EXPECT_EQ(window.x[2], 0);
  EXPECT_EQ(window.w[2], 0);
  EXPECT_EQ(window.ty[1], 0);
  EXPECT_EQ(window.PicturesShown(), 0);
  EXPECT_EQ(window.Timer1().Mode(), fw::Timer::kModeSingle);
  EXPECT_TRUE(window.Timer1().Running());
  EXPECT_EQ(window.Timer1().Period(), 1000);

  EXPECT_TRUE(std::filesystem::exists(trash() / "Tempo28-11-23-59-7" / "Bild0"));
  EXPECT_TRUE(std::filesystem::exists(trash() / "Tempo28-11-23-59-7" / "Bild1"));
  // The next store is there at once, empty, for a drop before the timer renders the page.
  EXPECT_TRUE(std::filesystem::is_empty(store()));
  EXPECT_TRUE(window.Timer1().FireNow());
  EXPECT_TRUE(std::filesystem::is_empty(store()));
}

// Both discards take the same dated name; the second store still has to leave the
// temporary folder, and the Trash keeps both.
TEST_F(ToolbarButtonsTest, TwoNewPressesWithinOneSecondBothReachTheTrash) {
  Window1& window = Window1::instance();
  for (int32_t width : {20, 30}) {
    window.neuerOrdner();
    storeOfWidth(0, width);
    click(window.loeschen());
  }
  std::multiset<int32_t> trashed;
  for (const auto& entry : std::filesystem::directory_iterator(trash())) {
    EXPECT_TRUE(entry.path().filename().string().starts_with("Tempo28-11-23-59-7"));
    auto picture = fw::Picture::Open(fw::FolderItem(entry.path() / "Bild0"));
    ASSERT_NE(picture, nullptr) << entry.path();
    trashed.insert(picture->Width());
  }
  EXPECT_EQ(trashed, (std::multiset<int32_t>{20, 30}));
  // Only the new, empty store is left in the temporary folder.
  for (const auto& entry : std::filesystem::directory_iterator(desktop->temporaryFolder))
    EXPECT_FALSE(entry.path().filename().string().starts_with("Tempo") && entry.path() != store())
        << entry.path();
  EXPECT_TRUE(std::filesystem::is_empty(store()));
}

TEST_F(ToolbarButtonsTest, CloseDiscardsTheStoreHidesTheWindowAndQuitsWithZeroOnTimer3) {
  Window1& window = Window1::instance();
  storeOfWidth(0, 20);
  ASSERT_FALSE(window.Timer3().Running());

  click(window.aus());

  EXPECT_FALSE(window.Visible());
  EXPECT_FALSE(window.Widget()->isVisible());
  EXPECT_FALSE(std::filesystem::exists(store()));
  EXPECT_TRUE(std::filesystem::exists(trash() / "Tempo28-11-23-59-7" / "Bild0"));
  EXPECT_EQ(window.Timer3().Mode(), fw::Timer::kModeSingle);
  EXPECT_TRUE(window.Timer3().Running());
  EXPECT_EQ(window.Timer3().Period(), 500);
  EXPECT_TRUE(desktop->quitCodes.empty());
  EXPECT_TRUE(window.Timer3().FireNow());
  EXPECT_EQ(desktop->quitCodes, std::vector<int32_t>{0});
  EXPECT_FALSE(window.Timer3().Running());
}

TEST_F(ToolbarButtonsTest, NewAndCloseOfAnEmptyPageLeaveNothingInTheTrash) {
  struct Case {
    const char* button;
    bool storeAfter;  // "New" makes the next store at once
  };
  const Case cases[] = {{"loeschen", true}, {"aus", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    Window1& window = Window1::instance();
    window.Timer1().Mode(fw::Timer::kModeOff);
    ASSERT_TRUE(std::filesystem::is_empty(store()));
    for (int press = 0; press < 2; ++press) {
      click(std::string(c.button) == "aus" ? window.aus() : window.loeschen());
      window.Timer3().Mode(fw::Timer::kModeOff);
    }
    EXPECT_FALSE(std::filesystem::exists(trash()) && !std::filesystem::is_empty(trash()));
    EXPECT_EQ(std::filesystem::exists(store()), c.storeAfter);
    window.Close();
    std::filesystem::create_directories(store());
  }
  // A store with pictures still goes to the Trash whole.
  storeOfWidth(0, 20);
  click(Window1::instance().loeschen());
  EXPECT_TRUE(std::filesystem::exists(trash() / "Tempo28-11-23-59-7" / "Bild0"));
}

// "New" in the middle of a load: the page renders the title once the timer fires, and
// shows no New button, whichever way the pointer went.
TEST_F(ToolbarButtonsTest, TheTitlePageAfterNewDuringALoadShowsNoNewButton) {
  fw::Application application;  // the load's event pump runs only with one
  Window1& window = Window1::instance();
  window.Timer1().Mode(fw::Timer::kModeOff);
  // The test fires it itself: a load that ends slowly (its helpers started on a loaded
  // machine) must not see it fire first.
  window.Timer1().Period(600000);
  storeOfWidth(0, 20);
  window.z = 1;
  window.rechnen();
  window.zeigen();
  ASSERT_TRUE(window.loeschen().Visible());
  const std::filesystem::path source = folder / "dropped";
  std::filesystem::create_directories(source);
  for (int i = 0; i < 3; ++i)
    ASSERT_TRUE(pagetest::solidPicture(40, 30, qRgb(20, 40, 220))
                    ->SaveAsPicture(fw::FolderItem(source / ("p" + std::to_string(i)))));
  window.f = std::make_shared<fw::FolderItem>(source);
  pagetest::AfterTheNextPicture(window, [&] { window.loeschen_MouseUp(window.loeschen(), 10, 10); });
  window.laden();
  window.rechnen();
  window.zeigen();
  ASSERT_TRUE(window.Timer1().FireNow());

  EXPECT_EQ(window.PicturesShown(), 0);
  EXPECT_FALSE(window.loeschen().Visible());
  EXPECT_FALSE(window.drucken().Visible());
  EXPECT_FALSE(window.sichern().Visible());
}

// A folder's load hands the event loop each entry's end; a "New" or close arriving then
// must end the load there, or its remaining entries would count up a page just emptied.
TEST_F(ToolbarButtonsTest, NewAndCloseDuringAFolderLoadEndItBeforeItsNextEntry) {
  fw::Application application;  // the load's event pump runs only with one
  const std::filesystem::path dropped = folder.Path() / "dropped";
  std::filesystem::create_directories(dropped);
  for (int i = 0; i < 3; ++i)
    ASSERT_TRUE(fw::NewPicture(30 + i, 20)->SaveAsJPEG(
        fw::FolderItem(dropped / ("p" + std::to_string(i) + ".jpg"))));
  struct LoadCase {
    fw::Canvas& (Window1::*button)() const;
    int32_t pictureCount;  // New empties the page; close leaves it to the end
    bool newStore;         // New has the next store ready at once
  };
  for (const LoadCase& row :
       {LoadCase{&Window1::loeschen, 0, true}, LoadCase{&Window1::aus, 1, false}}) {
    Window1& window = Window1::instance();
    fw::Canvas& canvas = (window.*row.button)();
    SCOPED_TRACE(canvas.Name());
    std::filesystem::remove_all(desktop->trashFolder);
    // Its first display must not make a new store while the load pumps events.
    window.Timer1().Mode(fw::Timer::kModeOff);
    bool ranInsideTheLoad = false;
    pagetest::AfterTheNextPicture(window, [&] {
      ranInsideTheLoad = window.Loading();
      click(canvas);
    });
    window.f = std::make_shared<fw::FolderItem>(dropped);
    window.laden();
    EXPECT_TRUE(ranInsideTheLoad);
    EXPECT_FALSE(window.Loading());
    EXPECT_EQ(window.z, row.pictureCount);
    std::vector<std::string> trashed;
    for (const auto& entry : std::filesystem::directory_iterator(trash() / "Tempo28-11-23-59-7"))
      trashed.push_back(entry.path().filename().string());
    EXPECT_EQ(trashed, std::vector<std::string>{"Bild0"});
    EXPECT_EQ(std::filesystem::exists(store()), row.newStore);
    if (row.newStore) {
      EXPECT_TRUE(std::filesystem::is_empty(store()));
    }
    fw::Window::CloseAll();
  }
}

// The release over the button runs its action.
TEST_F(ToolbarButtonsTest, ReleasingAButtonRunsItsAction) {
  struct ActionCase {
    const char* name;
    fw::Canvas& (Window1::*canvas)() const;
    const char* savedAs;  // the save dialog's answer; nullptr cancels it
    std::function<void()> check;
  };
  const ActionCase cases[] = {
      {"link strip", &Window1::Canvas2, nullptr,
       [this] {
         EXPECT_EQ(desktop->openedAddresses,
                   std::vector<std::string>{ToolbarButtons::kProductPage});
       }},
      // The print dialog is answered "cancel".
      {"Print", &Window1::drucken, nullptr,
       [this] { EXPECT_EQ(desktop->printDialogs, 1); }},
      // The output picture is made first, then the save dialog, cancelled, asks for a file.
      {"PDF", &Window1::sichern, nullptr,
       [this] {
         ASSERT_NE(Window1::instance().pdfbild, nullptr);
         EXPECT_EQ(desktop->saveDialogs, std::vector<std::string>{"Seite.pdf|application/pdf"});
       }},
      // Saved, the file holds the output picture as a PDF.
      {"PDF, saved", &Window1::sichern, "Seite.pdf",
       [this] {
         std::ifstream saved(folder.Path() / "Seite.pdf", std::ios::binary);
         std::string head(5, '\0');
         saved.read(head.data(), 5);
         EXPECT_EQ(head, "%PDF-");
         EXPECT_TRUE(desktop->messages.empty());
       }},
      {"Help", &Window1::hilfe, nullptr,
       [] {
         ASSERT_NE(fw::Window::Open<Hilfefenster>(), nullptr);
         EXPECT_TRUE(fw::Window::Open<Hilfefenster>()->Visible());
       }},
  };
  for (const ActionCase& action : cases) {
    SCOPED_TRACE(action.name);
    desktop->openedAddresses.clear();
    desktop->printDialogs = 0;
    desktop->saveDialogs.clear();
    desktop->saveAnswer = action.savedAs == nullptr
                              ? nullptr
                              : std::make_shared<fw::FolderItem>(folder.Path() / action.savedAs);
    fw::Canvas& canvas = (Window1::instance().*action.canvas)();
    canvas.Visible(true);
    QTest::mousePress(canvas.Widget(), Qt::LeftButton, {}, QPoint(3, 3));
    QTest::mouseRelease(canvas.Widget(), Qt::LeftButton, {}, QPoint(3, 3));
    action.check();
    fw::Window::CloseAll();
  }
}

// A press slid off a button onto the page and released there is taken back, also on "New"
// and the close light, whose actions cannot be undone; slid back, the release acts.
TEST_F(ToolbarButtonsTest, APressSlidOffAButtonIsTakenBackAndItsLookFollowsThePointer) {
  const QPoint onThePage(210, 300);
  struct SlideCase {
    const char* name;
    fw::Canvas& (Window1::*canvas)() const;
    std::function<bool(Window1&)> acted;
  };
  const SlideCase cases[] = {
      {"close", &Window1::aus, [](Window1& window) { return window.Timer3().Running(); }},
      {"New", &Window1::loeschen,
       [this](Window1&) { return !std::filesystem::exists(storeFile(0)); }},
      {"PDF", &Window1::sichern, [this](Window1&) { return !desktop->saveDialogs.empty(); }},
      {"Print", &Window1::drucken, [this](Window1&) { return desktop->printDialogs > 0; }},
      {"Help", &Window1::hilfe,
       [](Window1&) { return fw::Window::Open<Hilfefenster>() != nullptr; }},
      {"link strip", &Window1::Canvas2,
       [this](Window1&) { return !desktop->openedAddresses.empty(); }},
  };
  for (const SlideCase& slide : cases) {
    SCOPED_TRACE(slide.name);
    desktop->saveDialogs.clear();
    desktop->printDialogs = 0;
    desktop->openedAddresses.clear();
    storeOfWidth(0, 20);
    Window1& window = Window1::instance();
    window.Timer1().Mode(fw::Timer::kModeOff);
    window.Left(100);
    window.Top(100);
    fw::Canvas& button = (window.*slide.canvas)();
    button.Visible(true);
    testsupport::ExpectASlidOffPressTakenBack(button, onThePage,
                                              [&] { return slide.acted(window); });
    fw::Window::CloseAll();
  }
}

}  // namespace
