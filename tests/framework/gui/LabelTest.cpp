/*
 * Checks how a Label draws by grabbing the window that holds it and reading pixels, not only by
 * asking its Qt widget. Each test gets a LabelWindow from Window::Implicit, whose CreateControls
 * places the label the fixture keeps. TearDown closes every window, so the next test builds the
 * window anew. shot crops the grab to the label, and lineCount and inkCentre read the black text
 * out of it. The expected numbers therefore rest on LabelWindow's fixed colours and geometry.
 */
#include "framework/gui/Label.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <algorithm>
#include <memory>
#include <string>

#include "framework/gui/Window.h"

namespace {

using fw::Color;
using fw::Label;
using fw::Window;

// These match the colours LabelWindow sets, so grabbed pixels can be compared with them exactly.
const QRgb kBack = qRgb(0, 0, 200);
const QRgb kBackdrop = qRgb(0, 200, 0);
const QRgb kPainted = qRgb(255, 0, 0);

// A 240 x 160 window: blue back colour, a green backdrop over its left 100 pixels, and a
// Paint that turns its lower half red. One label of 200 x 60 at (20, 10), black text on
// what lies under it.
class LabelWindow : public Window {
public:
  Label* label = nullptr;

  void Event_Paint(fw::Graphics& g) override {
    g.ForeColor(Color{255, 0, 0});
    g.FillRect(0, 80, 240, 80);
  }

protected:
  void Layout() override {
    // The backdrop covers only 100 of the 240 pixels, so the label's left part lies on it and its
    // right part on the bare back colour.
    auto backdrop = std::make_shared<fw::Picture>(100, 160);
    backdrop->Image().fill(kBackdrop);
    Backdrop(backdrop);
    Frame(kFramePlainBox);
    Width(240);
    Height(160);
    BackColor(Color{0, 0, 200});
    HasBackColor(true);
  }
  void CreateControls() override {
    label = &NewControl<Label>("label");
    label->Left(20);
    label->Top(10);
    label->Width(200);
    label->Height(60);
    label->TextSize(14);
    label->Visible(true);
  }
};

class LabelTest : public testing::Test {
protected:
  void SetUp() override {
    window = &Window::Implicit<LabelWindow>();
    label = window->label;
    // Runs pending events before any test reads the label.
    QCoreApplication::processEvents();
  }
  void TearDown() override { Window::CloseAll(); }

  // The label as the window shows it.
  QImage shot() const {
    // Crops to the label's rectangle (20, 10, 200, 60). The RGB32 conversion lets pixel() be
    // compared with qRgb values.
    return window->Grab().convertToFormat(QImage::Format_RGB32).copy(20, 10, 200, 60);
  }

  // Text is black; the backgrounds here each have a bright channel.
  static bool ink(QRgb pixel) {
    // Each background has a channel of 200 or more, so a pixel under 80 in every channel can only
    // be text.
    return std::max({qRed(pixel), qGreen(pixel), qBlue(pixel)}) < 80;
  }

  // Bands of rows holding ink: the lines of text drawn.
  static int lineCount(const QImage& image) {
    int lines = 0;
    bool inLine = false;
    for (int y = 0; y < image.height(); ++y) {
      bool inked = false;
      for (int x = 0; x < image.width() && !inked; ++x) inked = ink(image.pixel(x, y));
      // A line is counted where an inked row follows an uninked one: two lines of text give two
      // bands with blank rows between them.
      if (inked && !inLine) ++lines;
      inLine = inked;
    }
    return lines;
  }

  // The middle column of the ink.
  static int inkCentre(const QImage& image) {
    int left = image.width();
    int right = -1;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (ink(image.pixel(x, y))) {
          left = std::min(left, x);
          right = std::max(right, x);
        }
    // Returns -1 when nothing is inked, which falls below every expected range.
    return right < 0 ? -1 : (left + right) / 2;
  }

