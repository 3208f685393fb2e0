/*
 * Tests the caption window of a page: its hidden frameless design, how it opens from the tool
 * window's knopf4 for the clicked picture, how every keystroke writes the field's whole text into
 * Window1's caption slot t for the picture under edit, how activation reloads the field from that
 * slot, and how leaving closes it and renders the page and the output picture with the caption.
 * Most tests start from openCaptionOfSecond. It builds a two-picture page, clicks the lower
 * picture so that wo is 2, opens the caption window and activates it, which is when the field
 * takes the stored caption.
 */
#include "editing/fenster3.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>
#include <QWidget>
#include <string>

#include "EditingFixture.h"
#include "pictures/ProjectPictures.h"
#include "editing/fenster2.h"
#include "framework/media/Picture.h"
#include "page/Window1.h"

namespace {

using editingtest::find;
using editingtest::isDark;
using pagetest::solidPicture;

// Typed as a keyboard with these characters on its keys would: Qt's test keys know only
// ASCII by name.
void typeText(QWidget* widget, const QString& text) {
  // Each character goes as a click of Key_unknown carrying that character as its text, so a letter
  // such as ü arrives as typed text with no key code of its own.
  for (QChar character : text)
    QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(character), Qt::NoModifier);
}

class fenster3Test : public editingtest::EditingFixture {
protected:
  // A page of two pictures, the second clicked and its caption window opened from the tool
  // window, then activated as the window system does when it shows.
  fenster3& openCaptionOfSecond() {
    Window1& main = pageOf({solidPicture(300, 200, qRgb(200, 30, 30)),
                            solidPicture(300, 200, qRgb(30, 30, 200))});
    // The point (100, 400) lies in the lower cell, which makes the second picture the one under
    // edit; the tests below rely on wo then being 2.
    clickAt(main.blatt(), 100, 400);
    fenster2* tool = fw::Window::Open<fenster2>();
    EXPECT_NE(tool, nullptr);
    // The guard lets a missing tool window fail the expectation above instead of dereferencing
    // null.
    if (tool != nullptr) clickAt(tool->knopf4(), 10, 10);
    fenster3& caption = fenster3::instance();
    activate(caption);
    return caption;
  }

  static QLineEdit* field(fenster3& caption) {
    // The field's widget is downcast to QLineEdit so that Qt key events can be sent to it.
    return static_cast<QLineEdit*>(caption.edit1().Widget());
  }
};

TEST_F(fenster3Test, IsAHiddenFramelessWindowWithThePreviewUnderTheField) {
  fenster3& caption = fenster3::instance();
  EXPECT_FALSE(caption.Widget()->isVisible());
  EXPECT_EQ(caption.Width(), 350);
  EXPECT_EQ(caption.Height(), 400);
  EXPECT_EQ(caption.Frame(), fw::Window::kFramePlainBox);
  EXPECT_EQ(caption.Title(), "Ohne Titel");
  EXPECT_EQ(caption.Backdrop(), ProjectPictures::hinter());
  EXPECT_EQ(caption.bild, nullptr);
  ASSERT_EQ(caption.Controls().size(), 2u);
  EXPECT_EQ(caption.Controls()[0]->Name(), "Canvas1");
  EXPECT_EQ(caption.Controls()[1]->Name(), "edit1");
  const fw::Canvas& preview = caption.Canvas1();
  // The preview fills the window below the field: it starts at y 50 and is 350 high, so it ends at
  // the window's height of 400.
  EXPECT_EQ(QRect(preview.Left(), preview.Top(), preview.Width(), preview.Height()),
            QRect(0, 50, 350, 350));
  EXPECT_FALSE(preview.AcceptFocus());
  const fw::TextField& edit = caption.edit1();
  EXPECT_EQ(QRect(edit.Left(), edit.Top(), edit.Width(), edit.Height()), QRect(5, 17, 340, 20));
  EXPECT_TRUE(edit.Border());
  EXPECT_FALSE(edit.ReadOnly());
  EXPECT_EQ(edit.LimitText(), 0);
  EXPECT_EQ(edit.Text(), "");
  EXPECT_EQ(edit.TextColor(), fw::Color::RGB(0, 0, 0));
  EXPECT_EQ(edit.BackColor(), fw::Color::RGB(255, 255, 255));
}

TEST_F(fenster3Test, OpensWithTheStoredCaptionAndTheFocusInTheField) {
  Window1& main = pageOf({solidPicture(300, 200, qRgb(200, 30, 30)),
                          solidPicture(300, 200, qRgb(30, 30, 200))});
  main.t[2] = "Hafen";
  clickAt(main.blatt(), 100, 400);
  clickAt(fenster2::instance().knopf4(), 10, 10);
  fenster3& caption = fenster3::instance();
  QApplication::setActiveWindow(caption.Widget());
  activate(caption);
  EXPECT_EQ(caption.edit1().Text(), "Hafen");
  EXPECT_EQ(caption.Widget()->focusWidget(), caption.edit1().Widget());
  // Loading the field on activation leaves the stored caption as it was.
  EXPECT_EQ(main.t[2], "Hafen");
}

