#include "gui_support/Pointer.h"

#include <QApplication>
#include <QEnterEvent>
#include <QWidget>

#include "gui_support/FakeDesktop.h"

namespace testsupport {

void PointerAt(QPoint global) {
  if (auto* fake = dynamic_cast<FakeDesktop*>(&fw::DesktopServices::Current()))
    fake->mouse = {global.x(), global.y()};
}

void PointerEnters(QWidget* widget, QPoint at) {
  const QPoint global = widget->mapToGlobal(at);
  PointerAt(global);
  QEnterEvent event(at, widget->window()->mapFromGlobal(global), global);
  QApplication::sendEvent(widget, &event);
}

void PointerLeaves(QWidget* widget) {
  PointerEnters(widget);
  PointerAt(widget->window()->geometry().topLeft() - QPoint(1, 1));
  QEvent event(QEvent::Leave);
  QApplication::sendEvent(widget, &event);
}

}  // namespace testsupport
