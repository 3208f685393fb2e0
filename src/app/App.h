#pragma once

#include "framework/gui/Application.h"

// The program's application object.
class App : public fw::Application {
public:
  App();

  // The one application object.
  static App& instance();

  void Event_Open() override;
};
