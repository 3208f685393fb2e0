#pragma once

#include <cstdint>
#include <filesystem>

#include "framework/core/FolderItem.h"
#include "gui_support/FakeDesktop.h"
#include "support/TemporaryDirectory.h"

class Window1;

namespace benchsupport {

// The main window's fullest page on the tests' fake desktop: 245 store pictures of
// 500 x 500, another StorePhoto each, written once in the store format and counted into
// the 13 x 19 grid. It needs Qt's application to exist for its whole life; every window
// closes when it goes.
class FullPage {
public:
  static constexpr int32_t kPictures = 245;

  FullPage();
  ~FullPage();
  FullPage(const FullPage&) = delete;
  FullPage& operator=(const FullPage&) = delete;

  // Whether every store picture was written and the window counted the 13 x 19 grid.
  bool Ready() const { return mReady; }
  Window1& MainWindow() const;
  testsupport::FakeDesktop& Desktop() const { return *mDesktop; }
  // Store file Bild<number>, numbered from 0 as the store counts.
  fw::FolderItem StoreFile(int32_t number) const;
  // A folder for the benchmark's own files, which goes with the page.
  const std::filesystem::path& Scratch() const { return mRoot.Path(); }

private:
  testsupport::TemporaryDirectory mRoot;
  testsupport::FakeDesktopScope mDesktop;
  bool mReady = true;
};

}  // namespace benchsupport