TEST_F(fenster3Test, EveryKeyStoresTheWholeTextAsTheCaption) {
  fenster3& caption = openCaptionOfSecond();
  Window1& main = Window1::instance();
  ASSERT_EQ(main.wo, 2);
  const QString typed = QString::fromUtf8("Grüße");
  for (int i = 0; i < typed.size(); ++i) {
    typeText(field(caption), typed.mid(i, 1));
    // After each character the store holds the whole prefix, e.g. "Grü" at i = 2; toStdString
    // yields UTF-8, which matches the literal below.
    EXPECT_EQ(main.t[2], typed.left(i + 1).toStdString()) << i;
  }
  EXPECT_EQ(main.t[2], "Grüße");
  // Only the slot of the picture under edit is written; the first picture's caption stays empty.
  EXPECT_EQ(main.t[1], "");
  // One backspace per character empties the field, and each key stores again, so the caption ends
  // empty.
  for (int i = 0; i < typed.size(); ++i) QTest::keyClick(field(caption), Qt::Key_Backspace);
  EXPECT_EQ(main.t[2], "");
}

TEST_F(fenster3Test, ReactivationLoadsTheFieldFromTheStoredCaption) {
  fenster3& caption = openCaptionOfSecond();
  typeText(field(caption), "Mole");
  // The store is changed behind the field's back; reactivation must show the stored text, not the
  // typed "Mole".
  Window1::instance().t[2] = "Mole im Wind";
  activate(caption);
  EXPECT_EQ(caption.edit1().Text(), "Mole im Wind");
  EXPECT_EQ(Window1::instance().t[2], "Mole im Wind");
}

TEST_F(fenster3Test, LeavingRendersThePageWithTheCaptionAtItsBaselineAndCloses) {
  fenster3& caption = openCaptionOfSecond();
  typeText(field(caption), QString::fromUtf8("Grüße"));
  Window1& main = Window1::instance();
  leaveWindow(caption);
  EXPECT_EQ(fw::Window::Open<fenster3>(), nullptr);
  // The caption of the lower cell: its baseline 3 pixels above the cell's bottom.
  ASSERT_EQ(main.ty[2], 557);
  ASSERT_EQ(main.tx[2], 3);
  const QImage page = main.blattB->Image();
  const auto text = find(page, isDark, QRect(0, 540, 380, 20));
  EXPECT_GT(text.count, 10);
  EXPECT_LE(text.extent.bottom(), 557 + 3);
  EXPECT_GE(text.extent.left(), 3);
  // The upper cell's caption band stays free of dark pixels; the caption belongs to the lower cell
  // only.
  EXPECT_EQ(find(page, isDark, QRect(0, 260, 380, 20)).count, 0);
  // The output picture carries it, four times as large, in the page placed at (80, 68).
  main.vorpdf();
  ASSERT_NE(main.pdfbild, nullptr);
  // At four times the scale, the page rows 530 to 560 become 68 + 2120 up to 68 + 2240, and the
  // page's 380 width becomes 1520.
  EXPECT_GT(find(main.pdfbild->Image(), isDark, QRect(80, 68 + 4 * 530, 1520, 4 * 30)).count, 40);
}

TEST_F(fenster3Test, LeavingWithoutTypingKeepsTheCaptionAndStillRenders) {
  fenster3& caption = openCaptionOfSecond();
  Window1& main = Window1::instance();
  const auto before = main.blattB;
  leaveWindow(caption);
  EXPECT_EQ(main.t[2], "");
  // Leaving renders a new page even with an empty caption, and with no caption nothing dark is
  // drawn.
  EXPECT_NE(main.blattB, before);
  EXPECT_EQ(find(main.blattB->Image(), isDark).count, 0);
}

TEST_F(fenster3Test, LongAndMultiLineCaptionsAreStoredAndDrawnWithoutHarm) {
  fenster3& caption = openCaptionOfSecond();
  Window1& main = Window1::instance();
  const std::string longCaption(10000, 'x');
  // Setting the text from code stores it through the same path as a keystroke.
  caption.edit1().Text(longCaption);
  EXPECT_EQ(main.t[2], longCaption);

  caption.edit1().Text("");
  QApplication::clipboard()->setText(QString::fromUtf8("erste Zeile\nzweite Zeile"));
  // The pasted text holds a newline; both lines must survive in the stored caption.
  QTest::keyClick(field(caption), Qt::Key_V, Qt::ControlModifier);
  EXPECT_NE(main.t[2].find("erste Zeile"), std::string::npos);
  EXPECT_NE(main.t[2].find("zweite Zeile"), std::string::npos);
  leaveWindow(caption);
  main.vorpdf();
  EXPECT_NE(main.pdfbild, nullptr);
  EXPECT_GT(find(main.blattB->Image(), isDark, QRect(0, 540, 380, 20)).count, 10);
}

TEST_F(fenster3Test, PreviewIsThePictureUnderEditAtTheTopLeft) {
  fenster3& caption = openCaptionOfSecond();
  ASSERT_NE(caption.bild, nullptr);
  EXPECT_EQ(caption.bild, Window1::instance().fbild);
  const QImage preview = caption.Canvas1().Grab();
  // The blue 300 x 200 picture fitted to the preview's width is 350 x 233, because 200 * 350 / 300
  // = 233.3 is truncated, and it sits at the top left.
  EXPECT_EQ(find(preview, [](QRgb p) { return qBlue(p) > 150 && qRed(p) < 80; }).extent,
            QRect(0, 0, 350, 233));
}

}  // namespace
