#include "framework/gui/Application.h"

#include <QApplication>
#include <QEventLoop>
#include <algorithm>

#include "framework/media/PictureHelpers.h"

namespace fw {

namespace {

Application* gCurrent = nullptr;

// Whatever still waits for a picture helper (a load's files on the picture threads, a store
// file decoded apart) would hold the program's end until its helper is done.
void endHelpers() { PictureHelpers::EndAll(); }

}  // namespace

Application::Application() {
  gCurrent = this;
  // The loop ends only once the handler under way returns, and a load serves events while
  // it waits for its pictures: without this, the window manager's close of the last window
  // would wait for every file still at a helper.
  mLastWindowClosed = QObject::connect(qApp, &QGuiApplication::lastWindowClosed, [] {
    if (QGuiApplication::quitOnLastWindowClosed()) endHelpers();
  });
}

Application::~Application() {
  QObject::disconnect(mLastWindowClosed);
  if (gCurrent == this) gCurrent = nullptr;
}

Application* Application::Current() { return gCurrent; }

bool Application::AutoQuit() const { return QGuiApplication::quitOnLastWindowClosed(); }

void Application::AutoQuit(bool on) { QGuiApplication::setQuitOnLastWindowClosed(on); }

void Application::EndWith(const Window& window) { mEndsWith = &window; }

// Qt counts every shown window as one that keeps the program: a window left open over the
// closed one would run on alone, and bring the closed one back as a new one when it asks for
// it. Qt's quit closes the other windows before it ends the loops, the nested ones of a
// message or a dialog as well; outside the loop it does nothing.
void Application::windowClosed(const Window& window) {
  if (&window != mEndsWith) return;
  mEndsWith = nullptr;
  if (!AutoQuit()) return;
  endHelpers();
  QCoreApplication::quit();
}

// Without WaitForMoreEvents: an empty queue ends the call at once, the time is only a bound.
void Application::DoEvents(int32_t milliseconds) {
  QCoreApplication::processEvents(QEventLoop::AllEvents, std::max(0, milliseconds));
}

int32_t Application::Run() {
  if (!mOpened) {
    mOpened = true;
    Event_Open();
  }
  const int32_t code = QApplication::exec();
  // However the loop was ended, nothing after it (closing the windows, joining the picture
  // threads) waits for a helper.
  endHelpers();
  return code;
}

}  // namespace fw
