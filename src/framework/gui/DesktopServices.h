#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "framework/core/FolderItem.h"
#include "framework/core/SystemServices.h"

class QFileDialog;
class QPrinter;

namespace fw {

// A position on the desktop, in screen pixels.
struct ScreenPoint {
  int32_t X = 0;
  int32_t Y = 0;
};

// The desktop's share of the one door to the outside world: screen, mouse, Trash, dialogs,
// messages, the browser and quitting. The program installs one at start-up (Runtime does);
// a test derives from it, overrides what would reach a person or the desktop, and installs
// its version with SystemServices::Scope, so no test waits on anyone.
class DesktopServices : public SystemServices {
public:
  // The installed services. When the installed ones are not desktop services, real
  // desktop services are installed first.
  static DesktopServices& Current();

  // The main screen's left edge on the desktop, which spans every screen, and its width,
  // in pixels; 0 without a screen.
  virtual int32_t MainScreenLeft();
  virtual int32_t MainScreenWidth();
  // The mouse pointer's position on the desktop.
  virtual ScreenPoint MousePosition();
  // The desktop's double-click interval in milliseconds: a second press that comes sooner
  // after the first is a double-click. Qt's default without a running application.
  virtual int32_t DoubleClickInterval();

  // Moves the file or folder into the user's Trash ($XDG_DATA_HOME/Trash, made when
  // missing), where the file manager can restore it; a second item of the same name gets a
  // numbered name there. An item on another file system than the Trash is copied in, then
  // removed. Answers success; the root and folders holding the Trash are refused.
  virtual bool MoveToTrash(const FolderItem& item);

  // The modal save dialog, opening in the user's documents folder and proposing the name,
  // with the extension of the registered file type of that name; a type named by its MIME
  // type is shown under the desktop's name for it. nullptr when cancelled.
  virtual std::shared_ptr<FolderItem> SaveFileDialog(const std::string& proposedName,
                                                     const std::string& fileTypeName);
  // That save dialog, made but not shown: a test looks at its settings without a person.
  static std::unique_ptr<QFileDialog> NewSaveFileDialog(const std::string& proposedName,
                                                        const std::string& fileTypeName);
  // The modal print dialog for the printer. True when the user chose to print.
  virtual bool PrintDialog(QPrinter& printer);
  // A modal message box with the text and an OK button.
  virtual void MessageBox(const std::string& text);
  // Opens the address in the user's browser. Answers whether the desktop took it.
  virtual bool ShowURL(const std::string& address);
  // Ends the event loop; the program then exits with the code.
  virtual void Quit(int32_t code);
};

// The framework's global Quit: through the installed services.
void Quit(int32_t code = 0);

}  // namespace fw
