#include "help/Hilfefenster.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QWidget>
#include <filesystem>
#include <string>
#include <vector>

#include "pictures/ProjectPictures.h"
#include "gui_support/FakeDesktop.h"
#include "support/TemporaryDirectory.h"

namespace {

// The texts byte for byte, written out in escapes so the source's own encoding cannot
// hide a wrong byte.
const std::string kUsageText =
    "Einfach Bilder oder Ordner in das Programmfenster\x0D"
    "schieben. Die Bilder werden automatisch angepasst und auf der Seite aufgeteilt.\x0D"
    "Sie k\xC3\xB6nnen die Seite als PDF sichern oder drucken.";
const std::string kProText = "F\xC3\xBCr den professionellen Einsatz ist Lindavo";

enum class Kind { Button, Canvas, Label };

// One accessor of the window, as a plain function over controls.
template <auto Accessor>
fw::Control& access(Hilfefenster& window) {
  return (window.*Accessor)();
}

struct ControlDesign {
  const char* name;
  Kind kind;
  fw::Control& (*accessor)(Hilfefenster&);
  int32_t left, top, width, height;
  std::string text;  // caption or label text
};

const std::vector<ControlDesign>& designs() {
  static const std::vector<ControlDesign> table = {
      {"BevelButton1", Kind::Button, &access<&Hilfefenster::BevelButton1>,
       81, 199, 245, 22, "Video Tutorial Tessivo"},
      {"BevelButton2", Kind::Button, &access<&Hilfefenster::BevelButton2>,
       81, 269, 245, 22, "Video Tutorial Lindavo"},
      {"BevelButton3", Kind::Button, &access<&Hilfefenster::BevelButton3>,
       81, 296, 245, 22, "zu Lindavo"},
      {"Canvas1", Kind::Canvas, &access<&Hilfefenster::Canvas1>, 324, 32, 47, 47, ""},
      {"Canvas2", Kind::Canvas, &access<&Hilfefenster::Canvas2>, 184, 32, 134, 34, ""},
      {"BevelButton4", Kind::Button, &access<&Hilfefenster::BevelButton4>,
       81, 323, 245, 22, "Programme von Tarvek"},
      {"Label1", Kind::Label, &access<&Hilfefenster::Label1>, 35, 96, 336, 85, kUsageText},
      {"Label2", Kind::Label, &access<&Hilfefenster::Label2>, 44, 235, 318, 20, kProText},
      {"BevelButton5", Kind::Button, &access<&Hilfefenster::BevelButton5>,
       81, 367, 245, 22, "zur\xC3\xBC" "ck"},
  };
  return table;
}

struct Geometry {
  int32_t left, top, width, height;
  bool operator==(const Geometry&) const = default;
};

// The control's place, whatever its kind.
Geometry geometryOf(fw::Control& control) {
  if (auto* b = dynamic_cast<fw::BevelButton*>(&control))
    return {b->Left(), b->Top(), b->Width(), b->Height()};
  if (auto* c = dynamic_cast<fw::Canvas*>(&control))
    return {c->Left(), c->Top(), c->Width(), c->Height()};
  auto& l = dynamic_cast<fw::Label&>(control);
  return {l.Left(), l.Top(), l.Width(), l.Height()};
}

class HilfefensterTest : public ::testing::Test {
protected:
  HilfefensterTest() : desktop(folder.Path()) {
    desktop->resourceFolder = std::filesystem::path(BILDSEITE_SOURCE_DIR) / "resources";
  }
  ~HilfefensterTest() override { fw::Window::CloseAll(); }

  // The help windows Qt knows of that are on screen.
  static int shownHelpWindows() {
    int shown = 0;
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (widget->isVisible() && widget->windowTitle() == QStringLiteral("Ohne Titel")) ++shown;
    return shown;
  }

