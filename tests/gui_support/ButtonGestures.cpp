#include "gui_support/ButtonGestures.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include "framework/gui/Canvas.h"
#include "gui_support/DesktopMouse.h"

namespace testsupport {

namespace {

// Between two gestures, so that their presses make no double-click.
constexpr int kBetweenGestures = 2000;

}  // namespace

void ExpectASlidOffPressTakenBack(fw::Canvas& button, QPoint away,
                                  const std::function<bool()>& acted) {
  const QWidget* widget = button.Widget();
  const QPoint on = widget->mapToGlobal(QPoint(button.Width() / 2, button.Height() / 2));
  const QPoint off = widget->window()->mapToGlobal(away);
  DesktopMouse mouse;
  // The looks as the pointer gives them without a press.
  mouse.MoveTo(off);
  mouse.MoveTo(on);
  const QImage hover = button.Grab();
  mouse.MoveTo(off);
  const QImage normal = button.Grab();
  ASSERT_NE(hover, normal) << "no hover look to tell the pointer's place by";

  mouse.MoveTo(on);
  mouse.Press(on);
  mouse.DragTo(off);
  EXPECT_EQ(button.Grab(), normal) << "held with the pointer off the button";
  mouse.DragTo(on);
  EXPECT_EQ(button.Grab(), hover) << "held with the pointer back over the button";
  mouse.DragTo(off);
  mouse.Release(off);
  EXPECT_FALSE(acted()) << "released off the button";
  EXPECT_EQ(button.Grab(), normal) << "after the release off the button";

  mouse.AdvanceClock(kBetweenGestures);
  mouse.MoveTo(on);
  mouse.Press(on);
  mouse.DragTo(off);
  mouse.DragTo(on);
  mouse.Release(on);
  EXPECT_TRUE(acted()) << "released over the button after sliding off and back";
}

}  // namespace testsupport
