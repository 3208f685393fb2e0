#include "gui_support/FakeDesktop.h"

#include <system_error>

namespace testsupport {

FakeDesktop::FakeDesktop(const std::filesystem::path& root)
    : temporaryFolder(root / "temp"), resourceFolder(root / "Resources"),
      trashFolder(root / "Trash") {
  std::filesystem::create_directories(temporaryFolder);
}

int64_t FakeDesktop::Ticks() {
  ++ticksRead;
  int64_t answer = ticks;
  ticks += tickStep;
  return answer;
}

bool FakeDesktop::MoveToTrash(const fw::FolderItem& item) {
  if (!trashWorks) return false;
  std::error_code error;
  std::filesystem::create_directories(trashFolder / "files", error);
  std::filesystem::path target = trashFolder / "files" / item.Path().filename();
  // The freedesktop Trash keeps both of two items of one name.
  for (int copy = 2; std::filesystem::exists(target); ++copy)
    target = trashFolder / "files" / (item.Path().filename().string() + "." + std::to_string(copy));
  std::filesystem::rename(item.Path(), target, error);
  return !error;
}

std::shared_ptr<fw::FolderItem> FakeDesktop::SaveFileDialog(const std::string& proposedName,
                                                            const std::string& fileTypeName) {
  saveDialogs.push_back(proposedName + "|" + fileTypeName);
  return saveAnswer;
}

bool FakeDesktop::PrintDialog(QPrinter& printer) {
  ++printDialogs;
  return printAnswer ? printAnswer(printer) : false;
}

bool FakeDesktop::ShowURL(const std::string& address) {
  openedAddresses.push_back(address);
  return true;
}

FakeDesktopScope::FakeDesktopScope(const std::filesystem::path& root)
    : mFake(new FakeDesktop(root)), mScope(std::unique_ptr<fw::SystemServices>(mFake)) {}

}  // namespace testsupport
