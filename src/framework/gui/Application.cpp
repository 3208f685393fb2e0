#include "framework/gui/Application.h"

#include <QApplication>
#include <QEventLoop>
#include <algorithm>

namespace fw {

namespace {
Application* gCurrent = nullptr;
}  // namespace

Application::Application() { gCurrent = this; }

Application::~Application() {
  if (gCurrent == this) gCurrent = nullptr;
}

Application* Application::Current() { return gCurrent; }

bool Application::AutoQuit() const { return QGuiApplication::quitOnLastWindowClosed(); }

void Application::AutoQuit(bool on) { QGuiApplication::setQuitOnLastWindowClosed(on); }

// Without WaitForMoreEvents: an empty queue ends the call at once, the time is only a bound.
void Application::DoEvents(int32_t milliseconds) {
  QCoreApplication::processEvents(QEventLoop::AllEvents, std::max(0, milliseconds));
}

int32_t Application::Run() {
  if (!mOpened) {
    mOpened = true;
    Event_Open();
  }
  return QApplication::exec();
}

}  // namespace fw
