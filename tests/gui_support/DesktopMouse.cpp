#include "gui_support/DesktopMouse.h"

#include <QApplication>
#include <QGuiApplication>
#include <QTest>
#include <QWindow>

#include "gui_support/Pointer.h"

namespace testsupport {

namespace {

// Far beyond any double-click interval, between the gestures of one test program.
constexpr int kGestureSpacing = 100000;
int gNextStart = kGestureSpacing;

constexpr int kClickLength = 30;

}  // namespace

DesktopMouse::DesktopMouse() : mTime(gNextStart) { gNextStart += 100 * kGestureSpacing; }

void DesktopMouse::send(QPoint global, int type, bool held) {
  PointerAt(global);
  QWindow* window = QGuiApplication::topLevelAt(global);
  if (window == nullptr) return;
  const QPointF local = window->mapFromGlobal(QPointF(global));
  const auto eventType = static_cast<QEvent::Type>(type);
  qt_handleMouseEvent(window, local, QPointF(global), held ? Qt::LeftButton : Qt::NoButton,
                      eventType == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, eventType,
                      Qt::NoModifier, mTime);
  QApplication::processEvents();
}

void DesktopMouse::MoveTo(QPoint global) { send(global, QEvent::MouseMove, false); }

void DesktopMouse::DragTo(QPoint global) { send(global, QEvent::MouseMove, true); }

void DesktopMouse::Press(QPoint global) { send(global, QEvent::MouseButtonPress, true); }

void DesktopMouse::Release(QPoint global) { send(global, QEvent::MouseButtonRelease, false); }

void DesktopMouse::Click(QPoint global) {
  MoveTo(global);
  Press(global);
  AdvanceClock(kClickLength);
  Release(global);
}

}  // namespace testsupport
