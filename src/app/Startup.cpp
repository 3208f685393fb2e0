#include "app/Startup.h"

#include "app/App.h"
#include "app/FileTypes1.h"
#include "app/pictures/ProjectPictures.h"
#include "framework/gui/Window.h"
#include "page/Window1.h"

int32_t StartApplication() {
  FileTypes1::Initialise();
  App application;
  Window1::instance();
  int32_t code = application.Run();
  fw::Window::CloseAll();
  FileTypes1::Release();
  ProjectPictures::ForgetAll();
  return code;
}