  LabelWindow* window = nullptr;
  Label* label = nullptr;
};

TEST_F(LabelTest, CarriageReturnAndLineFeedStartANewLine) {
  struct Case {
    const char* text;
    int lines;
  };
  const Case cases[] = {
      {"Abc def", 1}, {"Abc\rdef", 2}, {"Abc\ndef", 2}, {"Abc\r\ndef", 2}, {"A\rb\rc", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    label->Text(c.text);
    EXPECT_EQ(label->Text(), c.text);
    EXPECT_EQ(lineCount(shot()), c.lines);
  }
  // After the last case, "A\rb\rc", the Qt label holds line feeds in place of the carriage
  // returns, while Text() still returns what was set.
  EXPECT_EQ(static_cast<QLabel*>(label->Widget())->text(), QStringLiteral("A\nb\nc"));
}

TEST_F(LabelTest, OnlyAMultiLineLabelWrapsWords) {
  label->Text("Wrapping words wider than the label itself");
  EXPECT_EQ(lineCount(shot()), 1);
  label->Multiline(true);
  EXPECT_TRUE(label->Multiline());
  EXPECT_GE(lineCount(shot()), 2);
}

TEST_F(LabelTest, AlignmentPlacesTheTextLeftCentredOrRight) {
  struct Case {
    int32_t alignment;
    int minCentre, maxCentre;
  };
  // The alignment 7 is none of the three constants; it is kept as given yet draws like left.
  // Centred, "MM" lies near x 100 of the 200-pixel label.
  const Case cases[] = {
      {Label::kAlignLeft, 0, 40},
      {Label::kAlignCenter, 90, 110},
      {Label::kAlignRight, 160, 200},
      {7, 0, 40},
  };
  label->Text("MM");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.alignment);
    label->Alignment(c.alignment);
    EXPECT_EQ(label->Alignment(), c.alignment);
    const int centre = inkCentre(shot());
    EXPECT_GE(centre, c.minCentre);
    EXPECT_LE(centre, c.maxCentre);
  }
}

// The label spans backdrop and bare back colour above the line where the window's Paint
// starts, and the painted red below it.
TEST_F(LabelTest, OpaqueShowsTheWindowsBackgroundTransparentShowsWhatLiesUnder) {
  // At height 100 the label reaches y 110, past the Paint's start at y 80. So (50, 100) lies on
  // both the label and the red area: opaque, the label shows the backdrop there instead of the
  // Paint.
  label->Height(100);
  struct Case {
    bool transparent;
    QRgb onBackdrop, onBackColour, onPainted;
  };
  const Case cases[] = {
      {false, kBackdrop, kBack, kBackdrop},
      {true, kBackdrop, kBack, kPainted},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.transparent);
    label->Transparent(c.transparent);
    EXPECT_EQ(label->Transparent(), c.transparent);
    const QImage image = window->Grab().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(image.pixel(50, 20), c.onBackdrop);
    EXPECT_EQ(image.pixel(150, 20), c.onBackColour);
    EXPECT_EQ(image.pixel(50, 100), c.onPainted);
    EXPECT_EQ(image.pixel(10, 100), kPainted);  // beside the label the Paint shows anyway
  }
}

TEST_F(LabelTest, KeepsItsSettingsAndIsNotSelectableUntilAsked) {
  const auto* qtLabel = static_cast<QLabel*>(label->Widget());
  EXPECT_FALSE(label->Selectable());
  EXPECT_EQ(qtLabel->textInteractionFlags(), Qt::NoTextInteraction);
  label->Selectable(true);
  EXPECT_TRUE(qtLabel->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
  EXPECT_EQ(label->TextSize(), 14);
  EXPECT_EQ(qtLabel->font().pixelSize(), 14);
  label->TextFont("Arial");
  EXPECT_EQ(qtLabel->font().family(), QStringLiteral("Arial"));
  EXPECT_EQ(qtLabel->font().pixelSize(), 14);
  label->TextColor(Color{10, 20, 30});
  EXPECT_EQ(qtLabel->palette().color(QPalette::WindowText), QColor(10, 20, 30));
  // UTF-8 text must reach the Qt label unchanged.
  label->Text("Gr\xC3\xBC\xC3\x9F" "e");
  EXPECT_EQ(qtLabel->text(), QString::fromUtf8("Gr\xC3\xBC\xC3\x9F" "e"));
  EXPECT_EQ(label->Left(), 20);
  EXPECT_EQ(label->Top(), 10);
  EXPECT_EQ(label->Width(), 200);
  EXPECT_EQ(label->Height(), 60);
}

}  // namespace
