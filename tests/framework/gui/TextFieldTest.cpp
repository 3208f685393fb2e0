/*
 * Tests fw::TextField inside a small plain-box window built through Window::Implicit, whose
 * TextChange handler records the whole text after every change and can close the window from
 * inside the handler. Keys go to the underlying QLineEdit as text events, so non-ASCII characters
 * can be typed. The tests check the starting state, one change per typed key, UTF-8 round trips,
 * that setting the same text twice raises one change, the length limit, read-only fields, focus,
 * and that a closed window's handler hears nothing more.
 */
#include "framework/gui/TextField.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <string>
#include <vector>

#include "framework/gui/Window.h"

namespace {

using fw::TextField;
using fw::Window;

// Typed as a keyboard with these characters on its keys would: Qt's test keys know only
// ASCII by name.
void typeText(QWidget* widget, const QString& text) {
  // One event per QChar, so "Grüße €" gives seven key events and, in the test below, seven
  // recorded changes.
  for (QChar character : text)
    QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(character), Qt::NoModifier);
}

class FieldWindow : public Window {
public:
  TextField* field = nullptr;
  std::vector<std::string> changes;
  // When set, the handler closes the window right after recording the change it was called for.
  bool closeOnChange = false;

protected:
  void Layout() override {
    Frame(kFramePlainBox);
    Width(200);
    Height(60);
  }
  void CreateControls() override {
    field = &NewControl<TextField>("field");
    field->Left(5);
    field->Top(17);
    field->Width(190);
    field->Height(20);
    field->Visible(true);
    field->TextChange = [this](TextField& f) {
      changes.push_back(f.Text());
      if (closeOnChange) Close();
    };
  }
};

class TextFieldTest : public testing::Test {
protected:
  void SetUp() override {
    window = &Window::Implicit<FieldWindow>();
    // The key events in typeText must go to this edit itself for Qt to treat them as typing.
    edit = static_cast<QLineEdit*>(window->field->Widget());
  }
  // CloseAll drops the implicit window, so each SetUp builds a fresh one with an empty changes
  // list.
  void TearDown() override { Window::CloseAll(); }

  FieldWindow* window = nullptr;
  QLineEdit* edit = nullptr;
};

TEST_F(TextFieldTest, StartsEmptyEditableWithABorderAndNoLimit) {
  const TextField& field = *window->field;
  EXPECT_EQ(field.Text(), "");
  EXPECT_TRUE(field.Border());
  EXPECT_FALSE(field.ReadOnly());
  EXPECT_EQ(field.LimitText(), 0);
  EXPECT_TRUE(window->changes.empty());
}

TEST_F(TextFieldTest, EveryTypedKeyRaisesTextChangeWithTheWholeText) {
  typeText(edit, QString::fromUtf8("Grüße €"));
  const std::vector<std::string> expected = {"G", "Gr", "Grü", "Grüß", "Grüße", "Grüße ",
                                             "Grüße €"};
  EXPECT_EQ(window->changes, expected);
  QTest::keyClick(edit, Qt::Key_Backspace);
  EXPECT_EQ(window->changes.back(), "Grüße ");
}

TEST_F(TextFieldTest, TextIsKeptAsUTF8AndSettingItRaisesTextChangeOnlyWhenItChanges) {
  TextField& field = *window->field;
  // Mixes characters of several UTF-8 lengths, one of them outside the Basic Multilingual Plane,
  // to check that the text comes back byte for byte.
  const std::string text = "Straße 😀 \xe4\xb8\xad";
  field.Text(text);
  EXPECT_EQ(field.Text(), text);
  EXPECT_EQ(window->changes, std::vector<std::string>{text});
  field.Text(text);
  EXPECT_EQ(window->changes.size(), 1u);
}

TEST_F(TextFieldTest, NoLimitTakesLongTextsAndALimitCutsThem) {
  TextField& field = *window->field;
  const std::string longText(40000, 'a');
  field.Text(longText);
  EXPECT_EQ(field.Text().size(), 40000u);
  // The limit applies to text set afterwards: eight characters under a limit of 5 come back as
  // "abcde".
  field.LimitText(5);
  field.Text("abcdefgh");
  EXPECT_EQ(field.Text(), "abcde");
}

TEST_F(TextFieldTest, ReadOnlyFieldTakesNoKeys) {
  window->field->ReadOnly(true);
  typeText(edit, "abc");
  EXPECT_EQ(window->field->Text(), "");
  EXPECT_TRUE(window->changes.empty());
}

TEST_F(TextFieldTest, SetFocusMakesTheFieldTheWindowsFocus) {
  Window& other = *window;
  other.Show();
  QApplication::setActiveWindow(other.Widget());
  window->field->SetFocus();
  EXPECT_EQ(other.Widget()->focusWidget(), window->field->Widget());
}

TEST_F(TextFieldTest, AWindowClosedInTextChangeHearsNoMoreOfIt) {
  window->closeOnChange = true;
  window->field->Text("a");
  // Open answers nullptr once the window has closed, yet the object stays alive until released, so
  // window is still usable below.
  EXPECT_EQ(Window::Open<FieldWindow>(), nullptr);
  // The window waits for its release; changes now reach no handler.
  window->field->Text("ab");
  EXPECT_EQ(window->changes, std::vector<std::string>{"a"});
}

}  // namespace
