#include "framework/gui/Runtime.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTimer>
#include <QTranslator>

#include "framework/core/AutoBusyCursor.h"
#include "framework/core/BackgroundTasks.h"
#include "framework/gui/DesktopServices.h"
#include "framework/gui/DisplayLoss.h"
#include "framework/gui/Window.h"

namespace fw {

namespace {

// The override cursors this hook has put up and not yet taken down.
int gWaitCursors = 0;

void takeDownWaitCursors() {
  for (; gWaitCursors > 0; --gWaitCursors) QGuiApplication::restoreOverrideCursor();
}

void showBusyCursor(bool on) {
  takeDownWaitCursors();
  if (!on || QCoreApplication::instance() == nullptr) return;
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  ++gWaitCursors;
  QTimer::singleShot(0, QCoreApplication::instance(), takeDownWaitCursors);
}

}  // namespace

Runtime::Runtime(int& argc, char** argv) {
  PreferX11Platform();
  mApplication = std::make_unique<QApplication>(argc, argv);
  mDisplayLoss = DisplayLoss::OfApplication();
  InstallTranslations();
  SystemServices::Install(std::make_unique<DesktopServices>());
  InstallBusyCursor();
  // The program's long loops yield to background tasks without letting other handlers run
  // in their middle, so the yield stays without a hook.
  SetBackgroundTaskHook(nullptr);
}

Runtime::~Runtime() {
  Window::CloseAll();
  RemoveBusyCursor();
  mDisplayLoss.reset();
  mApplication.reset();
}

void Runtime::PreferX11Platform() {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
    qputenv("QT_QPA_PLATFORM", "xcb");
}

void Runtime::InstallTranslations() {
  QCoreApplication* application = QCoreApplication::instance();
  if (application == nullptr) return;
  // Owned by the application, so it goes with it.
  auto* translator = new QTranslator(application);
  if (translator->load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QCoreApplication::installTranslator(translator);
  } else {
    delete translator;
  }
}

void Runtime::InstallBusyCursor() { AutoBusyCursor::SetHook(showBusyCursor); }

void Runtime::RemoveBusyCursor() {
  AutoBusyCursor::SetHook(nullptr);
  takeDownWaitCursors();
}

}  // namespace fw
