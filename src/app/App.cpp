#include "app/App.h"

#include "framework/core/NilObjectException.h"

App::App() = default;

App& App::instance() {
  fw::Application* current = fw::Application::Current();
  fw::RequireObject(current);
  return static_cast<App&>(*current);
}

// The program ends when its last window closes.
void App::Event_Open() { AutoQuit(true); }
