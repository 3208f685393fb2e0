#include "bench/support/FullPage.h"

#include <memory>
#include <string>

#include "bench/support/PhotoLikePictures.h"
#include "framework/gui/FileType.h"
#include "framework/gui/Window.h"
#include "framework/media/Picture.h"
#include "page/Window1.h"

namespace benchsupport {

FullPage::FullPage() : mDesktop(mRoot.Path()) {
  mDesktop->resourceFolder = std::filesystem::path(BILDSEITE_SOURCE_DIR) / "resources";
  // A store file that does not read would otherwise wait for a tick that never comes.
  mDesktop->tickStep = 200;
  auto all = std::make_shared<fw::FileType>();
  all->Name = "All";
  fw::FileType::Register(all);
  // The window's opening makes the store folder the pictures are written into.
  Window1& window = Window1::instance();
  for (int32_t i = 0; i < kPictures; ++i) {
    if (!StorePhoto(static_cast<uint32_t>(i) + 1)->SaveAsPicture(StoreFile(i))) mReady = false;
  }
  window.z = kPictures;
  window.rechnen();
  if (window.aw != 13 || window.ah != 19) mReady = false;
}

FullPage::~FullPage() {
  fw::Window::CloseAll();
  fw::FileType::UnregisterAll();
}

Window1& FullPage::MainWindow() const { return Window1::instance(); }

fw::FolderItem FullPage::StoreFile(int32_t number) const {
  return fw::FolderItem(mDesktop->temporaryFolder / "Tempo" / ("Bild" + std::to_string(number)));
}

}  // namespace benchsupport
