#include "app/Startup.h"

#include "app/App.h"
#include "app/FileTypes1.h"
#include "app/pictures/ProjectPictures.h"
#include "editing/fenster2.h"
#include "framework/gui/Window.h"
#include "page/Window1.h"

int32_t StartApplication() {
  FileTypes1::Initialise();
  App application;
  // A click on a picture of the page opens the tool window, which the page cannot name.
  Window1::SetToolWindowOpener(&fenster2::OpenFor);
  Window1::instance();
  int32_t code = application.Run();
  fw::Window::CloseAll();
  Window1::SetToolWindowOpener({});
  FileTypes1::Release();
  ProjectPictures::ForgetAll();
  return code;
}
