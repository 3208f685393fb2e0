#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/gui/DesktopServices.h"

namespace testsupport {

// Desktop services that reach no person, no real desktop and no wall clock. Every answer
// is a field the test sets; every request is recorded. Temporary, Trash and resource
// folders default to folders inside `root`.
class FakeDesktop : public fw::DesktopServices {
public:
  explicit FakeDesktop(const std::filesystem::path& root);

  fw::LocalDateTime now{2026, 3, 7, 9, 5, 3};
  // Each reading of the tick counter answers the current value, then adds tickStep.
  int64_t ticks = 1000;
  int64_t tickStep = 0;
  int32_t ticksRead = 0;
  std::filesystem::path temporaryFolder;
  std::filesystem::path resourceFolder;
  // Where MoveToTrash puts things ("files" inside it, as the freedesktop Trash does).
  std::filesystem::path trashFolder;
  bool trashWorks = true;
  int32_t screenLeft = 0;
  int32_t screenWidth = 1280;
  fw::ScreenPoint mouse;
  int32_t doubleClickInterval = 400;

  // The save dialog's answer (nullptr: cancelled) and what it was asked.
  std::shared_ptr<fw::FolderItem> saveAnswer;
  std::vector<std::string> saveDialogs;  // "proposed name|type name"
  // The print dialog: runs the hook on the printer (a test points it at a PDF file) and
  // answers its result; without a hook it answers false (cancelled).
  std::function<bool(QPrinter&)> printAnswer;
  int32_t printDialogs = 0;
  std::vector<std::string> messages;
  std::vector<std::string> openedAddresses;
  std::vector<int32_t> quitCodes;

  fw::LocalDateTime Now() override { return now; }
  int64_t Ticks() override;
  std::filesystem::path TemporaryFolder() override { return temporaryFolder; }
  std::filesystem::path ResourceFolder() override { return resourceFolder; }
  int32_t MainScreenLeft() override { return screenLeft; }
  int32_t MainScreenWidth() override { return screenWidth; }
  fw::ScreenPoint MousePosition() override { return mouse; }
  int32_t DoubleClickInterval() override { return doubleClickInterval; }
  bool MoveToTrash(const fw::FolderItem& item) override;
  std::shared_ptr<fw::FolderItem> SaveFileDialog(const std::string& proposedName,
                                                 const std::string& fileTypeName) override;
  bool PrintDialog(QPrinter& printer) override;
  void MessageBox(const std::string& text) override { messages.push_back(text); }
  bool ShowURL(const std::string& address) override;
  void Quit(int32_t code) override { quitCodes.push_back(code); }
};

// Installs a FakeDesktop for the lifetime of a test and answers it.
class FakeDesktopScope {
public:
  explicit FakeDesktopScope(const std::filesystem::path& root);
  FakeDesktop& operator*() const { return *mFake; }
  FakeDesktop* operator->() const { return mFake; }

private:
  FakeDesktop* mFake;
  fw::SystemServices::Scope mScope;
};

}  // namespace testsupport