  testsupport::TemporaryDirectory folder;
  testsupport::FakeDesktopScope desktop;
};

TEST_F(HilfefensterTest, OpensAsANonModalDialogOf406By409OnTheBackgroundPicture) {
  Hilfefenster& window = Hilfefenster::instance();
  EXPECT_EQ(window.Title(), "Ohne Titel");
  EXPECT_EQ(window.Width(), 406);
  EXPECT_EQ(window.Height(), 409);
  EXPECT_EQ(window.Frame(), fw::Window::kFrameModal);
  EXPECT_EQ(window.Widget()->windowModality(), Qt::NonModal);
  EXPECT_TRUE(window.Widget()->isVisible());
  ASSERT_NE(window.Backdrop(), nullptr);
  EXPECT_EQ(window.Backdrop(), ProjectPictures::hinter());
  EXPECT_FALSE(window.HasBackColor());
  // Resizable from 64 x 64, with close and minimise boxes but no maximise box.
  const QWidget* widget = window.Widget();
  EXPECT_EQ(widget->minimumSize(), QSize(64, 64));
  EXPECT_EQ(widget->maximumSize(), QSize(32000, 32000));
  EXPECT_TRUE(widget->windowFlags().testFlag(Qt::WindowCloseButtonHint));
  EXPECT_TRUE(widget->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
  EXPECT_FALSE(widget->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
}

// Resizing moves nothing: every control hangs on the left and top edges.
TEST_F(HilfefensterTest, NineControlsInDesignOrderPlacesAndTextsAlsoAfterResizing) {
  Hilfefenster& window = Hilfefenster::instance();
  const auto& controls = window.Controls();
  ASSERT_EQ(controls.size(), designs().size());
  for (int32_t size : {0, 600}) {
    if (size > 0) {
      window.Width(size);
      window.Height(size);
    }
    for (size_t i = 0; i < designs().size(); ++i) {
      const ControlDesign& design = designs()[i];
      SCOPED_TRACE(design.name);
      fw::Control& control = *controls[i];
      EXPECT_EQ(control.Name(), design.name);
      EXPECT_EQ(&design.accessor(window), &control);
      EXPECT_EQ(geometryOf(control),
                (Geometry{design.left, design.top, design.width, design.height}));
      switch (design.kind) {
        case Kind::Button: {
          auto& button = dynamic_cast<fw::BevelButton&>(control);
          EXPECT_EQ(button.Caption(), design.text);
          EXPECT_TRUE(button.Visible());
          EXPECT_TRUE(button.Enabled());
          break;
        }
        case Kind::Label: {
          auto& label = dynamic_cast<fw::Label&>(control);
          EXPECT_EQ(label.Text(), design.text);
          EXPECT_TRUE(label.Visible());
          break;
        }
        case Kind::Canvas:
          EXPECT_TRUE(dynamic_cast<fw::Canvas&>(control).Visible());
          break;
      }
    }
  }
}

TEST_F(HilfefensterTest, ButtonsAreBlackWithWhiteArialCaptionsAndTakeNoFocus) {
  Hilfefenster& window = Hilfefenster::instance();
  for (fw::BevelButton* button : {&window.BevelButton1(), &window.BevelButton2(),
                                  &window.BevelButton3(), &window.BevelButton4(),
                                  &window.BevelButton5()}) {
    SCOPED_TRACE(button->Name());
    EXPECT_TRUE(button->HasBackColor());
    EXPECT_EQ(button->BackColor(), fw::Color::RGB(0, 0, 0));
    EXPECT_EQ(button->TextColor(), fw::Color::RGB(255, 255, 255));
    EXPECT_EQ(button->TextFont(), "Arial");
    EXPECT_FALSE(button->AcceptFocus());
  }
  // What the screen shows of the last button: black edge, white caption inside.
  const QImage shot = window.Grab().convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(shot.pixel(82, 368), qRgb(0, 0, 0));
  bool white = false;
  for (int x = 81; x < 81 + 245 && !white; ++x)
    for (int y = 367; y < 367 + 22 && !white; ++y) white = qGray(shot.pixel(x, y)) > 200;
  EXPECT_TRUE(white);
}

TEST_F(HilfefensterTest, LabelsAreBlackArial14PixelsNotSelectableAndTheUsageShowsItsLines) {
  Hilfefenster& window = Hilfefenster::instance();
  struct Case {
    fw::Label* label;
    int32_t alignment;
    bool multiline;
  };
  for (const Case& c : {Case{&window.Label1(), fw::Label::kAlignLeft, true},
                        Case{&window.Label2(), fw::Label::kAlignCenter, false}}) {
    SCOPED_TRACE(c.label->Name());
    EXPECT_EQ(c.label->TextColor(), fw::Color::RGB(0, 0, 0));
    EXPECT_EQ(c.label->TextFont(), "Arial");
    EXPECT_EQ(c.label->TextSize(), 14);
    EXPECT_EQ(c.label->Alignment(), c.alignment);
    EXPECT_EQ(c.label->Multiline(), c.multiline);
    EXPECT_FALSE(c.label->Selectable());
    EXPECT_FALSE(c.label->Transparent());
  }
  const auto* usage = static_cast<QLabel*>(window.Label1().Widget());
  EXPECT_EQ(usage->text().count(QLatin1Char('\n')), 2);
  // Three paragraphs, the middle one too long for one line: four lines fit the label.
  const int lines = usage->heightForWidth(336) / usage->fontMetrics().lineSpacing();
  EXPECT_EQ(lines, 4);
  EXPECT_LE(usage->heightForWidth(336), 85);
}

TEST_F(HilfefensterTest, CanvasesShowTheRoundIconAndTheTitle) {
  Hilfefenster& window = Hilfefenster::instance();
  ASSERT_NE(ProjectPictures::d2(), nullptr);
  ASSERT_NE(ProjectPictures::titel1(), nullptr);
  EXPECT_EQ(window.Canvas1().Backdrop(), ProjectPictures::d2());
  EXPECT_EQ(window.Canvas2().Backdrop(), ProjectPictures::titel1());
}

TEST_F(HilfefensterTest, EachButtonOpensItsPageAndHidesTheWindowExceptForLindavo) {
  struct Case {
    fw::BevelButton& (Hilfefenster::*button)() const;
    std::vector<std::string> opened;
    bool staysShown;
  };
  const Case cases[] = {
      {&Hilfefenster::BevelButton1, {Hilfefenster::kVideoTessivoAddress}, false},
      {&Hilfefenster::BevelButton2, {Hilfefenster::kVideoLindavoAddress}, false},
      {&Hilfefenster::BevelButton3, {Hilfefenster::kLindavoAddress}, true},
      {&Hilfefenster::BevelButton4, {Hilfefenster::kTarvekAddress}, false},
      {&Hilfefenster::BevelButton5, {}, false},
  };
  for (const Case& c : cases) {
    Hilfefenster& window = Hilfefenster::instance();
    window.Show();
    fw::BevelButton& button = (window.*c.button)();
    SCOPED_TRACE(button.Name());
    desktop->openedAddresses.clear();
    QTest::mouseClick(button.Widget(), Qt::LeftButton);
    EXPECT_EQ(desktop->openedAddresses, c.opened);
    EXPECT_EQ(window.Widget()->isVisible(), c.staysShown);
    EXPECT_EQ(fw::Window::Open<Hilfefenster>(), &window);
  }
}

TEST_F(HilfefensterTest, AddressesStayOnTheProductsOwnSite) {
  const std::string site = "https://www.bildseite.example/";
  for (const char* address :
       {Hilfefenster::kVideoTessivoAddress, Hilfefenster::kVideoLindavoAddress,
        Hilfefenster::kLindavoAddress, Hilfefenster::kTarvekAddress})
    EXPECT_EQ(std::string(address).rfind(site, 0), 0U) << address;
}

TEST_F(HilfefensterTest, BackHidesTheSameWindowAndShowBringsItBack) {
  Hilfefenster& window = Hilfefenster::instance();
  QTest::mouseClick(window.BevelButton5().Widget(), Qt::LeftButton);
  EXPECT_FALSE(window.Widget()->isVisible());
  EXPECT_EQ(shownHelpWindows(), 0);
  Hilfefenster& again = Hilfefenster::instance();
  EXPECT_EQ(&again, &window);
  again.Show();
  EXPECT_TRUE(window.Widget()->isVisible());
  EXPECT_EQ(shownHelpWindows(), 1);
}

TEST_F(HilfefensterTest, RepeatedHelpShowsOnlyOneWindow) {
  Hilfefenster& first = Hilfefenster::instance();
  for (int press = 0; press < 3; ++press) {
    Hilfefenster& shown = Hilfefenster::instance();
    shown.Show();
    EXPECT_EQ(&shown, &first);
  }
  EXPECT_EQ(shownHelpWindows(), 1);
}

TEST_F(HilfefensterTest, ClosingEndsTheInstanceAndTheNextOneIsNewAndComplete) {
  Hilfefenster& old = Hilfefenster::instance();
  old.Close();
  EXPECT_EQ(fw::Window::Open<Hilfefenster>(), nullptr);
  EXPECT_EQ(shownHelpWindows(), 0);
  // The closed one is released only after the current event, so its address is still taken.
  Hilfefenster& fresh = Hilfefenster::instance();
  EXPECT_NE(&fresh, &old);
  EXPECT_TRUE(fresh.Widget()->isVisible());
  EXPECT_EQ(fresh.Controls().size(), designs().size());
  EXPECT_EQ(fresh.BevelButton5().Caption(), "zur\xC3\xBC" "ck");
  EXPECT_EQ(shownHelpWindows(), 1);
}

}  // namespace
